// SPDX-License-Identifier: GPL-3.0-or-later
// What every program does with its command line and its standard output, run as a script runs
// them: --version and --help without a screen, an unknown option refused with status 2, and
// output that cannot be written (a full disk, a closed pipe) never reported as success.
#include "support/planrun.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The macro has to expand to a quoted string, since it is joined to "/" as adjacent literals at
// compile time.
QString program(const QString& name)
{
    return QStringLiteral(CORVANE_BINARY_DIR "/") + name;
}

// Where the child's standard output goes: to the test, to a device that refuses every write, or
// into a pipe that nobody reads.
enum class Output { Pipe, FullDisk, ClosedPipe };

// Runs a program without a screen (no display, no platform chosen) and with the test's own
// settings, data and temporary folders.
PlanRun run(const QString& name, const QStringList& arguments, const QString& home,
            Output output = Output::Pipe, const QByteArray& input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taken out of the inherited environment so that a program which needs a screen fails here
    // even when the tests are run from a desktop session.
    for (const char* unset : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(unset));
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    // Keeps the system's error texts in English, as the tests compare them word for word.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    int pipeEnds[2] = {-1, -1};
    if (output == Output::FullDisk) {
        // Opening this Linux device succeeds, but each write to it fails with "No space left on
        // device", so the error appears only when output is written or flushed.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
    } else if (output == Output::ClosedPipe) {
        // A pipe whose reader is gone before anything is written: no race with a reader.
        if (::pipe(pipeEnds) != 0) {
            return {};
        }
        ::close(pipeEnds[0]);
        const int writer = pipeEnds[1];
        // Runs in the child between fork and exec, after QProcess has set up its own channels, so
        // it replaces the standard output QProcess chose. Only calls allowed in a freshly forked
        // process may be used here, and dup2 is one of them.
        p.setChildProcessModifier([writer] { ::dup2(writer, STDOUT_FILENO); });
    }
    p.start(program(name), arguments);
    // Closed only after start, because the child needs the descriptor for its dup2. In the other
    // modes the value is still -1 and there is nothing to close.
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    p.write(input);
    // Ends the child's standard input, so a program that reads on after the password line sees the
    // end of the input instead of waiting until the timeout.
    p.closeWriteChannel();
    // On a timeout of 60 seconds the default result is returned, and the QProcess destructor kills
    // the child that is still running.
    if (!p.waitForFinished(60000)) {
        return {};
    }
    // A program ended by a signal gives -1, so it cannot pass for one that noticed the failure and
    // chose its own exit code. When output is redirected, the captured standard output is empty
    // and only the error text is of use.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace

// Lets Output be a column of test data. It stands outside the unnamed namespace because the macro
// has to be used at global scope.
Q_DECLARE_METATYPE(Output)

class tst_CommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots and their _data functions, so m_env exists
    // when the rows below ask for its folder.
    void initTestCase();
    void versionHelpAndUnknownOptions_data();
    void versionHelpAndUnknownOptions();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void logNeedsNoRuntimeFolder();
    void planFolderWithoutDir();
    void legsOfASavedRoute();

private:
    QTemporaryDir m_home;
    std::unique_ptr<TestEnvironment> m_env;
};

void tst_CommandLine::initTestCase()
{
    QVERIFY(m_home.isValid());
    // One delivered database serves all the slots. It is closed here because the programs under
    // test open it themselves, each in its own process.
    m_env = std::make_unique<TestEnvironment>(TestEnvironment::Content::Delivered);
    m_env->closeDatabase();
    // The sample aircraft's envelope picture, which the flight log draws.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(m_env->path(QStringLiteral("XXABC.BMP")), "BMP"));
}

void tst_CommandLine::versionHelpAndUnknownOptions_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"corvane", "corvane-setup", "corvane-plan", "corvane-launcher"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void tst_CommandLine::versionHelpAndUnknownOptions()
{
    QFETCH(QString, name);
    PlanRun r = run(name, {QStringLiteral("--version")}, m_home.path());
    QCOMPARE(r.exitCode, 0);
    // The whole output is compared, down to the single line end, so an extra line would fail the
    // test as well.
    QCOMPARE(r.out, (name + QStringLiteral(" 1.0.0\n")).toUtf8());
    // With no screen available, this also catches a program that prints a warning about the
    // display before it answers.
    QCOMPARE(r.err, QByteArray());

    r = run(name, {QStringLiteral("--help")}, m_home.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(("Usage: " + name + " [options]").toUtf8()), r.out.constData());
    QVERIFY(r.out.contains("--version"));
    QCOMPARE(r.err, QByteArray());

    r = run(name, {QStringLiteral("--no-such-option")}, m_home.path());
    // Status 2 with nothing on standard output means that a script piping the output on never
    // takes the complaint for data.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, (name + QStringLiteral(": Unknown option 'no-such-option'.\nTry '") + name +
                     QStringLiteral(" --help' for more information.\n"))
                        .toUtf8());
}

void tst_CommandLine::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Output>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("reason");

    // Runs without a folder or a password, so these rows test the output alone, while legs and log
    // also go through the database.
    const QStringList variation{QStringLiteral("variation"), QStringLiteral("--date"),
                                QStringLiteral("2026-01-01"), QStringLiteral("60"),
                                QStringLiteral("25")};
    const QStringList legs{QStringLiteral("--dir"), m_env->dir(),
                           QStringLiteral("--password-stdin"), QStringLiteral("legs")};
    const QStringList log{QStringLiteral("--dir"),
                          m_env->dir(),
                          QStringLiteral("--password-stdin"),
                          QStringLiteral("log"),
                          QStringLiteral("--route"),
                          QStringLiteral("EFHK_EFTP")};
    // The system's texts for ENOSPC and EPIPE, which the programs add to their own message.
    const QByteArray full("No space left on device");
    const QByteArray broken("Broken pipe");
    QTest::newRow("variation, full disk")
        << "corvane-plan" << variation << Output::FullDisk << 3 << full;
    QTest::newRow("variation, closed pipe")
        << "corvane-plan" << variation << Output::ClosedPipe << 3 << broken;
    QTest::newRow("legs, full disk") << "corvane-plan" << legs << Output::FullDisk << 3 << full;
    QTest::newRow("log, closed pipe") << "corvane-plan" << log << Output::ClosedPipe << 3 << broken;
    // Even for --version, corvane-plan reports the failure with status 3, as its subcommands do.
    // The other three programs use 1.
    QTest::newRow("plan version, full disk")
        << "corvane-plan" << QStringList{QStringLiteral("--version")} << Output::FullDisk << 3
        << full;
    QTest::newRow("planner help, closed pipe")
        << "corvane" << QStringList{QStringLiteral("--help")} << Output::ClosedPipe << 1 << broken;
    QTest::newRow("launcher version, full disk")
        << "corvane-launcher" << QStringList{QStringLiteral("--version")} << Output::FullDisk << 1
        << full;
    QTest::newRow("setup help, full disk")
        << "corvane-setup" << QStringList{QStringLiteral("--help")} << Output::FullDisk << 1
        << full;
}

void tst_CommandLine::outputThatCannotBeWritten()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(Output, output);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, reason);
    // The same input goes to every row, though only those with --password-stdin ask for it.
    const PlanRun r = run(name, arguments, m_home.path(), output, TestPassword.toUtf8() + '\n');
    QCOMPARE(r.exitCode, exitCode);
    // Only the end is compared, so the message has to be the last thing printed, for example
    // "corvane-plan: cannot write to standard output: Broken pipe" and a line end.
    QVERIFY2(
        r.err.endsWith((name + QStringLiteral(": cannot write to standard output: ")).toUtf8() +
                       reason + '\n'),
        r.err.constData());
}

// The flight log's helper starts a GUI application, which wants the session's runtime folder: a
// scheduled job has none, and neither a warning nor a leftover folder may come of it.
void tst_CommandLine::logNeedsNoRuntimeFolder()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Starts the program through env, which drops XDG_RUNTIME_DIR, sets TMPDIR and then runs the
    // rest as a command. The order matters: env takes its options first, then the assignments,
    // then the program and its arguments.
    const PlanRun r =
        runPlan(m_home.path(),
                {QStringLiteral("-u"), QStringLiteral("XDG_RUNTIME_DIR"),
                 QStringLiteral("TMPDIR=") + temp.path(), program(QStringLiteral("corvane-plan")),
                 QStringLiteral("--dir"), m_env->dir(), QStringLiteral("--password-stdin"),
                 QStringLiteral("log"), QStringLiteral("--route"), QStringLiteral("EFHK_EFTP")},
                TestPassword.toUtf8() + '\n', {}, {}, QStringLiteral("env"));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out.contains("EFHK"));
    QCOMPARE(r.err, QByteArray());
    // TMPDIR pointed at this fresh folder, so an entry listed here was left behind by the run.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Without --dir: the current folder when it holds a database, otherwise the pilot's working
// folder, as the menu opens it.
void tst_CommandLine::planFolderWithoutDir()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // Moves the pilot's working folder below the test's home, where no database exists, so the
    // fallback can be told apart from the current folder.
    const QMap<QString, QString> data{
        {QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data"))}};
    const QStringList legs{QStringLiteral("--password-stdin"), QStringLiteral("legs")};
    const QByteArray password = TestPassword.toUtf8() + '\n';

    // The current folder is empty, so the program has to fall back. It fails there too, but the
    // folder named in its message shows which one it chose.
    PlanRun r = runPlan(m_home.path(), legs, password, data, empty.path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(("cannot open the database in " +
                             m_home.filePath(QStringLiteral("data/Corvane")) + ":")
                                .toUtf8()),
             r.err.constData());

    // The fallback is still without a database, so success here can only come from the current
    // folder.
    r = runPlan(m_home.path(), legs, password, data, m_env->dir());
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out.endsWith("printable no\n"));
}

// `legs --route NAME` works a saved route out without changing it or the edited one.
void tst_CommandLine::legsOfASavedRoute()
{
    const QStringList legs{QStringLiteral("--dir"), m_env->dir(),
                           QStringLiteral("--password-stdin"), QStringLiteral("legs")};
    const QByteArray password = TestPassword.toUtf8() + '\n';
    // The edited route's result, kept as the reference for both checks below: that the saved route
    // differs from it and that it has not changed afterwards.
    const PlanRun edited = runPlan(m_home.path(), legs, password);
    QCOMPARE(edited.exitCode, 0);

    PlanRun r = runPlan(m_home.path(),
                        legs + QStringList{QStringLiteral("--route"), QStringLiteral("EFHK_EFTP")},
                        password);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out != edited.out);
    QVERIFY(r.out.endsWith("printable yes\n"));
    // Works the edited route out again after the run with --route. Identical output shows that the
    // saved route was not loaded over it.
    QCOMPARE(runPlan(m_home.path(), legs, password).out, edited.out);

    r = runPlan(m_home.path(),
                legs + QStringList{QStringLiteral("--route"), QStringLiteral("NONE")}, password);
    // A name that does not exist is a failure of the work, status 3, while the option without its
    // name below is a mistake in the command line, status 2.
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, QByteArray("corvane-plan legs: There is no saved route named NONE\n"));
    r = runPlan(m_home.path(), legs + QStringList{QStringLiteral("--route")}, password);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, QByteArray("corvane-plan legs: --route needs a route name\n"));
}

// Makes a QCoreApplication only, so the test itself needs no screen either. QImage can draw and
// save the sample picture without a GUI application.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
