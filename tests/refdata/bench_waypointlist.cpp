// SPDX-License-Identifier: GPL-3.0-or-later
// How quickly the waypoint list opens and re-lists with a whole world's points loaded, and how
// much memory an open list takes. The targets: open under 300 ms, a filter click or a find
// keystroke under 100 ms, memory that does not grow with the table.
// Run: QT_QPA_PLATFORM=offscreen ./bench_waypointlist; CORVANE_BENCH_POINTS sets the number of
// waypoints (default 200,000) and CORVANE_BENCH_CACHE_KIB the engine's page cache, to compare.
#include "refdata/ui/frmwpmenu.h"
#include "refdata/waypointlist.h"
#include "support/testenv.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

const int Points = qEnvironmentVariableIntValue("CORVANE_BENCH_POINTS") > 0
                       ? qEnvironmentVariableIntValue("CORVANE_BENCH_POINTS")
                       : 200000;

// A tenth aerodromes, a tenth navaids, the rest reporting points, spread over 20 FIRs.
void loadPoints(NavDatabase& db)
{
    db.execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
            "INSERT INTO wpdata (wp_name, wp_fir, icao_name, Type, latitude, longitude, elevation, "
            "Var, nav_aid_ident, freq, tran_alt, MSA, taxi_out, other_info) "
            "SELECT 'Reporting point number ' || i, 'E' || char(65 + i % 20) || 'ES', "
            "printf('P%05d', i), CASE i % 10 WHEN 0 THEN 'AD' WHEN 1 THEN 'Nav' ELSE 'Rep' END, "
            "6000 + i % 59, 2400 + i % 59, 0, 8, 'N/A', 'N/A', 0, 'N/A', 0, 'N/A' FROM n"),
        {Points});
}

} // namespace

Q_DECLARE_METATYPE(WaypointFilter)

class bench_WaypointList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listQuery_data();
    void listQuery();
    void openWindow_data();
    void openWindow();
    void memoryOfAnOpenList();
    void filterClick_data();
    void filterClick();
    void findKeystroke_data();
    void findKeystroke();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void bench_WaypointList::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    if (const int kib = qEnvironmentVariableIntValue("CORVANE_BENCH_CACHE_KIB"); kib > 0) {
        m_env->db().execute(QStringLiteral("PRAGMA cache_size=-%1").arg(kib));
    }
    loadPoints(m_env->db());
    QCOMPARE(m_env->db().query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0),
             QVariant(qlonglong(Points)));
}

void bench_WaypointList::listQuery_data()
{
    QTest::addColumn<WaypointFilter>("filter");
    QTest::newRow("All") << WaypointFilter::All;
    QTest::newRow("AD's") << WaypointFilter::AD;
    QTest::newRow("Nav's") << WaypointFilter::Nav;
    QTest::newRow("Rep's") << WaypointFilter::Rep;
}

// The core alone: the rows a filter shows, from the table's order.
void bench_WaypointList::listQuery()
{
    QFETCH(WaypointFilter, filter);
    const std::vector<qint64> order = waypointOrder(m_env->db());
    QBENCHMARK
    {
        shownWaypoints(m_env->db(), order, filter, {});
    }
}

void bench_WaypointList::openWindow_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("table changed since the last opening") << true;
    QTest::newRow("table unchanged") << false;
}

// From the main window's click to the list on screen.
void bench_WaypointList::openWindow()
{
    QFETCH(bool, changed);
    QBENCHMARK
    {
        if (changed) {
            // A write of the table that changes no row: the list reads the table again.
            m_env->db().execute(QStringLiteral("UPDATE wpdata SET wp_name=wp_name WHERE 0"));
        }
        frmWPmenu list(m_env->context());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.findChild<QLabel*>(QStringLiteral("lblCount"))->text(),
                 QStringLiteral("%1 Items").arg(Points));
    }
}

// The memory an open list of every point takes beyond what the process held before, printed.
void bench_WaypointList::memoryOfAnOpenList()
{
    const auto residentKiB = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return qint64(-1);
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').first().toLongLong();
            }
        }
        return qint64(-1);
    };
    const qint64 before = residentKiB();
    frmWPmenu list(m_env->context());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Down the whole list, as a pilot dragging the scroll bar would.
    auto* view = list.findChild<QListView*>(QStringLiteral("lstWaypoints"));
    for (int row = 0; row < Points; row += Points / 50) {
        view->scrollTo(view->model()->index(row, 0));
        list.repaint();
    }
    qInfo("%d waypoints: the open list added %lld KiB", Points, residentKiB() - before);
}

void bench_WaypointList::filterClick_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("lines");
    QTest::newRow("AD's") << "optAD" << Points / 10;
    QTest::newRow("Nav's") << "optNav" << Points / 10;
    QTest::newRow("Rep's") << "optRep" << Points * 8 / 10;
    QTest::newRow("All") << "optAll" << Points;
}

// A click on an option button of an open list, until the re-listed lines are painted.
void bench_WaypointList::filterClick()
{
    QFETCH(QString, option);
    QFETCH(int, lines);
    frmWPmenu list(m_env->context());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    auto* chosen = list.findChild<QRadioButton*>(option);
    // Start from another filter each time, so every click re-lists; that switch itself is not
    // listed, so only the click is measured.
    auto* group = list.findChild<QButtonGroup*>();
    auto* other = list.findChild<QRadioButton*>(
        option == QLatin1String("optNav") ? QStringLiteral("optAD") : QStringLiteral("optNav"));
    QBENCHMARK
    {
        {
            const QSignalBlocker quiet(group);
            other->setChecked(true);
        }
        QTest::mouseClick(chosen, Qt::LeftButton);
        list.repaint();
    }
    QCOMPARE(list.findChild<QLabel*>(QStringLiteral("lblCount"))->text(),
             QStringLiteral(" %1 Items").arg(lines));
}

void bench_WaypointList::findKeystroke_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("first letter, every line matches") << "P";
    QTest::newRow("narrowing to a few lines") << "P1234";
    QTest::newRow("by name, no letter case") << "point number 4999";
}

// One keystroke in the find box of an open list of every point, until the lines are painted.
void bench_WaypointList::findKeystroke()
{
    QFETCH(QString, text);
    frmWPmenu list(m_env->context());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    auto* find = list.findChild<QLineEdit*>(QStringLiteral("txtFind"));
    const QString shorter = text.chopped(1);
    bool full = false;
    QBENCHMARK
    {
        full = !full;
        find->setText(full ? text : shorter);
        list.repaint();
    }
}

QTEST_MAIN(bench_WaypointList)
#include "bench_waypointlist.moc"
