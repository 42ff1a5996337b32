// SPDX-License-Identifier: GPL-3.0-or-later
// The waypoint list and edit windows driven as the pilot drives them, and the new-waypoint
// command as other windows call it.
#include "app/ui/frmmain.h"
#include "refdata/ui/frmwpdata.h"
#include "refdata/ui/frmwpmenu.h"
#include "refdata/ui/newwaypoint.h"
#include "refdata/waypointlist.h"
#include "support/modalwindow.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

QLineEdit* edit(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}
QPushButton* button(QWidget* w, const char* name)
{
    return child<QPushButton>(w, name);
}

// Reads the model and not the view, so rows scrolled out of sight are included.
QStringList listedLines(frmWPmenu& list)
{
    QStringList lines;
    const QAbstractItemModel* model = child<QListView>(&list, "lstWaypoints")->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        lines << model->index(r, 0).data().toString();
    }
    return lines;
}

// Clicks the line as the pilot would.
void clickLine(frmWPmenu& list, const QString& line, bool twice = false)
{
    QListView* view = child<QListView>(&list, "lstWaypoints");
    const int row = int(listedLines(list).indexOf(line));
    // A failure here returns from this helper only. The test is marked as failed, but its body
    // goes on after the call.
    QVERIFY2(row >= 0, qPrintable(line));
    const QModelIndex index = view->model()->index(row, 0);
    // visualRect is in viewport coordinates, so a row below the visible part has to be scrolled in
    // first or the click would land outside the view.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    if (twice) {
        // Sent to the viewport, as an item view receives its mouse events there and not on the
        // frame around it.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
}

// Returned untrimmed on purpose. "11 Items" is a list as first filled and " 11 Items" one listed
// again, and the tests use the blank to tell the two apart.
QString count(frmWPmenu& list)
{
    return child<QLabel>(&list, "lblCount")->text();
}

// Takes both halves of the key, as several tests store one identifier in two FIRs. The row must
// exist, because first() is called without a check.
QString storedText(NavDatabase& db, const QString& fir, const QString& ident, const char* column)
{
    return db
        .query(QStringLiteral("SELECT * FROM wpdata WHERE wp_fir=? AND icao_name=?"), {fir, ident})
        .first()
        .text(QString::fromLatin1(column));
}

int rowCount(NavDatabase& db)
{
    return db.query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0).toInt();
}

// Builds the expected line with the same function the list uses, so these tests are about which
// lines appear. Their exact layout is pinned down in tst_waypointsave.
QString line(const char* fir, const char* ident, const char* name)
{
    return waypointListLine(QString::fromLatin1(fir), QString::fromLatin1(ident),
                            QString::fromLatin1(name));
}

} // namespace

class tst_WaypointWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openFromTheMainWindow();
    void filters_data();
    void filters();
    void newFromTheList_data();
    void newFromTheList();
    void duplicateKeepsTheWindowOpen();
    void editWithTheKeyLocked();
    void applyThenCancel();
    void refusedSavesKeepWhatWasTyped();
    void deleteWithOkAndCancel();
    void identifierWithABlank();
    void newWaypointCommandFromAnotherWindow();
    void typingAndFocus();
    void findNarrowsWithTheFilters();
    void listShowsWhatARebuildWould();
    void tableReadAgainOnlyWhenChanged();
};

void tst_WaypointWindows::openFromTheMainWindow()
{
    // The delivered content holds 11 waypoints: five aerodromes, two navigation aids and four
    // reporting points. The counts below rest on these numbers.
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmMain main(env.context());
    main.show();
    QPushButton* open = main.button("btnWPdata");
    QVERIFY(open->isEnabled());

    // Registered before the click, because the test looks at *seen straight after it. If the
    // window never opened, the checks inside would not run and only *seen would tell.
    auto seen = onModal("frmWPmenu", [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Select Waypoint"));
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(child<QLabel>(d, "lblCount")->text(), QStringLiteral("11 Items"));
        QCOMPARE(child<QLabel>(d, "lblHeader")->text(),
                 QStringLiteral("FIR   Ident            Name"));
        // The columns line up under the header: measured, since a font's pitch flag can say
        // either thing of a font whose characters differ in width.
        const QFontMetricsF header(child<QLabel>(d, "lblHeader")->font());
        // The header is a label and the lines are in a list view, each with its own font. Two
        // widths are compared: up to the identifier, after 6 characters, and up to the name, after
        // 23.
        const QFontMetricsF lines(child<QListView>(d, "lstWaypoints")->font());
        const QString name = QStringLiteral("FIR   Ident            ");
        for (const QString& l : {line("EFES", "EFHK", "Helsinki-Vantaa (sample)"),
                                 line("EFES", "HEL", "Helsinki VOR/DME (sample)"),
                                 line("EFES", "A LONG IDENT 15", "x")}) {
            // "A LONG IDENT 15" fills all 15 places of its column, so the widths have to agree for
            // wide letters as well as for padding blanks.
            QCOMPARE(lines.horizontalAdvance(l.left(6)), header.horizontalAdvance(name.left(6)));
            QCOMPARE(lines.horizontalAdvance(l.left(name.size())), header.horizontalAdvance(name));
        }
        QVERIFY(child<QRadioButton>(d, "optAll")->isChecked());
        QVERIFY(button(d, "btnNew")->isEnabled());
        QVERIFY(!button(d, "btnEdit")->isEnabled());
        QVERIFY(!button(d, "btnDelete")->isEnabled());
        // Edit is the default although it is still disabled, so Enter opens the waypoint as soon
        // as a line is selected.
        QVERIFY(button(d, "btnEdit")->isDefault());
        QCOMPARE(button(d, "btnCancel")->text(), QStringLiteral("Cancel"));
        // Esc is Cancel.
        QTest::keyClick(d, Qt::Key_Escape);
        // Checked inside the handler, as the window may be gone once the click that opened it has
        // returned.
        QVERIFY(!d->isVisible());
    });
    open->click();
    QVERIFY(*seen);
    QVERIFY(env.prompter.shown.isEmpty());
}

void tst_WaypointWindows::filters_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("lines");
    // Each delivered waypoint is in exactly one of the three rows, 5 + 2 + 4 = 11, so the
    // remainder after deleting one type can be worked out from the row's size.
    QTest::newRow("AD's") << "optAD"
                          << QStringList{line("EFES", "EFHK", "Helsinki-Vantaa (sample)"),
                                         line("EFES", "EFJY", "Jyvaskyla (sample)"),
                                         line("EFES", "EFMA", "Mariehamn (sample)"),
                                         line("EFES", "EFTP", "Tampere-Pirkkala (sample)"),
                                         line("EFES", "EFTU", "Turku (sample)")};
    QTest::newRow("Nav's") << "optNav"
                           << QStringList{line("EFES", "HEL", "Helsinki VOR/DME (sample)"),
                                          line("EFES", "TPR", "Tampere VOR/DME (sample)")};
    QTest::newRow("Rep's") << "optRep"
                           << QStringList{line("EFES", "FOR", "Forssa (sample)"),
                                          line("EFES", "HYV", "Hyvinkaa (sample)"),
                                          line("EFES", "LAH", "Lahti (sample)"),
                                          line("EFES", "SAL", "Salo (sample)")};
}

void tst_WaypointWindows::filters()
{
    QFETCH(QString, option);
    QFETCH(QStringList, lines);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmWPmenu list(env.context());
    list.show();
    // The clicks on lines need real geometry, which the view has only once the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(listedLines(list).size(), 11);

    // A selected line is dropped by the re-listing, and Edit and Delete go with it.
    clickLine(list, line("EFES", "EFHK", "Helsinki-Vantaa (sample)"));
    QVERIFY(button(&list, "btnEdit")->isEnabled());
    QVERIFY(button(&list, "btnDelete")->isEnabled());
    QTest::mouseClick(child<QRadioButton>(&list, option.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(listedLines(list), lines);
    // The leading blank shows that the list was filled again by the filter: " 5 Items" for the
    // aerodromes.
    QCOMPARE(count(list), QStringLiteral(" %1 Items").arg(lines.size()));
    QVERIFY(!button(&list, "btnEdit")->isEnabled());
    QVERIFY(!button(&list, "btnDelete")->isEnabled());

    // Deleting every waypoint of the filter empties the list: count 0, nothing to edit.
    for (const QString& l : lines) {
        // Each delete lists the table again and drops the selection, so the next line has to be
        // clicked before Delete is enabled. The prompter confirms each question without an answer
        // being set.
        clickLine(list, l);
        button(&list, "btnDelete")->click();
    }
    QVERIFY(listedLines(list).isEmpty());
    QCOMPARE(count(list), QStringLiteral(" 0 Items"));
    QVERIFY(!button(&list, "btnEdit")->isEnabled());
    QVERIFY(!button(&list, "btnDelete")->isEnabled());
    // Counted in the table itself, as an empty list could also come from the filter. For the
    // aerodromes 11 - 5 leaves 6.
    QCOMPARE(rowCount(env.db()), 11 - int(lines.size()));

    QTest::mouseClick(child<QRadioButton>(&list, "optAll"), Qt::LeftButton);
    QCOMPARE(count(list), QStringLiteral(" %1 Items").arg(11 - lines.size()));
}

void tst_WaypointWindows::newFromTheList_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("type");
    QTest::newRow("All") << "optAll"
                         << "Rep";
    QTest::newRow("AD's") << "optAD"
                          << "AD";
    QTest::newRow("Nav's") << "optNav"
                           << "Nav";
    QTest::newRow("Rep's") << "optRep"
                           << "Rep";
}

void tst_WaypointWindows::newFromTheList()
{
    QFETCH(QString, option);
    QFETCH(QString, type);
    TestEnvironment env;
    // Set before the window opens, since the new waypoint's FIR and taxi time come from the
    // preferences.
    env.preferences.defFIR = QStringLiteral("ESAA");
    env.preferences.defTaxi = QStringLiteral("8");
    frmWPmenu list(env.context());
    list.show();
    // The first filling shows the count without a leading blank.
    QCOMPARE(count(list), QStringLiteral("0 Items"));
    QTest::mouseClick(child<QRadioButton>(&list, option.toLatin1().constData()), Qt::LeftButton);

    auto seen = onModal("frmWPdata", [&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Enter Data for New Waypoint"));
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(button(d, "btnOK")->text(), QStringLiteral("&OK"));
        // Apply is disabled for a new waypoint, while the key fields are open. For a stored
        // waypoint it is the other way round, as editWithTheKeyLocked shows.
        QVERIFY(!button(d, "btnApply")->isEnabled());
        QVERIFY(edit(d, "txtFIR")->isEnabled());
        QVERIFY(edit(d, "txtICAOname")->isEnabled());
        QCOMPARE(child<QComboBox>(d, "cmbWPType")->currentText(), type);
        QCOMPARE(edit(d, "txtFIR")->text(), QStringLiteral("ESAA"));
        QCOMPARE(edit(d, "txtTaxiOut")->text(), QStringLiteral("8"));
        QCOMPARE(edit(d, "mskLat")->text(), QStringLiteral("N00 00.00"));
        QCOMPARE(edit(d, "mskLon")->text(), QStringLiteral("E000 00.00"));
        QCOMPARE(edit(d, "mskVar")->text(), QStringLiteral("E000"));
        QCOMPARE(edit(d, "txtWPName")->text(), QStringLiteral("N/A"));
        QCOMPARE(child<QPlainTextEdit>(d, "txtOther")->toPlainText(), QStringLiteral("N/A"));

        // Only these fields are changed. The type and the FIR are left as preset, so the stored
        // row shows that the presets are saved and not just displayed.
        edit(d, "txtICAOname")->setText(QStringLiteral("NEWPT"));
        edit(d, "txtWPName")->setText(QStringLiteral("New point"));
        edit(d, "mskLat")->setText(QStringLiteral("N60 25.25"));
        edit(d, "mskLon")->setText(QStringLiteral("E025 10.10"));
        edit(d, "mskVar")->setText(QStringLiteral("W007"));
        button(d, "btnOK")->click();
        QVERIFY(!d->isVisible());
    });
    // Returns after the edit window has closed, so the handler's result and the stored row can be
    // read at once.
    button(&list, "btnNew")->click();
    QVERIFY(*seen);
    QVERIFY(env.prompter.shown.isEmpty());

    const Row row = env.db().query(QStringLiteral("SELECT * FROM wpdata")).first();
    QCOMPARE(row.text("Type"), type);
    QCOMPARE(row.text("wp_fir"), QStringLiteral("ESAA"));
    QCOMPARE(row.value("taxi_out").toDouble(), 8.0);
    // Single precision, as in the save tests: E025 10.10 becomes 2510.1f, which is not quite the
    // double 2510.1.
    QCOMPARE(row.value("latitude").toDouble(), double(6025.25f));
    QCOMPARE(row.value("longitude").toDouble(), double(2510.1f));
    // W007 is stored as -7.
    QCOMPARE(row.value("Var").toDouble(), -7.0);
    // The list is re-listed with its filter when the window closes.
    QCOMPARE(listedLines(list), QStringList{line("ESAA", "NEWPT", "New point")});
    QCOMPARE(count(list), QStringLiteral(" 1 Items"));
}

void tst_WaypointWindows::duplicateKeepsTheWindowOpen()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    auto seen = onModal("frmWPdata", [&](QDialog* d) {
        // Only the identifier is typed. The clash with the delivered EFHK depends on the preset
        // FIR being EFES.
        edit(d, "txtICAOname")->setText(QStringLiteral("EFHK"));
        edit(d, "txtWPName")->setText(QStringLiteral("Typed name"));
        button(d, "btnOK")->click();
        // A refused save must leave the window open with its texts, so the pilot can correct one
        // field and press OK again.
        QVERIFY(d->isVisible());
        QCOMPARE(env.prompter.texts(),
                 QStringList{"You tried to add a waypoint that already exists. Please check the "
                             "values and try again"});
        QCOMPARE(env.prompter.shown.first().title, QStringLiteral("Waypoint already exists"));
        QCOMPARE(edit(d, "txtWPName")->text(), QStringLiteral("Typed name"));
        QCOMPARE(edit(d, "txtICAOname")->text(), QStringLiteral("EFHK"));

        // The same identifier in another FIR is another waypoint.
        edit(d, "txtFIR")->setText(QStringLiteral("ESAA"));
        button(d, "btnOK")->click();
        QVERIFY(!d->isVisible());
    });
    // Runs without a parent window. The command returns when the edit window closes, here after
    // the second OK.
    runNewWaypointCommand(env.context(), nullptr);
    QVERIFY(*seen);
    QCOMPARE(env.prompter.shown.size(), 1);
    QCOMPARE(storedText(env.db(), "ESAA", "EFHK", "wp_name"), QStringLiteral("Typed name"));
    // The delivered row keeps its name, so the second save added a row for ESAA and did not touch
    // the one in EFES.
    QCOMPARE(storedText(env.db(), "EFES", "EFHK", "wp_name"),
             QStringLiteral("Helsinki-Vantaa (sample)"));
}

void tst_WaypointWindows::editWithTheKeyLocked()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmWPmenu list(env.context());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    clickLine(list, line("EFES", "HEL", "Helsinki VOR/DME (sample)"));

    auto seen = onModal("frmWPdata", [&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Modify Data for HEL in EFES FIR"));
        QCOMPARE(button(d, "btnOK")->text(), QStringLiteral("&Modify"));
        QVERIFY(button(d, "btnApply")->isEnabled());
        // FIR and identifier are the key by which the save finds its row. If they could be changed
        // here, the modify would look for another row.
        QVERIFY(!edit(d, "txtFIR")->isEnabled());
        QVERIFY(!edit(d, "txtICAOname")->isEnabled());
        QCOMPARE(edit(d, "txtFIR")->text(), QStringLiteral("EFES"));
        QCOMPARE(edit(d, "txtICAOname")->text(), QStringLiteral("HEL"));
        QCOMPARE(child<QComboBox>(d, "cmbWPType")->currentText(), QStringLiteral("Nav"));
        QCOMPARE(edit(d, "mskLat")->text(), QStringLiteral("N60 18.50"));
        QCOMPARE(edit(d, "mskLon")->text(), QStringLiteral("E024 56.80"));
        QCOMPARE(edit(d, "mskVar")->text(), QStringLiteral("E010"));
        QCOMPARE(edit(d, "txtFreq")->text(), QStringLiteral("114.200"));

        edit(d, "txtFreq")->setText(QStringLiteral("114.250"));
        child<QComboBox>(d, "cmbWPType")->setCurrentText(QStringLiteral("Rep"));
        button(d, "btnOK")->click();
        QVERIFY(!d->isVisible());
    });
    // Double click on a line is Edit.
    clickLine(list, line("EFES", "HEL", "Helsinki VOR/DME (sample)"), true);
    QVERIFY(*seen);
    QVERIFY(env.prompter.shown.isEmpty());
    QCOMPARE(storedText(env.db(), "EFES", "HEL", "freq"), QStringLiteral("114.250"));
    QCOMPARE(storedText(env.db(), "EFES", "HEL", "Type"), QStringLiteral("Rep"));
    // Still 11, so Modify changed the row in place. An added row would make it 12.
    QCOMPARE(rowCount(env.db()), 11);
    // The leading blank shows the list was read again when the edit window closed.
    QCOMPARE(count(list), QStringLiteral(" 11 Items"));
}

void tst_WaypointWindows::applyThenCancel()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmWPmenu list(env.context());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    clickLine(list, line("EFES", "EFTU", "Turku (sample)"));

    auto seen = onModal("frmWPdata", [&](QDialog* d) {
        edit(d, "txtElev")->setText(QStringLiteral("165"));
        button(d, "btnApply")->click();
        QVERIFY(d->isVisible());
        // Read while the window is still open, so the value can only have come from Apply.
        QCOMPARE(storedText(env.db(), "EFES", "EFTU", "elevation"), QStringLiteral("165"));
        // Editing goes on; Cancel drops only what was not applied.
        edit(d, "txtElev")->setText(QStringLiteral("999"));
        edit(d, "txtMSA")->setText(QStringLiteral("3000"));
        button(d, "btnCancel")->click();
        QVERIFY(!d->isVisible());
    });
    button(&list, "btnEdit")->click();
    QVERIFY(*seen);
    // 165 from Apply and not the 999 typed afterwards. The MSA below keeps its delivered 2100
    // because it was typed after Apply as well.
    QCOMPARE(storedText(env.db(), "EFES", "EFTU", "elevation"), QStringLiteral("165"));
    QCOMPARE(storedText(env.db(), "EFES", "EFTU", "MSA"), QStringLiteral("2100"));
}

void tst_WaypointWindows::refusedSavesKeepWhatWasTyped()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    auto seen = onModal("frmWPdata", [&](QDialog* d) {
        edit(d, "txtICAOname")->setText(QStringLiteral("BAD"));
        // Clearing a masked field leaves its fixed characters and prompts, which the save refuses
        // as a latitude.
        edit(d, "mskLat")->clear();
        edit(d, "mskLon")->setText(QStringLiteral("E181 00.00"));
        edit(d, "mskVar")->setText(QStringLiteral("E181"));
        button(d, "btnOK")->click();
        QVERIFY(d->isVisible());
        QCOMPARE(env.prompter.texts(),
                 (QStringList{"Check Format for latitude", "Check format for Longitude",
                              "Check format for Variation"}));
        // The wrong value stays in the field to be corrected and is not reset.
        QCOMPARE(edit(d, "mskLon")->text(), QStringLiteral("E181 00.00"));

        // Coordinates put right, a name too long for its column.
        env.prompter.clear();
        edit(d, "mskLat")->setText(QStringLiteral("N60 00.00"));
        edit(d, "mskLon")->setText(QStringLiteral("E025 00.00"));
        edit(d, "mskVar")->setText(QStringLiteral("E008"));
        // The checks of the coordinates pass now, so this save gets as far as the engine, which
        // refuses the name of 51 characters. That refusal has a title of its own.
        edit(d, "txtWPName")->setText(QString(51, QLatin1Char('N')));
        button(d, "btnOK")->click();
        QVERIFY(d->isVisible());
        QCOMPARE(env.prompter.shown.size(), 1);
        QCOMPARE(env.prompter.shown.first().title, QStringLiteral("Error Entering Values"));
        QCOMPARE(edit(d, "txtWPName")->text(), QString(51, QLatin1Char('N')));

        // Letters in the elevation are stored as 0.
        env.prompter.clear();
        edit(d, "txtWPName")->setText(QStringLiteral("Fixed"));
        edit(d, "txtElev")->setText(QStringLiteral("abc"));
        button(d, "btnOK")->click();
        QVERIFY(!d->isVisible());
        QVERIFY(env.prompter.shown.isEmpty());
    });
    runNewWaypointCommand(env.context(), nullptr);
    QVERIFY(*seen);
    // 11 delivered plus this one. The two refused saves before it left no row behind.
    QCOMPARE(rowCount(env.db()), 12);
    QCOMPARE(storedText(env.db(), "EFES", "BAD", "elevation"), QStringLiteral("0"));
    QCOMPARE(storedText(env.db(), "EFES", "BAD", "wp_name"), QStringLiteral("Fixed"));
}

void tst_WaypointWindows::deleteWithOkAndCancel()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmWPmenu list(env.context());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QString salo = line("EFES", "SAL", "Salo (sample)");
    clickLine(list, salo);

    env.prompter.answer(Answer::Cancel);
    button(&list, "btnDelete")->click();
    QCOMPARE(rowCount(env.db()), 11);
    QVERIFY(listedLines(list).contains(salo));
    // After Cancel the line is still selected, and the count keeps its form without the leading
    // blank: the list was not read again.
    QVERIFY(button(&list, "btnDelete")->isEnabled()); // nothing happened
    QCOMPARE(count(list), QStringLiteral("11 Items"));

    env.prompter.answer(Answer::Ok);
    button(&list, "btnDelete")->click();
    QCOMPARE(rowCount(env.db()), 10);
    QVERIFY(!listedLines(list).contains(salo));
    QCOMPARE(count(list), QStringLiteral(" 10 Items"));
    // The deleted line took the selection with it, so a second press cannot hit the line that
    // moved into its place.
    QVERIFY(!button(&list, "btnDelete")->isEnabled());

    QCOMPARE(env.prompter.shown.size(), 2);
    for (const auto& m : env.prompter.shown) {
        QCOMPARE(m.text, QStringLiteral("Delete SAL in EFES FIR, Are you sure ?"));
        QCOMPARE(m.icon, MessageIcon::Question);
        QCOMPARE(m.buttons, MessageButtons::OkCancel);
        QCOMPARE(m.title, QStringLiteral("Corvane"));
    }
}

void tst_WaypointWindows::identifierWithABlank()
{
    // "AB" and "AB C": the first word of the line alone would name the wrong row.
    TestEnvironment env;
    Record other = waypointRecord("EFES", "AB");
    env.db().insert(QStringLiteral("wpdata"), other);
    env.db().insert(QStringLiteral("wpdata"), waypointRecord("EFES", "AB C"));
    frmWPmenu list(env.context());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QString blankLine = line("EFES", "AB C", "AB C name");
    clickLine(list, blankLine);

    auto seen = onModal("frmWPdata", [&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Modify Data for AB C in EFES FIR"));
        QCOMPARE(edit(d, "txtWPName")->text(), QStringLiteral("AB C name"));
        edit(d, "txtWPName")->setText(QStringLiteral("Changed"));
        button(d, "btnOK")->click();
    });
    // The row is found through the key behind the line. The line's text alone could not say
    // whether "AB C" is the identifier or the start of something else.
    button(&list, "btnEdit")->click();
    QVERIFY(*seen);
    QCOMPARE(storedText(env.db(), "EFES", "AB C", "wp_name"), QStringLiteral("Changed"));
    QCOMPARE(storedText(env.db(), "EFES", "AB", "wp_name"), QStringLiteral("AB name"));

    // The line contains the name, which has just changed, so it must be looked up under its new
    // text.
    clickLine(list, line("EFES", "AB C", "Changed"));
    button(&list, "btnDelete")->click();
    QCOMPARE(env.prompter.texts(), QStringList{"Delete AB C in EFES FIR, Are you sure ?"});
    QCOMPARE(listedLines(list), QStringList{line("EFES", "AB", "AB name")});
}

void tst_WaypointWindows::newWaypointCommandFromAnotherWindow()
{
    TestEnvironment env;
    env.preferences.defFIR = QStringLiteral("EFIN");
    env.preferences.defTaxi = QStringLiteral("6");
    // Any plain widget will do as the parent. The command is not tied to the waypoint list.
    QWidget caller; // as the route grid would call it
    caller.show();
    auto seen = onModal("frmWPdata", [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Enter Data for New Waypoint"));
        // No list filter is involved here, and the type is Rep, the same as for a list that shows
        // everything.
        QCOMPARE(child<QComboBox>(d, "cmbWPType")->currentText(), QStringLiteral("Rep"));
        QCOMPARE(edit(d, "txtFIR")->text(), QStringLiteral("EFIN"));
        QCOMPARE(edit(d, "txtTaxiOut")->text(), QStringLiteral("6"));
        edit(d, "txtICAOname")->setText(QStringLiteral("ROSVI"));
        button(d, "btnOK")->click();
    });
    runNewWaypointCommand(env.context(), &caller);
    QVERIFY(*seen);
    // The caller sees the point by reading wpdata again, as the route recalculation does.
    const RowSet found =
        env.db().query(QStringLiteral("SELECT * FROM wpdata WHERE icao_name=?"), {"ROSVI"});
    // One row exactly. The table was empty at the start, so it can only come from the OK in the
    // handler.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().text("wp_fir"), QStringLiteral("EFIN"));
    QCOMPARE(found.first().text("Type"), QStringLiteral("Rep"));
    QCOMPARE(found.first().value("taxi_out").toDouble(), 6.0);

    // Closed without saving: nothing stored, the call still returns.
    seen = onModal("frmWPdata", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    runNewWaypointCommand(env.context(), &caller);
    QVERIFY(*seen);
    // Still the single ROSVI row, as the window left with Esc stored nothing.
    QCOMPARE(rowCount(env.db()), 1);
}

void tst_WaypointWindows::typingAndFocus()
{
    TestEnvironment env;
    frmWPdata d(env.context());
    d.setNewWaypoint(newWaypointFields(env.preferences, WaypointFilter::All));
    d.show();
    // Focus changes take effect only in an active window. Without the wait the selection checks
    // below could fail on a slow desktop.
    QVERIFY(QTest::qWaitForWindowActive(&d));

    struct Typed {
        const char* field;
        QString typed;
        QString shown;
    };
    // Code fields turn letters into capitals while the name and the elevation keep them as typed.
    // In the masked fields a sign becomes a letter: "-60" shows as S60 and "+7" as E7, with
    // prompts for the digits still to come.
    const QList<Typed> cases{
        {"txtFIR", "efes", "EFES"},    {"txtICAOname", "efhk", "EFHK"},
        {"txtNavIdent", "hel", "HEL"}, {"txtFreq", "114.2 x", "114.2 X"},
        {"txtMSA", "n/a", "N/A"},      {"txtWPName", "Malmi", "Malmi"},
        {"txtElev", "57ft", "57ft"},   {"mskLat", "-60", "S60 __.__"},
        {"mskVar", "+7", "E7__"},
    };
    for (const Typed& c : cases) {
        QLineEdit* field = edit(&d, c.field);
        field->setFocus();
        // Entering a field selects its text, so typing replaces it.
        QTRY_COMPARE(field->selectedText(), field->displayText());
        // The keys replace the selected text. If nothing were selected they would be added to the
        // default, and N/A would become part of the result.
        QTest::keyClicks(field, c.typed);
        // displayText includes the mask's prompts, which is why S60 is followed by "__.__".
        QCOMPARE(field->displayText(), c.shown);
    }
    QPlainTextEdit* other = child<QPlainTextEdit>(&d, "txtOther");
    other->setFocus();
    QTRY_COMPARE(other->textCursor().selectedText(), QStringLiteral("N/A"));
}

// The find box narrows the listed lines to identifiers or names holding its text in any letter
// case, and works together with the type filter and the count.
void tst_WaypointWindows::findNarrowsWithTheFilters()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmWPmenu list(env.context());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QLineEdit* find = edit(&list, "txtFind");
    // Asked of the window and not of the application, so the answer does not depend on which
    // window is active.
    QCOMPARE(list.focusWidget(), find); // typing finds at once

    QTest::keyClicks(find, QStringLiteral("hel"));
    // EFHK by its name, HEL by its identifier and name; nothing else holds "hel".
    const QStringList helsinki{line("EFES", "EFHK", "Helsinki-Vantaa (sample)"),
                               line("EFES", "HEL", "Helsinki VOR/DME (sample)")};
    QCOMPARE(listedLines(list), helsinki);
    QCOMPARE(count(list), QStringLiteral(" 2 Items"));
    // Down goes on to the first line found, ready for Enter (Edit).
    QTest::keyClick(find, Qt::Key_Down);
    // Edit is enabled only with a line selected, so this shows that Down chose a line and did not
    // merely move the focus.
    QVERIFY(button(&list, "btnEdit")->isEnabled());
    QCOMPARE(list.focusWidget(), child<QListView>(&list, "lstWaypoints"));
    find->setFocus();

    QTest::mouseClick(child<QRadioButton>(&list, "optNav"), Qt::LeftButton);
    // Both conditions apply at once. EFHK holds "hel" in its name but is no Nav, and TPR is a Nav
    // but does not hold "hel".
    QCOMPARE(listedLines(list), QStringList{helsinki[1]});
    QCOMPARE(count(list), QStringLiteral(" 1 Items"));

    // A selected line goes with a new find text, as with a filter click.
    clickLine(list, helsinki[1]);
    QVERIFY(button(&list, "btnEdit")->isEnabled());
    // Added to the text already there, so the box now holds "helx", which matches nothing.
    QTest::keyClicks(find, QStringLiteral("x"));
    QVERIFY(listedLines(list).isEmpty());
    QCOMPARE(count(list), QStringLiteral(" 0 Items"));
    QVERIFY(!button(&list, "btnEdit")->isEnabled());

    find->clear();
    // The type filter is still Nav, so clearing the text brings back two lines, HEL and TPR, and
    // not all 11.
    QCOMPARE(listedLines(list).size(), 2);
    QTest::mouseClick(child<QRadioButton>(&list, "optAll"), Qt::LeftButton);
    QCOMPARE(count(list), QStringLiteral(" 11 Items"));

    // The line picked from a narrowed list is the one edited.
    QTest::keyClicks(find, QStringLiteral("TPR"));
    QCOMPARE(listedLines(list), QStringList{line("EFES", "TPR", "Tampere VOR/DME (sample)")});
    clickLine(list, line("EFES", "TPR", "Tampere VOR/DME (sample)"));
    auto seen = onModal("frmWPdata", [](QDialog* d) {
        QCOMPARE(edit(d, "txtICAOname")->text(), QStringLiteral("TPR"));
    });
    // Row 0 of the narrowed list is another waypoint than row 0 of the full one. The window must
    // open for the line shown, not for its position in the table.
    clickLine(list, line("EFES", "TPR", "Tampere VOR/DME (sample)"), true);
    QVERIFY(*seen);
}

// The list reads its lines as they are shown: for every filter and find text it shows exactly the
// lines of a whole-table rebuild narrowed by the find box, letter case ignored as Qt ignores it.
void tst_WaypointWindows::listShowsWhatARebuildWould()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    // More lines than one page holds, and names beyond ASCII.
    for (int i = 0; i < 300; ++i) {
        // Adds 300 rows to the 11 delivered: FIRs EA to EG in turn, identifiers W0 to W299, every
        // third one an AD and the rest Rep. Neighbouring rows of the table are therefore far apart
        // in the sorted list.
        env.db().insert(QStringLiteral("wpdata"),
                        waypointRecord(QStringLiteral("E%1").arg(QChar(u'A' + i % 7)),
                                       QStringLiteral("W%1").arg(i),
                                       QString::fromLatin1(i % 3 ? "Rep" : "AD")));
    }
    env.db().execute(QStringLiteral("UPDATE wpdata SET wp_name=? WHERE icao_name='W7'"),
                     {QStringLiteral("ÄHTÄRI Åland")});
    // U+212A is the Kelvin sign, which case folding turns into an ordinary k. The find text "k
    // field" has to match it, and a comparison limited to ASCII letters would not.
    env.db().execute(QStringLiteral("UPDATE wpdata SET wp_name=? WHERE icao_name='W8'"),
                     {QStringLiteral("Kelvin \u212A field")});
    frmWPmenu list(env.context());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    for (const char* option : {"optAll", "optAD", "optNav", "optRep"}) {
        QTest::mouseClick(child<QRadioButton>(&list, option), Qt::LeftButton);
        // "w1" matches W1, W10 to W19 and W100 to W199. "äht" and "ÅLAND" need letter case ignored
        // beyond ASCII, the empty text keeps all lines and "nothing" keeps none.
        for (const QString& find :
             {QString(), QStringLiteral("w1"), QStringLiteral("äht"), QStringLiteral("ÅLAND"),
              QStringLiteral("k field"), QStringLiteral("sample"), QStringLiteral("nothing")}) {
            edit(&list, "txtFind")->setText(find);
            QStringList rebuilt;
            // The reference is computed the plain way: read the whole table for the filter, then
            // test each entry. Order counts too, since the two lists of lines are compared in
            // sequence.
            for (const WaypointListEntry& e : listWaypoints(env.db(), list.filter())) {
                if (matchesFind(e, find)) {
                    rebuilt << e.line;
                }
            }
            QCOMPARE(listedLines(list), rebuilt);
            // Trimmed because the leading blank depends on whether the list was filled before,
            // which is not the point here.
            QCOMPARE(count(list).trimmed(), QStringLiteral("%1 Items").arg(rebuilt.size()));
        }
    }
    // The loops end with the Rep filter and the text "nothing", so the list is empty before the
    // next step.
    QCOMPARE(listedLines(list).size(), 0);
    // The longest line is whole, reached by the horizontal scroll bar.
    env.db().execute(QStringLiteral("UPDATE wpdata SET wp_name=? WHERE icao_name='W9'"),
                     {QString(50, QLatin1Char('W'))});
    // The name was changed directly in the table. Clicking the filter lists it again with the new
    // name.
    QTest::mouseClick(child<QRadioButton>(&list, "optAll"), Qt::LeftButton);
    edit(&list, "txtFind")->setText(QString(50, QLatin1Char('W')));
    QListView* view = child<QListView>(&list, "lstWaypoints");
    QCOMPARE(view->model()->rowCount(), 1);
    const QModelIndex longest = view->model()->index(0, 0);
    // The row must be at least as wide as its text. Otherwise the view would cut the end off and
    // offer nothing to scroll to.
    QVERIFY(view->visualRect(longest).width() >=
            view->fontMetrics().horizontalAdvance(longest.data().toString()));
    // The last line of a long list is the one picked.
    edit(&list, "txtFind")->clear();
    QTest::mouseClick(child<QRadioButton>(&list, "optAll"), Qt::LeftButton);
    // Picks a row far outside the first page, so the key has to be right for a line reached only
    // by scrolling.
    const QString last = listedLines(list).constLast();
    clickLine(list, last);
    auto seen = onModal("frmWPdata", [&](QDialog* d) {
        // The blanks on both sides matter: without them the identifier W9 would also be found in a
        // line for W97.
        QVERIFY(
            last.contains(QLatin1String("  ") + edit(d, "txtICAOname")->text() + QLatin1Char(' ')));
    });
    clickLine(list, last, true);
    QVERIFY(*seen);
}

// A list opened again, or re-listed by a filter, reuses the table's order while the table is
// unchanged; any write to it, here or by another program, makes the next list read it again.
void tst_WaypointWindows::tableReadAgainOnlyWhenChanged()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    // Gives the caller ownership, so a list lives as long as the returned pointer does.
    const auto open = [&] {
        auto list = std::make_unique<frmWPmenu>(env.context());
        list->show();
        return list;
    };
    // The result is not kept, so this window is destroyed at once. It makes sure the order has
    // been read before the counter is noted below.
    open();
    // The counter belongs to the class and not to one window, and earlier tests may have raised
    // it. Only the differences from this value are checked.
    const int reads = frmWPmenu::orderReads();
    {
        auto list = open();
        // Two filter clicks on top of a new window, and by the check below none of them may read
        // the order again.
        QTest::mouseClick(child<QRadioButton>(list.get(), "optAD"), Qt::LeftButton);
        QTest::mouseClick(child<QRadioButton>(list.get(), "optAll"), Qt::LeftButton);
        QCOMPARE(count(*list), QStringLiteral(" 11 Items"));
    }
    // Another table's write leaves the list as it is.
    env.db().execute(QStringLiteral("UPDATE acdata SET comment='x'"));
    // A write to acdata must not count as a change of wpdata, so this window too has to reuse the
    // order.
    open();
    QCOMPARE(frmWPmenu::orderReads(), reads);

    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("AAAA"), QStringLiteral("FIRST")));
    {
        auto list = open();
        // One read more after a write through the same connection.
        QCOMPARE(frmWPmenu::orderReads(), reads + 1);
        // AAAA sorts before every EFES row. A list that kept its old order would have 11 lines and
        // start with another one.
        QCOMPARE(listedLines(*list).constFirst(), line("AAAA", "FIRST", "FIRST name"));
        QCOMPARE(count(*list), QStringLiteral("12 Items"));
    }
    {
        // A second connection to the same database file stands in for another program. Its block
        // closes it before the next list opens.
        auto other = NavDatabase::open(env.databasePath(), TestPassword);
        other->execute(QStringLiteral("DELETE FROM wpdata WHERE icao_name='FIRST'"));
    }
    auto list = open();
    // The second read since the noted value. A change made through another connection has to be
    // noticed as well, so counting one's own writes would not be enough.
    QCOMPARE(frmWPmenu::orderReads(), reads + 2);
    QCOMPARE(count(*list), QStringLiteral("11 Items"));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(tst_WaypointWindows)
#include "tst_waypointwindows.moc"
