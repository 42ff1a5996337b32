// SPDX-License-Identifier: GPL-3.0-or-later
// How long corvane-plan takes for a short command, whole process, against the sqlcipher shell
// opening the same database and reading its structure: both pay for starting, deriving the key
// and the first read. The target: corvane-plan at most 1.2 times the shell.
// Run: ./bench_startup; CORVANE_BENCH_RUNS sets the number of timed pairs (default 15) and
// CORVANE_BENCH_DIR keeps the database there for other timers, with the commands printed.
#include "db/navdatabase.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

const int Runs = qEnvironmentVariableIntValue("CORVANE_BENCH_RUNS") > 0
                     ? qEnvironmentVariableIntValue("CORVANE_BENCH_RUNS")
                     : 15;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall-clock milliseconds of one whole process.
double timeProcess(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    }
    return ms;
}

} // namespace

class bench_Startup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void againstShell();
};

void bench_Startup::againstShell()
{
    QTemporaryDir temp;
    const QString dir = qEnvironmentVariableIsSet("CORVANE_BENCH_DIR")
                            ? qEnvironmentVariable("CORVANE_BENCH_DIR")
                            : temp.path();
    QDir().mkpath(dir);
    const QString database = dir + QStringLiteral("/corvane.mdb");
    {
        // The delivered database, its edited route one leg from the departure aerodrome.
        TestEnvironment env(TestEnvironment::Content::Delivered);
        env.db().execute(QStringLiteral("DELETE FROM route_editor"));
        env.db().insert(QStringLiteral("route_editor"),
                        {{QStringLiteral("Line"), 10},
                         {QStringLiteral("FIR"), QStringLiteral("EFES")},
                         {QStringLiteral("CheckPoint"), QStringLiteral("EFTP")}});
        env.closeDatabase();
        QFile::remove(database);
        QVERIFY(QFile::copy(env.databasePath(), database));
    }
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/xdg")).toUtf8());
    const QString plan = QStringLiteral(CORVANE_BINARY_DIR "/corvane-plan");
    const QStringList ours{QStringLiteral("--dir"), dir, QStringLiteral("--password-stdin"),
                           QStringLiteral("legs")};
    const QByteArray password = TestPassword.toUtf8() + '\n';
    const QByteArray script =
        "PRAGMA key = '" + TestPassword.toUtf8() + "';\nSELECT count(*) FROM sqlite_master;\n";
    std::printf("corvane-plan %s\nsqlcipher %s (the script on standard input)\n",
                qPrintable(ours.join(QLatin1Char(' '))), qPrintable(database));
    std::vector<double> a, b, ratio;
    for (int i = 0; i < Runs + 1; ++i) {
        const double x = timeProcess(plan, ours, password);
        const double y = timeProcess(QStringLiteral("sqlcipher"), {database}, script);
        if (i == 0) {
            continue; // warm-up
        }
        a.push_back(x);
        b.push_back(y);
        ratio.push_back(x / y);
    }
    std::printf("%d pairs, medians: corvane-plan legs %.1f ms, sqlcipher %.1f ms, ratio %.2f\n",
                Runs, median(a), median(b), median(ratio));
}

QTEST_GUILESS_MAIN(bench_Startup)
#include "bench_startup.moc"
