// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time per working folder: a second one finds the folder held and learns by
// whom, and a crashed holder's lock does not keep the folder.
#include "base/instancelock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace corvane;

class tst_InstanceLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondCopyFindsTheFolderHeld();
    void crashedCopyDoesNotHoldTheFolder();
    void message();
};

void tst_InstanceLock::secondCopyFindsTheFolderHeld()
{
    QTemporaryDir dir;
    QTemporaryDir other;
    {
        const InstanceLock first(dir.path());
        QVERIFY(!first.alreadyRunning());
        QCOMPARE(first.holder(), QString());
        const InstanceLock second(dir.path());
        QVERIFY(second.alreadyRunning());
        QCOMPARE(second.holder(), QStringLiteral("tst_instancelock (process %1)")
                                      .arg(QCoreApplication::applicationPid()));
        QVERIFY(!InstanceLock(other.path()).alreadyRunning());
    }
    // The first copy has ended.
    QVERIFY(!InstanceLock(dir.path()).alreadyRunning());
}

void tst_InstanceLock::crashedCopyDoesNotHoldTheFolder()
{
    QTemporaryDir dir;
    // A lock file as a copy leaves it when it is killed: its process is gone.
    pid_t dead = fork();
    if (dead == 0) {
        _exit(0);
    }
    QVERIFY(dead > 0);
    QVERIFY(waitpid(dead, nullptr, 0) == dead);
    QFile stale(QDir(dir.path()).filePath(QStringLiteral("corvane.lock")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(dead) + "\ncorvane\n" + QSysInfo::machineHostName().toUtf8() +
                "\n");
    stale.close();
    QVERIFY(!InstanceLock(dir.path()).alreadyRunning());
}

void tst_InstanceLock::message()
{
    const QString running =
        QStringLiteral("Corvane is already running in this folder:\n/home/pilot/Corvane\n\n"
                       "Switch to its window, or end it before you start Corvane here again.");
    QCOMPARE(alreadyRunningText(QStringLiteral("/home/pilot/Corvane")), running);
    QCOMPARE(alreadyRunningText(QStringLiteral("/home/pilot/Corvane"),
                                QStringLiteral("the Corvane planner (process 12)")),
             running);
    QCOMPARE(alreadyRunningText(QStringLiteral("/home/pilot/Corvane"),
                                QStringLiteral("corvane-setup (process 12)")),
             QStringLiteral("This folder is in use by corvane-setup (process 12):\n"
                            "/home/pilot/Corvane\n\nStart Corvane here again once it has "
                            "finished."));
}

QTEST_MAIN(tst_InstanceLock)
#include "tst_instancelock.moc"
