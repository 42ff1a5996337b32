// SPDX-License-Identifier: GPL-3.0-or-later
// The variation from the magnetic model in the waypoint windows: the edit window's "From model"
// button and the list window's check, driven as the pilot drives them.
#include "refdata/ui/frmwpdata.h"
#include "refdata/ui/frmwpmenu.h"
#include "support/modalwindow.h"
#include "support/testenv.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Fixed so that the expected figures do not move with today's date. It lies inside the span the
// model holds for, 2025-01-01 to 2029-12-31, and the summary texts below repeat it as 2026-06-01.
const QDate ModelDate(2026, 6, 1);

QLineEdit* edit(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}
QPushButton* button(QWidget* w, const char* name)
{
    return child<QPushButton>(w, name);
}

// Looks up by identifier alone, without the FIR, and takes the first row, so a test must store
// each identifier only once. No row gives an invalid QVariant, which a caller can tell from a
// stored variation of 0.
QVariant storedVar(NavDatabase& db, const char* ident)
{
    const RowSet rows =
        db.query(QStringLiteral("SELECT Var FROM wpdata WHERE icao_name=?"), {ident});
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

// Positions are given as degrees times 100 plus minutes: 6019.03 is N60 19.03 and 2457.8 is E024
// 57.80. An eastern variation is positive.
void addWaypoint(NavDatabase& db, const char* fir, const char* ident, double lat, double lon,
                 int var)
{
    Record r = waypointRecord(fir, ident, QStringLiteral("AD"), lat, lon);
    // The Var entry is overwritten before the insert. The binding has to be a reference, since a
    // copy would leave the record unchanged.
    for (auto& [column, value] : r) {
        if (column == u"Var") {
            value = var;
        }
    }
    db.insert(QStringLiteral("wpdata"), r);
}

} // namespace

class tst_VariationWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromModelFillsAnAerodromeTypedByHand();
    void fromModelRefusals_data();
    void fromModelRefusals();
    void listCheckShowsWhatIsOff();
    void listCheckWhenAllAgree();
};

// EFHK typed by hand: the model gives 10.48 on the date, shown as E010; the field stays the
// pilot's, and nothing is stored before OK.
void tst_VariationWindows::fromModelFillsAnAerodromeTypedByHand()
{
    TestEnvironment env;
    frmWPdata window(env.context());
    window.setModelDate(ModelDate);
    window.show();
    edit(&window, "txtFIR")->setText(QStringLiteral("EFIN"));
    edit(&window, "txtICAOname")->setText(QStringLiteral("EFHK"));
    edit(&window, "mskLat")->setText(QStringLiteral("N60 19.03"));
    edit(&window, "mskLon")->setText(QStringLiteral("E024 57.80"));

    QPushButton* fromModel = button(&window, "btnVarFromModel");
    QCOMPARE(fromModel->text(), QStringLiteral("&From model")); // Alt+F
    // A default button is pressed by Enter from a field, which here would replace a typed
    // variation.
    QVERIFY(!fromModel->isDefault());
    QTest::mouseClick(fromModel, Qt::LeftButton);
    QCOMPARE(edit(&window, "mskVar")->text(), QStringLiteral("E010"));
    QVERIFY(env.prompter.shown.isEmpty());
    QVERIFY(!storedVar(env.db(), "EFHK").isValid());

    // Beside the field, on its row.
    const QWidget* var = edit(&window, "mskVar");
    // geometry() is relative to the parent widget, so this comparison relies on the field and the
    // button having the same parent.
    QVERIFY(fromModel->geometry().left() > var->geometry().right());
    QVERIFY(std::abs(fromModel->geometry().center().y() - var->geometry().center().y()) <
            var->height());

    // The pilot's own value wins.
    edit(&window, "mskVar")->setText(QStringLiteral("E011"));
    // After the click the field held E010, so a stored 11 shows that OK saves the text in the
    // field and not the model's value.
    QTest::mouseClick(button(&window, "btnOK"), Qt::LeftButton);
    QCOMPARE(storedVar(env.db(), "EFHK").toInt(), 11);
}

// QtTest runs this slot first and then fromModelRefusals once for each row added here.
void tst_VariationWindows::fromModelRefusals_data()
{
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("messages");

    // Both values are out of range and both messages are expected, so a bad latitude must not stop
    // the check of the longitude.
    QTest::newRow("position beyond the earth's")
        << "N95 00.00"
        << "E190 00.00" << ModelDate
        << QStringList{"Check Format for latitude", "Check format for Longitude"};
    // 90 degrees passes the format check, so this refusal concerns the place itself and brings one
    // message only.
    QTest::newRow("North Pole")
        << "N90 00.00"
        << "E000 00.00" << ModelDate
        << QStringList{"No magnetic variation at the North Pole: north is no single direction "
                       "there"};
    QTest::newRow("after the model")
        << "N60 19.03"
        << "E024 57.80" << QDate(2030, 1, 2)
        << QStringList{"No magnetic variation for 2030-01-02: the magnetic model WMM-2025 holds "
                       "from 2025-01-01 to 2029-12-31; a later date needs the next model"};
}

// The field keeps what it held, and the pilot is told why.
void tst_VariationWindows::fromModelRefusals()
{
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(QDate, date);
    QFETCH(QStringList, messages);

    TestEnvironment env;
    frmWPdata window(env.context());
    window.setModelDate(date);
    window.show();
    edit(&window, "mskLat")->setText(latitude);
    edit(&window, "mskLon")->setText(longitude);
    // W003 differs from both E010 and E000, so a field that was filled or reset by mistake would
    // show.
    edit(&window, "mskVar")->setText(QStringLiteral("W003"));
    QTest::mouseClick(button(&window, "btnVarFromModel"), Qt::LeftButton);
    QCOMPARE(edit(&window, "mskVar")->text(), QStringLiteral("W003"));
    QCOMPARE(env.prompter.texts(), messages);
}

// A variation typed wrong by 5 degrees is listed with the stored and the model's value; Edit
// opens the waypoint, and what the pilot saves there leaves the list when the check runs again.
void tst_VariationWindows::listCheckShowsWhatIsOff()
{
    TestEnvironment env;
    // Stored 5 against the model's 10.48 is 5.48 degrees off, over the limit of 2, so this one is
    // listed.
    addWaypoint(env.db(), "EFIN", "EFHK", 6019.03, 2457.8, 5);
    // Close enough to the model to stay off the list, yet it is counted in the "of 2" of the
    // summary.
    addWaypoint(env.db(), "EFIN", "EFTP", 6124.9, 2336.2, 10);
    frmWPmenu list(env.context());
    list.setCheckDate(ModelDate);
    list.show();

    // A failing QCOMPARE returns only from the lambda it stands in. This flag is set after the
    // nested window closes, so the test body can see that the handler got that far.
    auto edited = std::make_shared<bool>(false);
    auto seen = onModal("frmVarCheck", [edited](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Variation Check"));
        QCOMPARE(child<QLabel>(d, "lblHeader")->text(),
                 QStringLiteral("FIR   Ident            Stored   Model"));
        auto* lines = child<QListWidget>(d, "lstVarCheck");
        QCOMPARE(lines->count(), 1);
        QCOMPARE(lines->item(0)->text(), QStringLiteral("EFIN  EFHK                  5   10.48"));
        QCOMPARE(child<QLabel>(d, "lblSummary")->text(),
                 QStringLiteral("1 of 2 waypoints differ from the magnetic model WMM-2025 on "
                                "2026-06-01 by 2 degrees or more."));
        QVERIFY(!button(d, "btnEdit")->isEnabled());
        lines->setCurrentRow(0);
        QVERIFY(button(d, "btnEdit")->isEnabled());
        const auto editor = onModal("frmWPdata", [](QDialog* e) {
            QCOMPARE(edit(e, "mskVar")->text(), QStringLiteral("E005"));
            QTest::mouseClick(button(e, "btnVarFromModel"), Qt::LeftButton);
            QCOMPARE(edit(e, "mskVar")->text(), QStringLiteral("E010"));
            QTest::mouseClick(button(e, "btnOK"), Qt::LeftButton);
        });
        // The editor opens from inside the check window's handler, so its own handler has to be
        // registered before this click.
        QTest::mouseClick(button(d, "btnEdit"), Qt::LeftButton);
        *edited = *editor;
        // The saved 10 is now 0.48 from the model, under the limit, so the line goes while the
        // total stays 2.
        QCOMPARE(lines->count(), 0);
        QCOMPARE(child<QLabel>(d, "lblSummary")->text(),
                 QStringLiteral("0 of 2 waypoints differ from the magnetic model WMM-2025 on "
                                "2026-06-01 by 2 degrees or more."));
    });
    QTest::mouseClick(button(&list, "btnCheckVar"), Qt::LeftButton);
    QVERIFY(*seen);
    QVERIFY(*edited);
    QCOMPARE(storedVar(env.db(), "EFHK").toInt(), 10);
    QVERIFY(env.prompter.shown.isEmpty());
}

void tst_VariationWindows::listCheckWhenAllAgree()
{
    TestEnvironment env;
    addWaypoint(env.db(), "EFIN", "EFHK", 6019.03, 2457.8, 10);
    // 9000 is N90 00.00. The pole is left out of the "0 of 1" and counted in the message's second
    // line instead.
    addWaypoint(env.db(), "NPOL", "POLE", 9000, 0, 0);
    frmWPmenu list(env.context());
    list.setCheckDate(ModelDate);
    list.show();
    // With nothing to list the result comes through the prompter as a message, so no handler for
    // frmVarCheck is needed.
    QTest::mouseClick(button(&list, "btnCheckVar"), Qt::LeftButton);
    QCOMPARE(env.prompter.shown.size(), 1);
    QCOMPARE(env.prompter.shown[0].text,
             QStringLiteral("0 of 1 waypoints differ from the magnetic model WMM-2025 on "
                            "2026-06-01 by 2 degrees or more.\n"
                            "1 waypoints not checked: no variation stored, or at a geographic "
                            "pole or beyond 90 degrees."));
    QCOMPARE(env.prompter.shown[0].icon, MessageIcon::Information);
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Variation Check"));
}

QTEST_MAIN(tst_VariationWindows)
#include "tst_variationwindows.moc"
