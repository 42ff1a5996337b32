// SPDX-License-Identifier: GPL-3.0-or-later
// The departure, arrival and alternate dialogs driven as the pilot drives them, and the entry
// rules under them.
#include "route/newroute.h"
#include "route/preliminaries.h"
#include "route/ui/aerodromelist.h"
#include "route/ui/frmalt.h"
#include "route/ui/frmdep.h"
#include "support/databasedump.h"
#include "support/modalwindow.h"
#include "support/testenv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

// Finds a text box by object name, which is how the data rows can name the box to fill in, as
// "txtQNH" does.
QLineEdit* edit(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}

// Reads the entries in list order, so that comparing the result checks the sorting as well as the
// contents.
QStringList items(QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

// Builds a dialog from its class name, so that one test body can serve several data rows. Three
// names are compared and whatever is left gives frmSAlt, so a further dialog needs its own branch
// here before a data row can use it. The caller owns the dialog.
std::unique_ptr<QDialog> makeDialog(const QString& name, AppContext& ctx)
{
    std::unique_ptr<QDialog> d;
    if (name == QLatin1String("frmDep")) {
        d = std::make_unique<frmDep>(ctx);
    } else if (name == QLatin1String("frmArr")) {
        d = std::make_unique<frmArr>(ctx);
    } else if (name == QLatin1String("frmAlt")) {
        d = std::make_unique<frmAlt>(ctx);
    } else {
        d = std::make_unique<frmSAlt>(ctx);
    }
    // show() returns at once, where exec() would block in its own event loop; the test can
    // therefore work the controls and then read isVisible() and result() step by step.
    d->show();
    return d;
}

// The lists carry different object names, told apart by the dialog's own objectName(): cmbDepAD,
// cmbArrAD, and cmbAlt for both alternate dialogs.
QComboBox* listOf(QDialog* d)
{
    const char* name = d->objectName() == QLatin1String("frmDep")   ? "cmbDepAD"
                       : d->objectName() == QLatin1String("frmArr") ? "cmbArrAD"
                                                                    : "cmbAlt";
    return child<QComboBox>(d, name);
}

// Chooses an entry by its full text, since findText() by default matches exactly and with letter
// case. setCurrentIndex() sends currentIndexChanged but not activated, so nothing tied to
// activated runs here. When the entry is missing, QVERIFY2 marks the test as failed and returns
// from this helper only.
void pick(QDialog* d, const QString& entry)
{
    QComboBox* list = listOf(d);
    const int i = list->findText(entry);
    QVERIFY2(i >= 0, qPrintable(entry));
    list->setCurrentIndex(i);
}

void ok(QDialog* d)
{
    child<QPushButton>(d, "btnOK")->click();
}

// Queries afresh on each call and returns the row by value, so a Row kept from before an OK does
// not show what that OK wrote. The 'editor' row must exist, because the first row of the result is
// taken as it is.
Row editorRow(NavDatabase& db)
{
    return db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'")).first();
}

// Covers the whole route_info table, one string per row, not just the editor row. Equal dumps
// before and after therefore show that no value changed and that no row came or went.
QStringList editorDump(NavDatabase& db)
{
    return tableDump(db, QStringLiteral("route_info"));
}

// A new route, and aerodromes whose order by FIR then identifier differs from their order by
// identifier alone; one name longer than 10 characters, one with a blank, and a point that is
// not an aerodrome.
struct Fixture {
    // A test declares its Fixture before its dialogs, so the dialogs are destroyed first, while
    // the context they were built with still exists.
    TestEnvironment env;

    Fixture()
    {
        // Puts the editor row into the state of a new route. The tests build on its values: QNH
        // 1013, alternate level 50, the other alternate numbers 0, empty aerodromes, and "None" as
        // the second alternate.
        resetEditorRoute(env.db(), env.preferences);
        // Only the first element names std::tuple; the element type is deduced from it, and the
        // braced rows after it are converted to that type. The rows go in out of order, BBBB
        // before AAAA and ZZZZ before EFHK, so a list left in insertion order would not equal
        // Entries.
        for (const auto& [fir, ident, type] : {std::tuple{"BBBB", "AAAA1", "AD"},
                                               {"AAAA", "ZZZZ", "AD"},
                                               {"AAAA", "EFHK", "AD"},
                                               {"AAAA", "LONGNAME123X", "AD"},
                                               {"AAAA", "MY FIELD", "AD"},
                                               {"AAAA", "REP1", "Rep"}}) {
            env.db().insert(QStringLiteral("wpdata"),
                            waypointRecord(QString::fromLatin1(fir), QString::fromLatin1(ident),
                                           QString::fromLatin1(type)));
        }
    }
    NavDatabase& db() { return env.db(); }
    AppContext& ctx() { return env.context(); }
};

// The list expected from the fixture: by FIR, then identifier, so BBBB AAAA1 comes last although
// AAAA1 is the lowest identifier. REP1 is absent because its type is Rep. LONGNAME123X appears
// whole, since the cut to 10 characters applies to what is stored and not to what is listed.
const QStringList Entries{QStringLiteral("AAAA EFHK"), QStringLiteral("AAAA LONGNAME123X"),
                          QStringLiteral("AAAA MY FIELD"), QStringLiteral("AAAA ZZZZ"),
                          QStringLiteral("BBBB AAAA1")};

} // namespace

// Qt Test calls the private slots in the order declared here and runs a test once for each row of
// the _data slot that shares its name. Every test that opens a dialog builds its own Fixture, so
// none relies on rows an earlier one left in the database.
class tst_PreliminaryWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitAerodromeEntry_data();
    void splitAerodromeEntry();
    void captionsAndLists_data();
    void captionsAndLists();
    void routeEndStoredByOk_data();
    void routeEndStoredByOk();
    void routeEndShownFromTheRoute();
    void alternatesStoredByOk();
    void secondAlternateNone();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void okWithoutAerodromeRefused_data();
    void okWithoutAerodromeRefused();
    void badNumbersRefused_data();
    void badNumbersRefused();
    void insertCreatesAnAerodrome_data();
    void insertCreatesAnAerodrome();
    void typingFindsByIdentifier();
    void listsReadAgainOnlyWhenChanged();
};

void tst_PreliminaryWindows::splitAerodromeEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("fir");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "ABCD WXYZ"
                           << "ABCD"
                           << "WXYZ";
    // The split is at the first blank, so later ones belong to the name: MY FIELD has 8 characters
    // with its blank and passes whole.
    QTest::newRow("blank in the name") << "AAAA MY FIELD"
                                       << "AAAA"
                                       << "MY FIELD";
    QTest::newRow("exactly 10") << "AAAA ABCDEFGHIJ"
                                << "AAAA"
                                << "ABCDEFGHIJ";
    QTest::newRow("11 cut to 10") << "AAAA ABCDEFGHIJK"
                                  << "AAAA"
                                  << "ABCDEFGHIJ";
    QTest::newRow("blank at the cut") << "AAAA ABCDEFGHI JK"
                                      << "AAAA"
                                      << "ABCDEFGHI ";
    // A blank in first place has nothing in front of it, which gives an empty FIR; the entry is
    // still split and the blank does not end up in the name.
    QTest::newRow("no FIR") << " EFHK"
                            << ""
                            << "EFHK";
}

void tst_PreliminaryWindows::splitAerodromeEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, fir);
    QFETCH(QString, name);
    // The outer parentheses keep the comma inside the braces from being read as a separator
    // between macro arguments.
    QCOMPARE(SplitAerodromeEntry(entry), (AerodromeEntryParts{fir, name}));
}

void tst_PreliminaryWindows::captionsAndLists_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("departure") << "frmDep"
                               << "Departure From" << Entries
                               << QStringList{"Select Aerodrome", "Insert QNH"};
    QTest::newRow("arrival") << "frmArr"
                             << "Arrival at" << Entries
                             << QStringList{"Select Aerodrome", "Insert QNH"};
    QTest::newRow("alternate") << "frmAlt"
                               << "Give data for Alternate Destination" << Entries
                               << QStringList{"Select Alternate", "Flight level to ALT",
                                              "Extra Distance to ALT", "Wind direction to ALT",
                                              "Wind Speed to ALT"};
    // "None" stands in front of the aerodromes in this list only, so each aerodrome sits one index
    // higher here: AAAA EFHK is at 1 instead of 0.
    QTest::newRow("second alternate")
        << "frmSAlt"
        << "Enter Data for Second Alternate" << QStringList{"None"} + Entries
        << QStringList{"Select Alternate", "Flight level to ALT2", "Extra Distance to ALT2",
                       "Wind direction to ALT2", "Wind Speed to ALT2"};
}

void tst_PreliminaryWindows::captionsAndLists()
{
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, labels);
    Fixture f;
    auto d = makeDialog(dialog, f.ctx());
    QCOMPARE(d->windowTitle(), caption);
    QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
    // Qt::WindowMinMaxButtonsHint joins the minimize and maximize bits, so this passes only when
    // neither is set.
    QVERIFY(!(d->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QComboBox* list = listOf(d.get());
    QVERIFY(!list->isEditable());
    QCOMPARE(items(list), entries);
    // The closed list is wide enough for its widest entry.
    QStyleOptionComboBox closed;
    // initFrom() copies the widget's state, font metrics and palette. The rectangle comes from
    // sizeHint(), so the check is about the size the list asks for and not the one a layout
    // happened to give it. The style then returns the part left for text once frame and arrow are
    // taken off.
    closed.initFrom(list);
    closed.rect = QRect(QPoint(), list->sizeHint());
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &closed,
                                                      QStyle::SC_ComboBoxEditField, list);
    QVERIFY(field.width() >=
            list->fontMetrics().boundingRect(QStringLiteral("AAAA LONGNAME123X")).width());
    QStringList shown;
    // findChildren() returns the labels in child order, so the dialog has to create them in the
    // order of the data row. lblNote is left out because the tests of the two alternate dialogs
    // check its text.
    for (const QLabel* l : d->findChildren<QLabel*>()) {
        if (l->objectName() != QLatin1String("lblNote")) {
            shown << l->text();
        }
    }
    QCOMPARE(shown, labels);
    QVERIFY(child<QPushButton>(d.get(), "btnOK")->isDefault());
    QCOMPARE(child<QPushButton>(d.get(), "btnOK")->text(), QStringLiteral("&OK"));
    QCOMPARE(child<QPushButton>(d.get(), "btnCancel")->text(), QStringLiteral("Cancel"));
    // A new route's aerodromes are empty: nothing selected, no message.
    QCOMPARE(list->currentIndex(), dialog == QLatin1String("frmSAlt") ? 0 : -1);
    QVERIFY(f.env.prompter.shown.isEmpty());
}

// The arrival dialog stores into columns that begin with destination_, so the column prefix has to
// travel with the dialog name.
void tst_PreliminaryWindows::routeEndStoredByOk_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("departure") << "frmDep"
                               << "departure_";
    QTest::newRow("arrival") << "frmArr"
                             << "destination_";
}

// Opens the dialog three times on one database. The first OK stores an aerodrome and a QNH, the
// second an aerodrome whose name is too long, and the third opening reads that back, so each step
// needs what the one before it stored.
void tst_PreliminaryWindows::routeEndStoredByOk()
{
    QFETCH(QString, dialog);
    QFETCH(QString, prefix);
    Fixture f;
    // Taken before the dialog is built, so that a write made merely by opening it would count
    // among the changes below.
    const QStringList before = editorDump(f.db());
    auto d = makeDialog(dialog, f.ctx());
    QCOMPARE(edit(d.get(), "txtQNH")->text(), QStringLiteral("1013"));
    pick(d.get(), QStringLiteral("AAAA MY FIELD"));
    edit(d.get(), "txtQNH")->setText(QStringLiteral("998"));
    ok(d.get());
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    const Row row = editorRow(f.db());
    QCOMPARE(row.text(prefix + "fir"), QStringLiteral("AAAA"));
    QCOMPARE(row.text(prefix + "AD"), QStringLiteral("MY FIELD"));
    QCOMPARE(row.value(prefix + "QNH").toInt(), 998);

    // Only the three columns changed.
    QStringList after = editorDump(f.db());
    QCOMPARE(after.size(), 1);
    QStringList was = before.first().split(" | ");
    QStringList now = after.first().split(" | ");
    // The dump joins the columns with " | ", so splitting both rows lets them be compared column
    // by column. The FIR goes from empty to AAAA, the name from empty to MY FIELD and the QNH from
    // 1013 to 998, which makes 3. A value equal to the new route's own would not be counted.
    int changed = 0;
    for (int i = 0; i < was.size(); ++i) {
        changed += was.at(i) != now.at(i) ? 1 : 0;
    }
    QCOMPARE(changed, 3);

    // A name longer than 10 characters is stored cut; opened again, no entry matches it.
    d = makeDialog(dialog, f.ctx());
    pick(d.get(), QStringLiteral("AAAA LONGNAME123X"));
    ok(d.get());
    QCOMPARE(editorRow(f.db()).text(prefix + "AD"), QStringLiteral("LONGNAME12"));
    d = makeDialog(dialog, f.ctx());
    QCOMPARE(listOf(d.get())->currentIndex(), -1);
    // 998 comes from the first OK: the second dialog showed it, and its OK stored it again beside
    // the cut name.
    QCOMPARE(edit(d.get(), "txtQNH")->text(), QStringLiteral("998"));
}

void tst_PreliminaryWindows::routeEndShownFromTheRoute()
{
    Fixture f;
    // The two ends get different values in one row, so a dialog that read the other end's columns
    // would show the wrong aerodrome or QNH. BBBB AAAA1 is in the fixture's waypoint table; CCCC
    // GONE is not.
    f.db().update(QStringLiteral("route_info"),
                  {{QStringLiteral("departure_fir"), QStringLiteral("BBBB")},
                   {QStringLiteral("departure_AD"), QStringLiteral("AAAA1")},
                   {QStringLiteral("departure_QNH"), 1021},
                   {QStringLiteral("destination_fir"), QStringLiteral("CCCC")},
                   {QStringLiteral("destination_AD"), QStringLiteral("GONE")},
                   {QStringLiteral("destination_QNH"), 987}},
                  QStringLiteral("route_name='editor'"));
    auto dep = makeDialog(QStringLiteral("frmDep"), f.ctx());
    QCOMPARE(listOf(dep.get())->currentText(), QStringLiteral("BBBB AAAA1"));
    QCOMPARE(edit(dep.get(), "txtQNH")->text(), QStringLiteral("1021"));
    // An aerodrome no longer in the database: nothing selected, its QNH still shown.
    auto arr = makeDialog(QStringLiteral("frmArr"), f.ctx());
    QCOMPARE(listOf(arr.get())->currentIndex(), -1);
    QCOMPARE(edit(arr.get(), "txtQNH")->text(), QStringLiteral("987"));
    QVERIFY(f.env.prompter.shown.isEmpty());
}

void tst_PreliminaryWindows::alternatesStoredByOk()
{
    Fixture f;
    auto d = makeDialog(QStringLiteral("frmAlt"), f.ctx());
    // The four boxes come from the route: ALT_fl from the default level, the rest 0.
    QCOMPARE(edit(d.get(), "txtFL")->text(), QStringLiteral("50"));
    QCOMPARE(edit(d.get(), "txtDist")->text(), QStringLiteral("0"));
    QCOMPARE(edit(d.get(), "txtALTwd")->text(), QStringLiteral("0"));
    QCOMPARE(edit(d.get(), "txtALTws")->text(), QStringLiteral("0"));
    QVERIFY(child<QLabel>(d.get(), "lblNote")->text().startsWith("Extra distance is added"));
    pick(d.get(), QStringLiteral("AAAA ZZZZ"));
    // The four numbers differ from each other and from the initial 50 and 0, so a box stored in
    // another's column, or not stored at all, would show.
    edit(d.get(), "txtFL")->setText(QStringLiteral("60"));
    edit(d.get(), "txtDist")->setText(QStringLiteral("10"));
    edit(d.get(), "txtALTwd")->setText(QStringLiteral("270"));
    edit(d.get(), "txtALTws")->setText(QStringLiteral("25"));
    ok(d.get());
    QVERIFY(!d->isVisible());
    Row row = editorRow(f.db());
    QCOMPARE(row.text("ALT_fir"), QStringLiteral("AAAA"));
    QCOMPARE(row.text("ALT_name"), QStringLiteral("ZZZZ"));
    QCOMPARE(row.value("ALT_fl").toInt(), 60);
    QCOMPARE(row.value("ALT_dist").toInt(), 10);
    QCOMPARE(row.value("ALT_wd").toInt(), 270);
    QCOMPARE(row.value("ALT_ws").toInt(), 25);

    // Opened again: the stored alternate is selected and its numbers shown.
    d = makeDialog(QStringLiteral("frmAlt"), f.ctx());
    QCOMPARE(listOf(d.get())->currentText(), QStringLiteral("AAAA ZZZZ"));
    QCOMPARE(edit(d.get(), "txtALTwd")->text(), QStringLiteral("270"));

    // This dialog uses the same box names as frmAlt but the ALT2_ columns. Its numbers differ from
    // the first alternate's, 40 against 60 and 3 against 10, so that a mix-up of the two sets
    // would be seen.
    d = makeDialog(QStringLiteral("frmSAlt"), f.ctx());
    pick(d.get(), QStringLiteral("BBBB AAAA1"));
    edit(d.get(), "txtFL")->setText(QStringLiteral("40"));
    edit(d.get(), "txtDist")->setText(QStringLiteral("3"));
    edit(d.get(), "txtALTwd")->setText(QStringLiteral("90"));
    edit(d.get(), "txtALTws")->setText(QStringLiteral("5"));
    ok(d.get());
    row = editorRow(f.db());
    QCOMPARE(row.text("ALT2_fir"), QStringLiteral("BBBB"));
    QCOMPARE(row.text("ALT2_name"), QStringLiteral("AAAA1"));
    QCOMPARE(row.value("ALT2_fl").toInt(), 40);
    QCOMPARE(row.value("ALT2_dist").toInt(), 3);
    QCOMPARE(row.value("ALT2_wd").toInt(), 90);
    QCOMPARE(row.value("ALT2_ws").toInt(), 5);
    // The first alternate is untouched by the second.
    QCOMPARE(row.text("ALT_name"), QStringLiteral("ZZZZ"));
}

void tst_PreliminaryWindows::secondAlternateNone()
{
    Fixture f;
    // Only the four numbers are set, each different; ALT2_fir and ALT2_name keep the new route's
    // "None". That gives the boxes something to show that is neither a default nor zero.
    f.db().update(QStringLiteral("route_info"),
                  {{QStringLiteral("ALT2_fl"), 7},
                   {QStringLiteral("ALT2_dist"), 8},
                   {QStringLiteral("ALT2_wd"), 9},
                   {QStringLiteral("ALT2_ws"), 11}},
                  QStringLiteral("route_name='editor'"));
    auto d = makeDialog(QStringLiteral("frmSAlt"), f.ctx());
    // "None" stored: "None" selected and the stored four numbers shown.
    QCOMPARE(listOf(d.get())->currentText(), QStringLiteral("None"));
    QCOMPARE(edit(d.get(), "txtFL")->text(), QStringLiteral("7"));
    QCOMPARE(edit(d.get(), "txtDist")->text(), QStringLiteral("8"));
    QCOMPARE(edit(d.get(), "txtALTwd")->text(), QStringLiteral("9"));
    QCOMPARE(edit(d.get(), "txtALTws")->text(), QStringLiteral("11"));
    QVERIFY(child<QLabel>(d.get(), "lblNote")->text().endsWith("select \"None\""));
    // "None" stores "None", "None" and four zeros whatever the boxes hold, even letters.
    edit(d.get(), "txtFL")->setText(QStringLiteral("90"));
    // Beside a chosen aerodrome a bad number keeps the dialog open, as badNumbersRefused checks.
    // With "None" the boxes are neither checked nor stored, so the valid 90 is dropped just as abc
    // is.
    edit(d.get(), "txtALTws")->setText(QStringLiteral("abc"));
    ok(d.get());
    QVERIFY(!d->isVisible());
    QVERIFY(f.env.prompter.shown.isEmpty());
    const Row row = editorRow(f.db());
    QCOMPARE(row.text("ALT2_fir"), QStringLiteral("None"));
    QCOMPARE(row.text("ALT2_name"), QStringLiteral("None"));
    for (const char* column : {"ALT2_fl", "ALT2_dist", "ALT2_wd", "ALT2_ws"}) {
        // The variant itself is compared, because toInt() would also give 0 for a NULL or for text
        // that is no number.
        QCOMPARE(row.value(QString::fromLatin1(column)), QVariant(qlonglong(0)));
    }
}

void tst_PreliminaryWindows::cancelWritesNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("departure, Esc") << "frmDep" << true;
    QTest::newRow("departure, Cancel") << "frmDep" << false;
    QTest::newRow("arrival, Esc") << "frmArr" << true;
    QTest::newRow("alternate, Esc") << "frmAlt" << true;
    QTest::newRow("second alternate, Cancel") << "frmSAlt" << false;
}

void tst_PreliminaryWindows::cancelWritesNothing()
{
    QFETCH(QString, dialog);
    QFETCH(bool, byEscape);
    Fixture f;
    const QStringList before = editorDump(f.db());
    auto d = makeDialog(dialog, f.ctx());
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    pick(d.get(), QStringLiteral("AAAA EFHK"));
    // 77 lies within the range of every box, from wind speed 0 to 250 up to the 16-bit QNH, and an
    // aerodrome is picked. OK would therefore have stored all this, and only the cancelling keeps
    // it out of the table.
    for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
        e->setText(QStringLiteral("77"));
    }
    if (byEscape) {
        QTest::keyClick(d.get(), Qt::Key_Escape);
    } else {
        child<QPushButton>(d.get(), "btnCancel")->click();
    }
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(editorDump(f.db()), before);
}

void tst_PreliminaryWindows::okWithoutAerodromeRefused_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("message");
    const QString tail = QStringLiteral(" from the list first. Nothing has been changed.");
    QTest::newRow("departure") << "frmDep"
                               << "Select the departure aerodrome" + tail;
    QTest::newRow("arrival") << "frmArr"
                             << "Select the arrival aerodrome" + tail;
    QTest::newRow("alternate") << "frmAlt"
                               << "Select the alternate aerodrome" + tail;
    QTest::newRow("second alternate") << "frmSAlt"
                                      << "Select the second alternate aerodrome or \"None\"" + tail;
}

void tst_PreliminaryWindows::okWithoutAerodromeRefused()
{
    QFETCH(QString, dialog);
    QFETCH(QString, message);
    Fixture f;
    const QStringList before = editorDump(f.db());
    auto d = makeDialog(dialog, f.ctx());
    // Needed for frmSAlt, which opens on "None"; the other three lists already have nothing
    // selected on a new route.
    listOf(d.get())->setCurrentIndex(-1);
    ok(d.get());
    QVERIFY(d->isVisible());
    // Compared with a list of one, so a second message about the number boxes would fail the test
    // as well.
    QCOMPARE(f.env.prompter.texts(), QStringList{message});
    QCOMPARE(f.env.prompter.shown.first().icon, MessageIcon::Exclamation);
    QCOMPARE(editorDump(f.db()), before);
}

// QNH and extra distance accept what fits in a signed 16-bit integer, -32768 to 32767. Level, wind
// direction and wind speed have the narrower ranges 0 to 600, 0 to 360 and 0 to 250. The field
// text names ALT for frmAlt and ALT2 for frmSAlt.
void tst_PreliminaryWindows::badNumbersRefused_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("range"); // the numbers the message asks for
    QTest::newRow("QNH letters") << "frmDep"
                                 << "txtQNH"
                                 << "abc"
                                 << "QNH"
                                 << "-32768 to 32767";
    QTest::newRow("QNH empty") << "frmArr"
                               << "txtQNH"
                               << ""
                               << "QNH"
                               << "-32768 to 32767";
    QTest::newRow("QNH too big") << "frmDep"
                                 << "txtQNH"
                                 << "40000"
                                 << "QNH"
                                 << "-32768 to 32767";
    // Digits after letters do not count as a number: FL50 is refused, not read as 50.
    QTest::newRow("level letters") << "frmAlt"
                                   << "txtFL"
                                   << "FL50"
                                   << "flight level to ALT"
                                   << "0 to 600";
    QTest::newRow("distance too big") << "frmAlt"
                                      << "txtDist"
                                      << "99999"
                                      << "extra distance to ALT"
                                      << "-32768 to 32767";
    QTest::newRow("wind direction empty") << "frmSAlt"
                                          << "txtALTwd"
                                          << ""
                                          << "wind direction to ALT2"
                                          << "0 to 360";
    // One below the smallest 16-bit value, yet the message gives the range of the field, 0 to 250,
    // and not the 16-bit one.
    QTest::newRow("wind speed too small") << "frmSAlt"
                                          << "txtALTws"
                                          << "-32769"
                                          << "wind speed to ALT2"
                                          << "0 to 250";
    QTest::newRow("level over 600") << "frmAlt"
                                    << "txtFL"
                                    << "610"
                                    << "flight level to ALT"
                                    << "0 to 600";
    QTest::newRow("wind direction over 360") << "frmAlt"
                                             << "txtALTwd"
                                             << "361"
                                             << "wind direction to ALT"
                                             << "0 to 360";
    QTest::newRow("wind speed over 250") << "frmSAlt"
                                         << "txtALTws"
                                         << "2025"
                                         << "wind speed to ALT2"
                                         << "0 to 250";
}

void tst_PreliminaryWindows::badNumbersRefused()
{
    QFETCH(QString, dialog);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, range);
    Fixture f;
    const QStringList before = editorDump(f.db());
    auto d = makeDialog(dialog, f.ctx());
    // With an aerodrome chosen, the number is the only thing left for OK to refuse.
    pick(d.get(), QStringLiteral("AAAA EFHK"));
    // The byte array from toLatin1() lives until the end of this statement, so the pointer is good
    // for the lookup but must not be kept.
    edit(d.get(), box.toLatin1().constData())->setText(typed);
    ok(d.get());
    QVERIFY(d->isVisible());
    // For the QNH row with 40000 this gives: The QNH "40000" cannot be stored: give a whole number
    // from -32768 to 32767. For an empty box the quotes stand with nothing between them.
    QCOMPARE(f.env.prompter.texts(),
             QStringList{QStringLiteral("The %1 \"%2\" cannot be stored: give a whole number from "
                                        "%3. Nothing has been changed.")
                             .arg(field, typed, range)});
    QCOMPARE(editorDump(f.db()), before);
    // Corrected, the same dialog stores it.
    edit(d.get(), box.toLatin1().constData())->setText(QStringLiteral("12"));
    ok(d.get());
    QVERIFY(!d->isVisible());
    QVERIFY(editorDump(f.db()) != before);
}

// ABBA sorts before EFHK in FIR AAAA, so in the first three dialogs the new aerodrome is itself
// the first entry. The second alternate's row tells the two apart: there "None" is first and is
// what ends up selected, not the aerodrome just created.
void tst_PreliminaryWindows::insertCreatesAnAerodrome_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("first");
    QTest::newRow("departure") << "frmDep"
                               << "AAAA ABBA";
    QTest::newRow("arrival") << "frmArr"
                             << "AAAA ABBA";
    QTest::newRow("alternate") << "frmAlt"
                               << "AAAA ABBA";
    QTest::newRow("second alternate") << "frmSAlt"
                                      << "None";
}

void tst_PreliminaryWindows::insertCreatesAnAerodrome()
{
    QFETCH(QString, dialog);
    QFETCH(QString, first);
    Fixture f;
    auto d = makeDialog(dialog, f.ctx());
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QComboBox* list = listOf(d.get());
    // Picks the last entry, index 4, or 5 behind "None", so that the move to index 0 after the
    // insert can be seen.
    pick(d.get(), QStringLiteral("BBBB AAAA1"));
    QLineEdit* other = d->findChildren<QLineEdit*>().first();
    other->setText(QStringLiteral("1002"));
    // Set up before the key press, because the modal dialog has to be filled in and closed while
    // keyClick() is still running; *seen tells afterwards that it did open.
    auto seen = onModal("frmWPdata", [](QDialog* w) {
        edit(w, "txtFIR")->setText(QStringLiteral("AAAA"));
        edit(w, "txtICAOname")->setText(QStringLiteral("ABBA"));
        QComboBox* type = child<QComboBox>(w, "cmbWPType");
        // The type decides whether the waypoint reaches the aerodrome lists: AD does, Rep does
        // not, as REP1 shows.
        type->setCurrentIndex(type->findText(QStringLiteral("AD")));
        child<QPushButton>(w, "btnOK")->click();
    });
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Insert);
    QVERIFY(*seen);
    QVERIFY(items(list).contains(QStringLiteral("AAAA ABBA")));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(list->currentText(), first);
    // The other fields keep what was typed.
    QCOMPARE(other->text(), QStringLiteral("1002"));
    QVERIFY(d->isVisible());
}

// Entries start with the FIR; what is typed is looked for in the identifier.
void tst_PreliminaryWindows::typingFindsByIdentifier()
{
    Fixture f;
    auto d = makeDialog(QStringLiteral("frmSAlt"), f.ctx());
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QComboBox* list = listOf(d.get());
    list->setFocus();
    // Keys that follow each other within keyboardInputInterval() form one search text. Waiting 100
    // ms longer starts a new one; without the pause, A and then ef would be looked for as "aef".
    const auto pause = [] { QTest::qWait(QApplication::keyboardInputInterval() + 100); };

    QTest::keyClick(list, Qt::Key_A);
    QCOMPARE(list->currentText(), QStringLiteral("BBBB AAAA1")); // not FIR AAAA
    pause();
    // Both letters arrive within the interval and are searched together, and lower case finds the
    // upper-case EFHK.
    QTest::keyClicks(list, QStringLiteral("ef"));
    QCOMPARE(list->currentText(), QStringLiteral("AAAA EFHK"));
    pause();
    QTest::keyClick(list, Qt::Key_Q); // nothing starts with Q: the choice stays
    QCOMPARE(list->currentText(), QStringLiteral("AAAA EFHK"));
    pause();
    // "None" has no FIR in front, so it is found by its own first letter.
    QTest::keyClick(list, Qt::Key_N);
    QCOMPARE(list->currentText(), QStringLiteral("None"));

    // In the opened list the search moves the highlight; Enter takes it.
    list->showPopup();
    // The opened list is a window of its own with its own view, so the keys go to the view and not
    // to the closed box.
    QAbstractItemView* view = list->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    pause();
    QTest::keyClicks(view, QStringLiteral("my"));
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("AAAA MY FIELD"));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(list->currentText(), QStringLiteral("AAAA MY FIELD"));
}

// Every aerodrome list shows the table as it stands, but reads it only when it changed: an
// unchanged table is not read again at the next opening, a changed one is.
void tst_PreliminaryWindows::listsReadAgainOnlyWhenChanged()
{
    Fixture f;
    // Opens and discards one dialog with "None" and one without, so that whatever either kind has
    // to read is read before the count is taken.
    makeDialog(QStringLiteral("frmDep"), f.ctx());
    makeDialog(QStringLiteral("frmSAlt"), f.ctx());
    // The count runs on from earlier tests in the same process, so only differences from this
    // value are compared.
    const int reads = aerodromeListReads();
    {
        auto d = makeDialog(QStringLiteral("frmDep"), f.ctx());
        pick(d.get(), QStringLiteral("AAAA EFHK"));
        ok(d.get()); // writes the route, not the waypoints
    }
    // Stays open to the end of the test, across the insert below, to show that an open dialog
    // follows the change too.
    auto arrival = makeDialog(QStringLiteral("frmArr"), f.ctx());
    QCOMPARE(items(listOf(arrival.get())), Entries);
    QCOMPARE(items(listOf(makeDialog(QStringLiteral("frmSAlt"), f.ctx()).get())),
             QStringList{"None"} + Entries);
    QCOMPARE(aerodromeListReads(), reads);

    f.db().insert(
        QStringLiteral("wpdata"),
        waypointRecord(QStringLiteral("AAAA"), QStringLiteral("AAAB"), QStringLiteral("AD")));
    auto departure = makeDialog(QStringLiteral("frmDep"), f.ctx());
    // The insert and the opening after it cost one read together, not one for each open dialog.
    QCOMPARE(aerodromeListReads(), reads + 1);
    QCOMPARE(items(listOf(departure.get())).constFirst(), QStringLiteral("AAAA AAAB"));
    // The stored departure is selected in the list read again.
    QCOMPARE(listOf(departure.get())->currentText(), QStringLiteral("AAAA EFHK"));
    // The arrival dialog still open shows the same entries.
    QCOMPARE(items(listOf(arrival.get())).size(), Entries.size() + 1);
}

// The macro supplies main() with the application object that widgets need. The .moc include below
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_PreliminaryWindows)
#include "tst_preliminarywindows.moc"
