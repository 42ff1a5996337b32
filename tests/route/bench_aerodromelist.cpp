// SPDX-License-Identifier: GPL-3.0-or-later
// How quickly the Departure and Arrival dialogs open after a whole world's aerodromes were
// imported, and how quickly typing an identifier finds one. The target: open under 150 ms.
// Run: QT_QPA_PLATFORM=offscreen ./bench_aerodromelist; CORVANE_BENCH_AERODROMES sets the number
// of aerodromes (default 51,424, a whole-world OurAirports import).
#include "route/newroute.h"
#include "route/ui/aerodromelist.h"
#include "route/ui/frmdep.h"
#include "support/testenv.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

const int Aerodromes = qEnvironmentVariableIntValue("CORVANE_BENCH_AERODROMES") > 0
                           ? qEnvironmentVariableIntValue("CORVANE_BENCH_AERODROMES")
                           : 51424;

// Aerodromes over 60 FIRs with four-letter identifiers, and as many reporting points.
void loadPoints(NavDatabase& db)
{
    db.execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<?*2-1) "
            "INSERT INTO wpdata (wp_name, wp_fir, icao_name, Type, latitude, longitude, elevation, "
            "Var, nav_aid_ident, freq, tran_alt, MSA, taxi_out, other_info) "
            "SELECT 'Point ' || i, 'F' || (i % 60), "
            "char(65 + i/2 % 26, 65 + i/52 % 26, 65 + i/1352 % 26, 65 + i/35152 % 26) || "
            "CASE i % 2 WHEN 0 THEN '' ELSE 'R' END, CASE i % 2 WHEN 0 THEN 'AD' ELSE 'Rep' END, "
            "6000, 2400, 0, 8, 'N/A', 'N/A', 5000, 'N/A', 0, 'N/A' FROM n"),
        {Aerodromes});
}

} // namespace

class bench_AerodromeList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void openDeparture_data();
    void openDeparture();
    void typeAnIdentifier();
    void openTheList();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void bench_AerodromeList::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    resetEditorRoute(m_env->db(), m_env->preferences);
    loadPoints(m_env->db());
    frmDep d(m_env->context());
    QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("cmbDepAD"))->count(), Aerodromes);
}

void bench_AerodromeList::openDeparture_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("waypoints changed since the last opening") << true;
    QTest::newRow("waypoints unchanged") << false;
}

// From the editor's click to the dialog on screen.
void bench_AerodromeList::openDeparture()
{
    QFETCH(bool, changed);
    QBENCHMARK
    {
        if (changed) {
            // A write of the table that changes no row: the lists read the table again.
            m_env->db().execute(QStringLiteral("UPDATE wpdata SET wp_name=wp_name WHERE 0"));
        }
        frmDep d(m_env->context());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
    }
}

// Typing an identifier into the closed list, until the found aerodrome is shown: the median of a
// few searches far down the list and back near its start, printed.
void bench_AerodromeList::typeAnIdentifier()
{
    frmDep d(m_env->context());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* list = d.findChild<QComboBox*>(QStringLiteral("cmbDepAD"));
    list->setFocus();
    std::vector<qint64> times;
    for (int i = 0; i < 6; ++i) {
        // Each identifier a new search.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        const QString ident = i % 2 ? QStringLiteral("BAAA") : QStringLiteral("ZZYB");
        QElapsedTimer timer;
        timer.start();
        QTest::keyClicks(list, ident);
        d.repaint();
        times.push_back(timer.elapsed());
        QVERIFY2(list->currentText().endsWith(QLatin1Char(' ') + ident),
                 qPrintable(list->currentText()));
    }
    std::sort(times.begin(), times.end());
    qInfo("typing a four-letter identifier: median %lld ms", times[times.size() / 2]);
}

// A click on the list's arrow, until the opened list is shown.
void bench_AerodromeList::openTheList()
{
    frmDep d(m_env->context());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* list = d.findChild<QComboBox*>(QStringLiteral("cmbDepAD"));
    QBENCHMARK
    {
        list->showPopup();
        QVERIFY(list->view()->isVisible());
        list->view()->repaint();
        list->hidePopup();
    }
}

QTEST_MAIN(bench_AerodromeList)
#include "bench_aerodromelist.moc"
