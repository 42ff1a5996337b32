// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan log run as a script would run it, on a prepared working folder.
#include "support/planrun.h"
#include "support/routefixture.h"
#include "support/testenv.h"
#include "support/writetargets.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

// Runs the tool's log command as a separate process and checks its exit code, its output and what
// it leaves in the files and the database. Qt Test calls init() before each test function and each
// data row, so each starts from a new environment holding the sample route, a loadable aircraft
// and its picture. The test's own database connection is closed before plan() starts the tool, and
// a function that changes data reopens it and closes it again first. The settings folder m_home is
// not renewed in between.
class TestLogCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void editedRoute();
    void savedRouteChangesNothing();
    void pdf();
    void pdfEndsWithTheRouteMap();
    void failures();
    // Qt Test calls this before the test of the same name and runs that test once for each row.
    // The name x.pdf is the one the test hands to makeDatabaseLinks().
    void databaseIsNeverTheTarget_data() { databaseTargetRows(QStringLiteral("x.pdf")); }
    void databaseIsNeverTheTarget();
    void fullDiskFailsAndKeepsTheEarlierFile();

private:
    using Run = PlanRun;
    // The German default decides how the dates in the expected log are written. A test that
    // compares a message of the system asks for C.UTF-8 instead.
    Run plan(const QStringList& arguments, const QString& locale = QStringLiteral("de_DE.UTF-8"));
    QByteArray dump();

    QTemporaryDir m_home; // the tool's own settings, never the user's
    std::unique_ptr<TestEnvironment> m_env;
};

namespace {

// Returns a telling text when the file cannot be opened, so that the comparison with the tool's
// output fails and shows why.
QByteArray expected(const char* name)
{
    QFile file(QStringLiteral(CORVANE_TEST_DATA "/flightlog/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return "missing expected file";
    }
    // Each line of the stored file is closed by a bar, which keeps blanks at its end visible,
    // while the tool ends its lines with CR LF: "abc  |\n" becomes "abc  \r\n". A bar that is not
    // followed by a line end stays as it is.
    return file.readAll().replace("|\n", "\r\n");
}

} // namespace

// Run in the working folder, so that relative names land there.
TestLogCommand::Run TestLogCommand::plan(const QStringList& arguments, const QString& locale)
{
    // German short dates, dd.MM.yy, whatever the machine's own settings.
    return runPlan(
        m_home.path(),
        QStringList{QStringLiteral("--dir"), m_env->dir(), QStringLiteral("--password-stdin"),
                    QStringLiteral("log"), QStringLiteral("--date"), QStringLiteral("2026-12-15")} +
            arguments,
        TestPassword.toUtf8() + '\n', {{QStringLiteral("LC_ALL"), locale}}, m_env->dir());
}

// Every row of the route tables, for comparing before and after.
QByteArray TestLogCommand::dump()
{
    // The callers have closed the connection for the tool's run, so it is opened here and closed
    // again below. dump() can therefore stand directly before or after plan().
    m_env->reopen();
    QByteArray text;
    for (const char* table : {"route_info", "route_editor", "DEP_DEST"}) {
        for (const Row& r :
             m_env->db().query(QStringLiteral("SELECT * FROM \"%1\"").arg(QLatin1String(table)))) {
            for (const QVariant& v : r.values()) {
                text += v.toString().toUtf8() + '|';
            }
            text += '\n';
        }
    }
    m_env->closeDatabase();
    return text;
}

// The sample route of the recalculation tests (legs of 35, 30, 5 and 6 minutes, STAR 10, total
// 1:26, alternate 52 NM in 29 minutes for 11) with an aircraft fit to load: trip at high power
// 7 + 1.1 h x 24 = 33.4 -> 33, reserves nearest(3 + 11 + 3.33 + 15) = 32, ramp 3 + 33 + 32 = 68.
void TestLogCommand::init()
{
    QVERIFY(m_home.isValid());
    // Assigning the new environment destroys the one of the previous test function, together with
    // whatever that function changed.
    m_env = std::make_unique<TestEnvironment>();
    NavDatabase& db = m_env->db();
    createSampleRoute(db);
    Record ac{{QStringLiteral("Type"), QStringLiteral("C172")},
              {QStringLiteral("ew"), 600},
              {QStringLiteral("mtow"), 1000},
              {QStringLiteral("mlw"), 950},
              {QStringLiteral("mzfw"), 900},
              {QStringLiteral("unit_weights"), QStringLiteral("Kg")},
              {QStringLiteral("ff_taxi"), 3},
              {QStringLiteral("fuel_type"), QStringLiteral("AVGAS")},
              {QStringLiteral("unit_fuel"), QStringLiteral("Kgs")},
              {QStringLiteral("fuel_capacity1"), 80},
              {QStringLiteral("base_moment"), 2.0},
              {QStringLiteral("seats_1"), 2.0},
              {QStringLiteral("fuel_moment_1"), 2.5},
              {QStringLiteral("cg_Xorigo"), 0.0},
              {QStringLiteral("cg_Yorigo"), 0.0},
              {QStringLiteral("cg_Xaxis"), 4.0},
              {QStringLiteral("cg_Yaxis"), 1200.0}};
    // The other tanks, seats and baggage places are set to 0, which leaves the 80 of
    // fuel_capacity1 to take the ramp fuel of 68.
    for (const char* c : {"fuel_capacity2", "fuel_capacity3", "fuel_capacity4", "seats_2",
                          "seats_3", "seats_4", "seats_5", "baggage_1", "baggage_2", "baggage_3",
                          "baggage_4", "fuel_moment_2", "fuel_moment_3", "fuel_moment_4"}) {
        ac.append({QString::fromLatin1(c), 0});
    }
    db.update(QStringLiteral("acdata"), ac, QStringLiteral("registration = 'TEST1'"));
    setEditorValue(db, QStringLiteral("row1"), 80);
    // The log needs a picture named after the aircraft's registration: failures() removes this
    // file and expects the command to fail.
    QImage picture(287, 213, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(m_env->path(QStringLiteral("TEST1.BMP")), "BMP"));
    // The tool is a process of its own and opens the database file itself, so the test lets go of
    // it first.
    m_env->closeDatabase();
}

// Without --route the command prints the edited route. The comparison is byte for byte, line ends
// and the German form of the date included.
void TestLogCommand::editedRoute()
{
    const Run r = plan({});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(r.out, expected("plan_log.txt"));
}

void TestLogCommand::savedRouteChangesNothing()
{
    // The edited route saved as DEP_DEST, then the edited one changed: --route prints the saved
    // one and leaves both as they were, the edited legs' stale figures included.
    m_env->reopen();
    NavDatabase& db = m_env->db();
    // A saved route is made of two parts: a table of legs under the route's name and a row in
    // route_info. Both are copied from the edited route, so that the printed log must equal
    // plan_log.txt again.
    db.selectInto(QStringLiteral("DEP_DEST"), QStringLiteral("route_editor"));
    const Row editor =
        db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name = 'editor'")).first();
    Record saved;
    for (int i = 0; i < editor.columnCount(); ++i) {
        saved.append({editor.columnNames().at(i), editor.value(i)});
    }
    // Relies on route_name being the first column of route_info. With the old name left in place
    // the new row would be a second 'editor' and --route would not find DEP_DEST.
    saved[0].second = QStringLiteral("DEP_DEST");
    db.insert(QStringLiteral("route_info"), saved);
    // Changed only after the copies were made. The two routes now differ, and a log made from the
    // edited one can be told from the saved one's.
    setEditorValue(db, QStringLiteral("row1"), 0);
    m_env->closeDatabase();
    // Taken after all the preparations, so that a difference found at the end can only come from
    // the tool's run.
    const QByteArray before = dump();

    const Run r = plan({QStringLiteral("--route"), QStringLiteral("DEP_DEST")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(r.out, expected("plan_log.txt"));
    QCOMPARE(dump(), before);
}

void TestLogCommand::pdf()
{
    const QString file = m_env->path(QStringLiteral("log.pdf"));
    const Run r = plan({QStringLiteral("--pdf"), file});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // With --pdf the log goes to the file alone and stdout stays empty.
    QVERIFY(r.out.isEmpty());
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
}

namespace {

// Gives the text of one page, as -f and -l name the same page and "-" sends the text to stdout.
// Past the last page pdftotext prints nothing there, and the result is empty. It is empty too when
// pdftotext cannot be started, which the caller notices because it then counts no pages.
QString pdfPageText(const QString& pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The sheets' pages as they always were, then the ROUTE MAP page with every point's identifier as
// text, which a PDF reader can search.
void TestLogCommand::pdfEndsWithTheRouteMap()
{
    const QString file = m_env->path(QStringLiteral("log.pdf"));
    const Run r = plan({QStringLiteral("--pdf"), file});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    int pages = 0;
    // Counts by asking for one page after the other until nothing comes back: with three pages,
    // pages 1 to 3 give text, page 4 gives none and the count stays at 3.
    while (!pdfPageText(file, pages + 1).isEmpty()) {
        ++pages;
    }
    QVERIFY(pages >= 3);
    // Leaves out the last page, which is the map itself, so the title must appear there and
    // nowhere before.
    for (int page = 1; page < pages; ++page) {
        QVERIFY(!pdfPageText(file, page).contains(QStringLiteral("ROUTE MAP")));
    }
    const QString map = pdfPageText(file, pages);
    QVERIFY2(map.startsWith(QStringLiteral("ROUTE MAP")), qPrintable(map));
    // Split into whole words, because a plain search for a short identifier would prove nothing:
    // "A" is already found in "ROUTE MAP".
    const QStringList words = map.split(QRegularExpression(QStringLiteral("\\s+")));
    for (const char* ident : {"DEP", "A", "B", "C", "D", "DEST", "ALT"}) {
        QVERIFY2(words.contains(QLatin1String(ident)), ident);
    }
}

// Exit code 2 stands for arguments the command does not accept, 3 for a request that is well
// formed but cannot be carried out.
void TestLogCommand::failures()
{
    Run r = plan({QStringLiteral("--route"), QStringLiteral("NO_SUCH")});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.err.contains("There is no saved route named NO_SUCH"));
    // plan() has already given a valid --date, so this is a second one, and its form must still be
    // refused.
    r = plan({QStringLiteral("--date"), QStringLiteral("15.12.2026")});
    QCOMPARE(r.exitCode, 2);
    r = plan({QStringLiteral("--pdf")});
    QCOMPARE(r.exitCode, 2);

    QFile::remove(m_env->path(QStringLiteral("TEST1.BMP")));
    r = plan({});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.out.isEmpty()); // nothing half printed
    QVERIFY(r.err.contains("corvane-plan log: "));

    // A route that cannot be printed says why.
    m_env->reopen();
    // The picture removed above is still missing at this point, yet the message expected below is
    // the one about the aircraft.
    m_env->db().execute(
        QStringLiteral("UPDATE route_info SET ac='GONE' WHERE route_name='editor'"));
    m_env->closeDatabase();
    r = plan({});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("All required preliminary information has not been entered yet: the "
                            "aircraft GONE is not in the aircraft database"),
             r.err.constData());
}

void TestLogCommand::databaseIsNeverTheTarget()
{
    QFETCH(QString, target);
    const QString path = makeDatabaseLinks(m_env->dir(), QStringLiteral("x.pdf"), target);
    // The database's bytes are kept from before the run, since an exit code alone would not show
    // whether the file was touched.
    const QByteArray database = bytesOf(m_env->databasePath());
    const Run r = plan({QStringLiteral("--pdf"), path});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("corvane-plan log: The file ") && r.err.contains("Nothing was written"),
             r.err.constData());
    QCOMPARE(bytesOf(m_env->databasePath()), database);
    // No journal may be left beside the database either, as SQLite would take it for an unfinished
    // transaction when the database is next opened.
    QVERIFY(!QFile::exists(m_env->databasePath() + QStringLiteral("-journal")));
}

void TestLogCommand::fullDiskFailsAndKeepsTheEarlierFile()
{
    const FullDisk disk(m_env->path(QStringLiteral("stick")));
    CORVANE_REQUIRE_MOUNT(disk);
    const QByteArray earlier("%PDF-1.4 yesterday's log");
    // The earlier file goes onto the disk before the space is used up, so that it is stored whole.
    disk.put(QStringLiteral("log.pdf"), earlier);
    disk.fill(8192);
    const QString file = disk.path(QStringLiteral("log.pdf"));
    // Runs under C.UTF-8, because the message compared below ends with the system's own reason,
    // which would otherwise follow the German locale.
    const Run r = plan({QStringLiteral("--pdf"), file}, QStringLiteral("C.UTF-8"));
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.out.isEmpty());
    // Both places are filled by one call of arg(), so a percent sign in the path is not taken for
    // a place to fill.
    QVERIFY2(r.err.endsWith(QStringLiteral("corvane-plan log: The file %1 could not be written: "
                                           "%2\n")
                                .arg(file, qt_error_string(ENOSPC))
                                .toUtf8()),
             r.err.constData());
    QCOMPARE(bytesOf(file), earlier);
    // Besides the earlier log nothing may remain on the disk, such as a half-written file under
    // another name.
    QCOMPARE(filesIn(disk.path({})), QStringList{QStringLiteral("log.pdf")});
}

// A QCoreApplication is enough here: QImage works without a GUI application, and the PDF is made
// in the tool's process.
QTEST_GUILESS_MAIN(TestLogCommand)
#include "tst_logcommand.moc"
