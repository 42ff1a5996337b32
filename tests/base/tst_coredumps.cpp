// SPDX-License-Identifier: GPL-3.0-or-later
// The programs that hold the database password leave no core file: each turns core dumps off
// first thing, which shows in its limits while it waits for the password.
#include "base/coredumps.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace corvane;

class tst_CoreDumps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programsStartWithoutCoreDumps_data();
    void programsStartWithoutCoreDumps();
    void thisProcess();
};

namespace {

// The soft core size of a running process, from its limits; -1 when it cannot be read.
qint64 coreLimit(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) {
        return -1;
    }
    static const QRegularExpression line(QStringLiteral("^Max core file size\\s+(\\S+)"),
                                         QRegularExpression::MultilineOption);
    const QString soft = line.match(QString::fromLatin1(limits.readAll())).captured(1);
    return soft == u"unlimited" ? std::numeric_limits<qint64>::max() : soft.toLongLong();
}

} // namespace

void tst_CoreDumps::programsStartWithoutCoreDumps_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // Each waits: for the password on standard input, or (the planner, in a folder without a
    // database) on its start message.
    QTest::newRow("corvane") << "corvane" << QStringList{};
    QTest::newRow("corvane-setup") << "corvane-setup" << QStringList{"--password-stdin", "%1/new"};
    QTest::newRow("corvane-plan") << "corvane-plan"
                                  << QStringList{"--dir", "%1", "--password-stdin", "legs"};
    QTest::newRow("corvane-plan-log")
        << "corvane-plan-log" << QStringList{"--dir", "%1", "--password-stdin", "log"};
}

void tst_CoreDumps::programsStartWithoutCoreDumps()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (QString& a : arguments) {
        a.replace(QStringLiteral("%1"), dir.path());
    }

    // The programs inherit a core size they could dump with, or the check would show nothing.
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &saved), 0);
    rlimit allowed = saved;
    allowed.rlim_cur = saved.rlim_max == RLIM_INFINITY ? rlim_t(1) << 30 : saved.rlim_max;
    if (allowed.rlim_cur == 0) {
        QSKIP("core files are forbidden for the whole session here");
    }
    QCOMPARE(::setrlimit(RLIMIT_CORE, &allowed), 0);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(CORVANE_BINARY_DIR "/") + program, arguments);
    const bool started = p.waitForStarted();
    ::setrlimit(RLIMIT_CORE, &saved);
    QVERIFY(started);

    qint64 limit = -1;
    for (int i = 0; i < 200 && limit != 0 && p.state() == QProcess::Running; ++i) {
        QTest::qWait(25);
        limit = coreLimit(p.processId());
    }
    // Not dumpable: the kernel gives its /proc files to root. Only seen when the test is not root.
    struct stat st {};
    const bool statusRead =
        ::stat(QStringLiteral("/proc/%1/status").arg(p.processId()).toLocal8Bit().constData(),
               &st) == 0;
    const QProcess::ProcessState state = p.state();
    p.kill();
    p.waitForFinished();
    QVERIFY2(state == QProcess::Running, "the program ended before it was looked at");
    QCOMPARE(limit, 0);
    if (::getuid() != 0) {
        QVERIFY(statusRead);
        QCOMPARE(st.st_uid, 0u);
    }
}

void tst_CoreDumps::thisProcess()
{
    QVERIFY(disableCoreDumps());
    QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit core{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
    QCOMPARE(core.rlim_cur, rlim_t(0));
}

QTEST_GUILESS_MAIN(tst_CoreDumps)
#include "tst_coredumps.moc"
