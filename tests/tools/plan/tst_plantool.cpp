// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan run as a script would run it, on a prepared working folder.
#include "base/secretstore.h"
#include "base/settings.h"
#include "support/planrun.h"
#include "support/routefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

using Run = PlanRun;

} // namespace

// Runs corvane-plan as a separate process and checks its general options, the legs command as JSON
// and as text, its failures and how it finds the helper for log and winds. initTestCase() builds
// the environment and the sample route once, and all test functions share them, so a test must not
// leave the database changed in a way that others would notice. Where a test needs a special state
// it works on copies: of the database on a full disk, of the programs in a temporary folder.
class TestPlanTool : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void legsAsJson();
    void legsAsText();
    void legsOnAFullDisk();
    void helpNamesTheCommands();
    void failures_data();
    void failures();
    void passwordFromTheKeychain();
    void logHelperLookedForBesideTheTool();

private:
    // Adds nothing to the arguments: each test gives the folder and the way to the password
    // itself. The program can be replaced, so that a copy in another folder can be run.
    Run plan(const QStringList& arguments, const QByteArray& input = {},
             const QString& program = QStringLiteral(CORVANE_BINARY_DIR "/corvane-plan"));
    QTemporaryDir m_home; // the tool's own settings, never the user's
    std::unique_ptr<TestEnvironment> m_env;
};

Run TestPlanTool::plan(const QStringList& arguments, const QByteArray& input,
                       const QString& program)
{
    return runPlan(m_home.path(), arguments, input, {}, {}, program);
}

void TestPlanTool::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = std::make_unique<TestEnvironment>();
    createSampleRoute(m_env->db());
    // Closed once for the whole run, as the tests work on the database through the tool and not
    // through this connection.
    m_env->closeDatabase();
}

void TestPlanTool::legsAsJson()
{
    const Run r = plan({QStringLiteral("--dir"), m_env->dir(), QStringLiteral("--password-stdin"),
                        QStringLiteral("legs"), QStringLiteral("--json")},
                       TestPassword.toUtf8() + '\n');
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QJsonParseError error;
    // Text that is not JSON gives an empty object here. The check of the error that follows
    // reports the cause before any value is compared.
    const QJsonObject root = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(root.value(QStringLiteral("printable")), QJsonValue(true));

    // The sample route's legs as worked out in tst_recalculate.
    const QJsonArray legs = root.value(QStringLiteral("legs")).toArray();
    QCOMPARE(legs.size(), 4);
    const QJsonObject last = legs.at(3).toObject();
    QCOMPARE(last.value(QStringLiteral("Line")), QJsonValue(40));
    QCOMPARE(last.value(QStringLiteral("FIR")), QJsonValue(QStringLiteral("TEST")));
    QCOMPARE(last.value(QStringLiteral("CheckPoint")), QJsonValue(QStringLiteral("D")));
    // An airway that is not set must be present as null. A key that is missing altogether would
    // give Undefined, which is not equal to Null.
    QCOMPARE(last.value(QStringLiteral("AWY")), QJsonValue(QJsonValue::Null));
    const QList<QPair<const char*, int>> expected{
        {"WD", 0}, {"WS", 0}, {"MT", 360}, {"MH", 360}, {"dist", 10}, {"GS", 120}, {"ETE", 6}};
    for (const auto& [column, value] : expected) {
        QCOMPARE(last.value(QLatin1String(column)), QJsonValue(value));
    }
    QList<int> etes;
    for (const auto& leg : legs) {
        // toInt() gives 0 for a value that is not a number, so a time written as text would fail
        // the comparison below.
        etes << leg.toObject().value(QStringLiteral("ETE")).toInt();
    }
    QCOMPARE(etes, (QList<int>{35, 30, 5, 6}));

    const QJsonObject results = root.value(QStringLiteral("results")).toObject();
    // The whole object is compared, so a further or missing result fails, and so does a number in
    // place of a text. The times belong together: the legs' 35 + 30 + 5 + 6 = 76 minutes and the
    // STAR's 10 make 86, which is 1:26 or 86 / 60 = 1.43333333333333 hours.
    const QJsonObject expectedResults{
        {QStringLiteral("txtSTARdist"), QStringLiteral("20")},
        {QStringLiteral("txtSTARtime"), QStringLiteral("10")},
        {QStringLiteral("txtALTdct"), QStringLiteral("42")},
        {QStringLiteral("txtALT"), QStringLiteral("52")},
        {QStringLiteral("txtAltTime"), QStringLiteral("29")},
        {QStringLiteral("txtAltBurn"), QStringLiteral("11")},
        {QStringLiteral("txtTotDist"), QStringLiteral("158")},
        {QStringLiteral("txtTotTime"), QStringLiteral("1:26")},
        {QStringLiteral("txtTotITime"), QStringLiteral("1.43333333333333")},
        {QStringLiteral("Alt2dct"), 0},
        {QStringLiteral("Alt2dist"), 0}};
    QCOMPARE(results, expectedResults);
}

void TestPlanTool::legsAsText()
{
    // Differs from the JSON test on purpose of coverage: the two general options are swapped and
    // the password ends with the input instead of a line end. Both must be accepted.
    const Run r = plan({QStringLiteral("--password-stdin"), QStringLiteral("--dir"), m_env->dir(),
                        QStringLiteral("legs")},
                       TestPassword.toUtf8());
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QList<QByteArray> lines = r.out.split('\n');
    // value() gives an empty line when the output is too short, so the comparison fails where at()
    // would stop the program.
    QCOMPARE(lines.value(0),
             QByteArray(" Line AWY     FIR   CheckPoint    WD   WS   MT   MH  dist   GS  ETE"));
    QCOMPARE(lines.value(1),
             QByteArray("   10         TEST  A              0    0  360  360    60  120   35"));
    // The line ends on both sides make sure that this is a whole line and not a part of one.
    QVERIFY(r.out.contains("\ntxtTotTime 1:26\n"));
    QVERIFY(r.out.endsWith("Alt2dct 0\nAlt2dist 0\nprintable yes\n"));
}

// The recalculation cannot be stored on a full disk: the command says so and prints no legs,
// which would be those of an earlier run. The disk is a small file system of the test's own,
// mounted where the system lets a user do that (a private mount namespace).
void TestPlanTool::legsOnAFullDisk()
{
    QTemporaryDir mount;
    // $1 is the mount point, $2 the database and $3 the tool. The file system is 256 KiB larger
    // than the database, so the copy fits, and dd then writes until no space is left. Its failure
    // is expected and ignored. None of these commands reads stdin, so the password is still there
    // for the tool, and exec makes the tool's exit code that of the script.
    const QString script = QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" || exit 97\n"
                                          "cp \"$2\" \"$1/corvane.mdb\" || exit 98\n"
                                          "dd if=/dev/zero of=\"$1/fill\" bs=4096 2>/dev/null\n"
                                          "exec \"$3\" --dir \"$1\" --password-stdin legs\n")
                               .arg(QFileInfo(m_env->databasePath()).size() + 256LL * 1024);
    // unshare -r makes the user root in a user namespace of its own and -m adds a mount namespace,
    // which together allow the mount. It vanishes with the process. The second "sh" only fills $0,
    // so that the paths begin at $1.
    const Run r = runPlan(m_home.path(),
                          {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                           script, QStringLiteral("sh"), mount.path(), m_env->databasePath(),
                           QStringLiteral(CORVANE_BINARY_DIR "/corvane-plan")},
                          TestPassword.toUtf8() + '\n', {}, {}, QStringLiteral("unshare"));
    // Only a refused mount or namespace skips the test. A copy that fails ends with 98 and is
    // reported as a failure by the comparison below.
    if (r.exitCode == 97 || r.err.startsWith("unshare:")) {
        QSKIP("no file system can be mounted here");
    }
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.startsWith("corvane-plan legs: the recalculation could not be stored: The disk "
                              "is full"),
             r.err.constData());
}

void TestPlanTool::helpNamesTheCommands()
{
    // Neither a folder nor a password is given, so the help must come without opening a database.
    const Run r = plan({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("--dir <DIR>"));
    QVERIFY(r.out.contains("  legs "));
}

void TestPlanTool::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");

    // Only the path is made, not the folder, so there is no database to be found.
    const QString missing = QDir(m_home.path()).filePath(QStringLiteral("nowhere"));
    QTest::newRow("no database in the folder")
        << QStringList{QStringLiteral("--dir"), missing, QStringLiteral("legs")} << QByteArray()
        << 1 << QByteArray("corvane-plan: cannot open the database in ");
    // A wrong password cannot be told from a damaged file: the content stays unreadable, and the
    // message says that it is not a database.
    QTest::newRow("wrong password")
        << QStringList{QStringLiteral("--dir"), m_env->dir(), QStringLiteral("--password-stdin"),
                       QStringLiteral("legs")}
        << QByteArray("not-the-password\n") << 1 << QByteArray("is not a database");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("fly")} << QByteArray() << 2
                                     << QByteArray("unknown command 'fly'");
    // No password is supplied, yet the expected code is 2 for the argument and not 1 for a
    // database that cannot be opened.
    QTest::newRow("unknown argument of legs")
        << QStringList{QStringLiteral("--dir"), m_env->dir(), QStringLiteral("legs"),
                       QStringLiteral("--xml")}
        << QByteArray() << 2 << QByteArray("unknown argument '--xml'");
    QTest::newRow("no command") << QStringList{} << QByteArray() << 2
                                << QByteArray("no command given");
}

void TestPlanTool::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);

    const Run r = plan(arguments, input);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), r.err.constData());
    // Failures are reported on stderr only, so that a script reading stdout never takes a message
    // for a result.
    QVERIFY(r.out.isEmpty());
}

void TestPlanTool::passwordFromTheKeychain()
{
    // Without this check the test would write its password into the keychain of the user who runs
    // it.
    if (qEnvironmentVariableIsEmpty("CORVANE_KEYRING_HOME")) {
        QSKIP("needs the private keyring that test.sh starts");
    }
    KeychainSecretStore keychain;
    keychain.write(SettingKey::DBPassword, TestPassword);
    // Without --password-stdin, so the tool has to find the password written just before.
    const Run r = plan({QStringLiteral("--dir"), m_env->dir(), QStringLiteral("legs")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out.endsWith("printable yes\n"));
}

// `log` (and `winds`) run in corvane-plan-log, found beside corvane-plan or in the installed
// layout (bin/../libexec/corvane), never on PATH.
void TestPlanTool::logHelperLookedForBesideTheTool()
{
    const QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("libexec/corvane")));
    const QString tool = dir.filePath(QStringLiteral("bin/corvane-plan"));
    // A copy, so that the tool finds itself in the new bin folder, where no helper stands beside
    // it. QFile::copy() takes the permissions along, which keeps the copy executable.
    QVERIFY(QFile::copy(QStringLiteral(CORVANE_BINARY_DIR "/corvane-plan"), tool));
    const QString beside = dir.filePath(QStringLiteral("bin/corvane-plan-log"));
    const QString installed = dir.filePath(QStringLiteral("libexec/corvane/corvane-plan-log"));
    const QStringList arguments{QStringLiteral("--dir"), m_env->dir(),
                                QStringLiteral("--password-stdin"), QStringLiteral("log")};
    const QByteArray password = TestPassword.toUtf8() + '\n';
    // The system's reasons in English, whatever language the machine speaks.
    const QByteArray locale = qgetenv("LC_ALL");
    // plan() hands no environment to runPlan(), so the locale is set in the test's own process,
    // from which the tool inherits it.
    qputenv("LC_ALL", "C");
    // A failed check returns from the function at once. The guard puts the old value back in that
    // case, too.
    const auto restore = qScopeGuard([&] { qputenv("LC_ALL", locale); });

    // No helper anywhere: both places named with the reason, nothing printed on stdout.
    Run r = plan(arguments, password, tool);
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("cannot start the flight log helper"), r.err.constData());
    QVERIFY2(r.err.contains((beside + QStringLiteral(": No such file or directory")).toUtf8()),
             r.err.constData());
    QVERIFY2(r.err.contains((installed + QStringLiteral(": No such file or directory")).toUtf8()),
             r.err.constData());
    QStringList winds = arguments;
    // The command is the last of the arguments, so replacing that one turns the log call into a
    // winds call.
    winds.last() = QStringLiteral("winds");
    r = plan(winds, password, tool);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains("cannot start the helper corvane-plan-log, which reads forecast files"),
             r.err.constData());

    // The installed layout: the helper takes the command over, down to its own arguments.
    QVERIFY(QFile::copy(QStringLiteral(CORVANE_BINARY_DIR "/corvane-plan-log"), installed));
    // An argument that the helper itself refuses proves that it was started and given the rest of
    // the command line, without a log having to be made.
    r = plan(arguments + QStringList{QStringLiteral("--xml")}, password, tool);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("corvane-plan log: unknown argument '--xml'"), r.err.constData());
    r = plan(winds + QStringList{QStringLiteral("--xml")}, password, tool);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("corvane-plan winds: unknown argument '--xml'"), r.err.constData());

    // A helper beside the tool that cannot be started is reported, not passed over.
    QFile blocked(beside);
    // Opening the file for writing creates it empty and without the right to be executed, which
    // gives "Permission denied" when it is started.
    QVERIFY(blocked.open(QIODevice::WriteOnly));
    blocked.close();
    r = plan(arguments, password, tool);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains((beside + QStringLiteral(": Permission denied")).toUtf8()),
             r.err.constData());
    // The helper in libexec is in place and would work. It must not even be named, since only a
    // missing helper lets the search go on to the next place.
    QVERIFY(!r.err.contains(installed.toUtf8()));
}

QTEST_GUILESS_MAIN(TestPlanTool)
#include "tst_plantool.moc"
