// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan map run as a script would run it, on the delivered database and its sample route.
#include "support/planrun.h"
#include "support/testenv.h"
#include "support/writetargets.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

// Runs the tool's map command as a separate process and checks the PNG, SVG and PDF files it
// writes, its messages and its exit codes. init() gives each test function and data row a new
// environment with the delivered content and closes the database, so that plan() can start the
// tool on it. The tests then read the written file back, as a picture or as text. The settings
// folder m_home is shared by all test functions, and one of them writes preferences into it.
class TestMapCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void picturesOfTheSampleRoute();
    void pdfPageHoldsTheIdentifiersAsText();
    void wrongArguments_data();
    void wrongArguments();
    void unknownRouteWritesNothing();
    void damagedBackgroundIsAWarning();
    // Supplies the rows for the test of the same name. The file name is the one that test passes
    // to makeDatabaseLinks().
    void databaseIsNeverTheTarget_data() { databaseTargetRows(QStringLiteral("x.png")); }
    void databaseIsNeverTheTarget();

private:
    PlanRun plan(const QStringList& arguments);

    QTemporaryDir m_home; // the tool's own settings, never the user's
    std::unique_ptr<TestEnvironment> m_env;
};

namespace {

// Identifiers of the points on the delivered route EFHK_EFTP, looked for in both the SVG and the
// PDF. They have to follow the delivered database if its sample route changes.
const QStringList SampleIdentifiers{QStringLiteral("EFHK"), QStringLiteral("HYV"),
                                    QStringLiteral("FOR"), QStringLiteral("EFTP"),
                                    QStringLiteral("EFTU")};

// Gives the text of all pages together. If pdftotext cannot be started the result is empty, and
// the caller's search for the title fails.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The options for the folder and the password stand before the command's name, the test's own
// arguments after it. The tool's working folder is the environment's, which is where a relative
// name such as a.png would land. The C.UTF-8 locale keeps the messages independent of the
// machine's language.
PlanRun TestMapCommand::plan(const QStringList& arguments)
{
    return runPlan(m_home.path(),
                   QStringList{QStringLiteral("--dir"), m_env->dir(),
                               QStringLiteral("--password-stdin"), QStringLiteral("map")} +
                       arguments,
                   TestPassword.toUtf8() + '\n',
                   {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}}, m_env->dir());
}

void TestMapCommand::init()
{
    QVERIFY(m_home.isValid());
    m_env = std::make_unique<TestEnvironment>(TestEnvironment::Content::Delivered);
    m_env->closeDatabase();
}

void TestMapCommand::picturesOfTheSampleRoute()
{
    const QString png = m_env->path(QStringLiteral("map.png"));
    PlanRun r = plan(
        {QStringLiteral("--route"), QStringLiteral("EFHK_EFTP"), QStringLiteral("--png"), png});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.out.startsWith("The route map was written to "), r.out.constData());
    // Without --size the picture has 1600 by 1200 points. A file that cannot be read as a picture
    // gives a null QImage of size 0 by 0, so this also fails for a missing or damaged PNG.
    QCOMPARE(QImage(png).size(), QSize(1600, 1200));

    // Writes to the same name again. The new size shows that the earlier picture was replaced as
    // well as that --size is obeyed.
    r = plan({QStringLiteral("--route"), QStringLiteral("EFHK_EFTP"), QStringLiteral("--png"), png,
              QStringLiteral("--size"), QStringLiteral("640x480")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(QImage(png).size(), QSize(640, 480));

    const QString svg = m_env->path(QStringLiteral("map.svg"));
    // Here the file comes before the route, as the order of the options is free.
    r = plan(
        {QStringLiteral("--svg"), svg, QStringLiteral("--route"), QStringLiteral("EFHK_EFTP")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString text = QString::fromUtf8(bytesOf(svg));
    QVERIFY(text.contains(QStringLiteral("<svg")) && text.contains(QStringLiteral("1600")));
    for (const QString& ident : SampleIdentifiers) {
        // The brackets on both sides ask for an identifier that is the whole text of an element,
        // such as ">HYV<". Letters drawn as outlines or joined to other text would not be found.
        QVERIFY2(text.contains(QStringLiteral(">%1<").arg(ident)), qPrintable(ident));
    }
}

void TestMapCommand::pdfPageHoldsTheIdentifiersAsText()
{
    const QString pdf = m_env->path(QStringLiteral("map.pdf"));
    const PlanRun r = plan(
        {QStringLiteral("--route"), QStringLiteral("EFHK_EFTP"), QStringLiteral("--pdf"), pdf});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("ROUTE MAP")), qPrintable(text));
    // Compared as whole words, so that an identifier counts only when it stands by itself: FOR
    // inside a longer word would not do.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
    for (const QString& ident : SampleIdentifiers) {
        QVERIFY2(words.contains(ident), qPrintable(ident + QStringLiteral(" in ") + text));
    }
}

void TestMapCommand::wrongArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Holds only a part of the expected message, which the test searches for in stderr. Qt Test
    // stores the plain string literals of the rows as QString.
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QStringList{} << "give --png FILE, --svg FILE or --pdf FILE";
    // Each of the two options would be accepted alone. Only having both is wrong.
    QTest::newRow("two files") << QStringList{"--png", "a.png", "--svg", "a.svg"}
                               << "give one of --png, --svg and --pdf";
    QTest::newRow("no value") << QStringList{"--png"} << "--png needs a value";
    QTest::newRow("size not a size")
        << QStringList{"--png", "a.png", "--size", "big"} << "--size takes WIDTHxHEIGHT";
    QTest::newRow("size too small")
        << QStringList{"--png", "a.png", "--size", "10x10"} << "100 to 10000 a side";
    // The height of 100 is just within the limits, so it is the width of 20000 that has to be
    // refused.
    QTest::newRow("size too large")
        << QStringList{"--png", "a.png", "--size", "20000x100"} << "100 to 10000 a side";
    QTest::newRow("unknown") << QStringList{"--jpeg", "a.jpg"} << "unknown argument '--jpeg'";
}

void TestMapCommand::wrongArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const PlanRun r = plan(arguments);
    QCOMPARE(r.exitCode, 2);
    // A wrong argument must be answered with its reason and with the usage text of this command,
    // not only with one of them.
    QVERIFY2(r.err.contains(message.toUtf8()) && r.err.contains("usage: corvane-plan map"),
             r.err.constData());
    // The rows name their files a.png, a.svg and a.jpg without a folder, so any file written in
    // spite of the refusal would be found here.
    QCOMPARE(QDir(m_env->dir()).entryList({QStringLiteral("a.*")}, QDir::Files), QStringList{});
}

void TestMapCommand::unknownRouteWritesNothing()
{
    const QString png = m_env->path(QStringLiteral("map.png"));
    const QByteArray earlier("an earlier picture");
    QFile f(png);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A file already stands under the target's name. The missing route has to be noticed without
    // this file being emptied or replaced.
    f.write(earlier);
    f.close();
    const PlanRun r =
        plan({QStringLiteral("--route"), QStringLiteral("NO_SUCH"), QStringLiteral("--png"), png});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.err.contains("corvane-plan map: There is no saved route named NO_SUCH"));
    QCOMPARE(bytesOf(png), earlier);
}

// The preferences name coastlines that cannot be read: the route is drawn all the same.
void TestMapCommand::damagedBackgroundIsAWarning()
{
    const QString shp = m_env->path(QStringLiteral("coast.shp"));
    QFile damaged(shp);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The file exists and is longer than the 100 bytes of a shapefile's header, but its first four
    // bytes read 0 instead of the file code 9994. It is therefore the content that is refused, not
    // a missing file.
    damaged.write(QByteArray(300, '\0'));
    damaged.close();
    QDir().mkpath(m_home.filePath(QStringLiteral("Corvane")));
    // Preferences reach the tool through this file in its settings folder. init() does not renew
    // m_home, so the file is still there for the test functions that run later.
    QFile settings(m_home.filePath(QStringLiteral("Corvane/Corvane.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Preferences]\nMapBackground=" + shp.toUtf8() + "\n");
    settings.close();
    const QString png = m_env->path(QStringLiteral("map.png"));
    const PlanRun r = plan(
        {QStringLiteral("--route"), QStringLiteral("EFHK_EFTP"), QStringLiteral("--png"), png});
    // The background is only an addition to the map, so the run counts as a success and the
    // trouble appears on stderr as a warning.
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.err.contains("corvane-plan map: warning: The map background ") &&
                 r.err.contains("the map is drawn without it"),
             r.err.constData());
    QCOMPARE(QImage(png).size(), QSize(1600, 1200));
}

void TestMapCommand::databaseIsNeverTheTarget()
{
    QFETCH(QString, target);
    // The route and the option are valid here, so that the target, which leads to the database, is
    // the only reason left for exit code 3.
    const QString path = makeDatabaseLinks(m_env->dir(), QStringLiteral("x.png"), target);
    const QByteArray database = bytesOf(m_env->databasePath());
    const PlanRun r = plan(
        {QStringLiteral("--route"), QStringLiteral("EFHK_EFTP"), QStringLiteral("--png"), path});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("Nothing was written"), r.err.constData());
    QCOMPARE(bytesOf(m_env->databasePath()), database);
}

QTEST_GUILESS_MAIN(TestMapCommand)
#include "tst_mapcommand.moc"
