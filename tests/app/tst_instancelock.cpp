// One planner per working folder: a second copy finds the folder held, and a crashed copy's lock
// does not keep the folder.
#include "app/instancelock.h"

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
        QVERIFY(InstanceLock(dir.path()).alreadyRunning());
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
    QCOMPARE(alreadyRunningText(QStringLiteral("/home/pilot/Corvane")),
             QStringLiteral("Corvane is already running in this folder:\n/home/pilot/Corvane\n\n"
                            "Switch to its window, or end it before you start Corvane here "
                            "again."));
}

QTEST_MAIN(tst_InstanceLock)
#include "tst_instancelock.moc"
