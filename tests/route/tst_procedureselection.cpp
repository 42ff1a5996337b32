// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the route's SID and STAR: the dialogs driven as the pilot drives them, with what they
// store in the editor row and the first leg.
#include "refdata/procedures.h"
#include "route/procedurechoice.h"
#include "route/ui/frmrouteeditor.h"
#include "route/ui/procedureselection.h"
#include "support/modalwindow.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace corvane;
using namespace corvane::test;

// Lets the enum be used as a test data column. The macro has to stand outside any namespace and
// before the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(corvane::ProcedureType)

namespace {

const QString EFHK = QStringLiteral("EFHK");
const QString EFTU = QStringLiteral("EFTU");

// The delivered database with a route from EFHK to EFTU of two legs whose distances the
// recalculation last wrote as 31 and 57.
std::unique_ptr<TestEnvironment> routeFromEfhkToEftu()
{
    // The delivered content brings the sample procedures the tests pick: HYV 1A and SAL 1B as SIDs
    // for EFHK, and SAL 1S as a STAR for EFTU.
    auto env = std::make_unique<TestEnvironment>(TestEnvironment::Content::Delivered);
    NavDatabase& db = env->db();
    db.update(QStringLiteral("route_info"),
              {{QStringLiteral("departure_fir"), QStringLiteral("EFES")},
               {QStringLiteral("departure_AD"), EFHK},
               {QStringLiteral("destination_fir"), QStringLiteral("EFES")},
               {QStringLiteral("destination_AD"), EFTU}},
              QStringLiteral("route_name='editor'"));
    db.execute(QStringLiteral("DELETE FROM route_editor"));
    db.execute(QStringLiteral("INSERT INTO route_editor (Line, FIR, CheckPoint, dist) VALUES "
                              "(10, 'EFES', 'HYV', 31), (20, 'EFES', 'SAL', 57)"));
    return env;
}

// Writes the choice straight into the editor row, past the dialog and its checks. The name need
// not exist among the procedures, which storedProcedureMissing relies on, and the first leg keeps
// its 31.
void storeChoice(NavDatabase& db, ProcedureType type, const char* name, int length, bool add)
{
    const bool sid = type == ProcedureType::SID;
    db.update(QStringLiteral("route_info"),
              {{sid ? QStringLiteral("SID_name") : QStringLiteral("STAR_name"),
                QString::fromLatin1(name)},
               {sid ? QStringLiteral("SID_Length") : QStringLiteral("STAR_length"), length},
               {sid ? QStringLiteral("SID_Add") : QStringLiteral("STAR_add"), add}},
              QStringLiteral("route_name='editor'"));
}

// Ordered by Line, since SQL promises no order without it; the first number is thus the first
// leg's distance.
QList<int> legDistances(NavDatabase& db)
{
    QList<int> d;
    for (const Row& r : db.query(QStringLiteral("SELECT dist FROM route_editor ORDER BY Line"))) {
        d << r.value(0).toInt();
    }
    return d;
}

// load() comes between construction and show(), so a message about a missing procedure has been
// given by the time the dialog appears. The dialog runs without exec(), which lets the test go on
// while it is open.
std::unique_ptr<ProcedureSelection> dialogFor(TestEnvironment& env, ProcedureType type)
{
    std::unique_ptr<ProcedureSelection> d;
    if (type == ProcedureType::SID) {
        d = std::make_unique<frmSID>(env.context());
    } else {
        d = std::make_unique<frmSTAR>(env.context());
    }
    d->load();
    d->show();
    return d;
}

// What the dialog shows, in one line: "name|length|ticked|enabled".
QString shown(QDialog* d)
{
    const auto* cmb = child<QComboBox>(d, "cmbName");
    const auto* length = child<QLineEdit>(d, "txtLength");
    const auto* add = child<QCheckBox>(d, "chkAdd");
    const bool enabled = length->isEnabled();
    // Length box, tick box and label are meant to be enabled or disabled together. If one differs,
    // the text returned here equals no expected state, so the comparison in the test fails and
    // names the cause.
    if (add->isEnabled() != enabled || child<QLabel>(d, "lblAdd")->isEnabled() != enabled) {
        return QStringLiteral("fields enabled unevenly");
    }
    // For a published SID of 18 NM this gives "SAL 1B (sample)|18|clear|disabled", for the generic
    // entry of a new route "Omnidirectional|0|ticked|enabled".
    return QStringLiteral("%1|%2|%3|%4")
        .arg(cmb->currentIndex() < 0 ? QStringLiteral("(none)") : cmb->currentText(),
             length->text(), add->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear"),
             enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

QStringList entries(QDialog* d)
{
    const auto* cmb = child<QComboBox>(d, "cmbName");
    QStringList list;
    for (int i = 0; i < cmb->count(); ++i) {
        list << cmb->itemText(i);
    }
    return list;
}

// Picks an entry as the pilot does from the drop-down list.
void pick(QDialog* d, const QString& entry)
{
    auto* cmb = child<QComboBox>(d, "cmbName");
    const int index = cmb->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    cmb->setCurrentIndex(index);
    // setCurrentIndex() does not send activated, and sends nothing at all when the index stays the
    // same. A real choice from the list does send it, even for the entry already shown, and
    // storedLengthWinsUntilPickedAgain depends on that.
    emit cmb->activated(index);
}

// Empties the box and enters the text key by key, so the box handles it as typed input, unlike
// setText(). An empty text just leaves the box empty. The box must be enabled, because a disabled
// widget takes no key events.
void typeLength(QDialog* d, const QString& text)
{
    auto* length = child<QLineEdit>(d, "txtLength");
    length->selectAll();
    QTest::keyClick(length, Qt::Key_Delete);
    QTest::keyClicks(length, text);
}

void clickOk(QDialog* d)
{
    child<QPushButton>(d, "btnOK")->click();
}

} // namespace

// Each test builds its own environment with routeFromEfhkToEftu(), so what one stores is not seen
// by the next. Most work through dialogFor(); the last parts of cancelAndCloseBox and
// fromTheRouteEditor let the program open the dialog itself and handle it through onModal().
class tst_ProcedureSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newRoute_data();
    void newRoute();
    void publishedSid();
    void genericAfterPublished();
    void storedProcedureMissing_data();
    void storedProcedureMissing();
    void storedLengthWinsUntilPickedAgain();
    void starLeavesTheLegs();
    void refusedLength_data();
    void refusedLength();
    void nothingSelected();
    void cancelAndCloseBox();
    void insertOpensTheProcedureDatabase();
    void fromTheRouteEditor();
};

void tst_ProcedureSelection::newRoute_data()
{
    QTest::addColumn<ProcedureType>("type");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("aerodrome");
    // The SID belongs to the departure and the STAR to the destination, hence EFHK here and EFTU
    // in the next row. The generic entry comes first in either list and is what a new route shows,
    // with length 0 and the box ticked.
    QTest::newRow("SID") << ProcedureType::SID << "Enter SID data"
                         << QStringList{"Omnidirectional", "HYV 1A (sample)", "SAL 1B (sample)"}
                         << "Omnidirectional|0|ticked|enabled"
                         << "EFHK";
    QTest::newRow("STAR") << ProcedureType::STAR << "Enter STAR data"
                          << QStringList{"N/A", "SAL 1S (sample)"} << "N/A|0|ticked|enabled"
                          << "EFTU";
}

void tst_ProcedureSelection::newRoute()
{
    QFETCH(ProcedureType, type);
    QFETCH(QString, caption);
    QFETCH(QStringList, list);
    QFETCH(QString, state);
    QFETCH(QString, aerodrome);
    auto env = routeFromEfhkToEftu();
    auto d = dialogFor(*env, type);
    QCOMPARE(d->windowTitle(), caption);
    QCOMPARE(entries(d.get()), list);
    QCOMPARE(shown(d.get()), state);
    // The aerodrome is kept in a label that stays hidden, so its text is checked apart from its
    // visibility.
    QCOMPARE(child<QLabel>(d.get(), "lblAD")->text(), aerodrome);
    QVERIFY(!child<QLabel>(d.get(), "lblAD")->isVisible());
    QVERIFY(child<QPushButton>(d.get(), "btnOK")->isDefault());
    QCOMPARE(child<QPushButton>(d.get(), "btnCancel")->text(), QStringLiteral("Cancel"));
    // Only the STAR dialog has a close box.
    QCOMPARE(bool(d->windowFlags() & Qt::WindowCloseButtonHint), type == ProcedureType::STAR);
    QVERIFY(!(d->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(env->prompter.shown.isEmpty());

    // An aerodrome without procedures, or none at all: the generic entry alone, no message.
    env->db().update(QStringLiteral("route_info"),
                     {{QStringLiteral("departure_AD"), QString()},
                      {QStringLiteral("destination_AD"), QStringLiteral("EFJY")}},
                     QStringLiteral("route_name='editor'"));
    // One update serves both data rows: the SID dialog meets an empty departure, the STAR dialog a
    // destination without procedures.
    d = dialogFor(*env, type);
    QCOMPARE(entries(d.get()), list.mid(0, 1));
    QCOMPARE(shown(d.get()), state);
    QVERIFY(env->prompter.shown.isEmpty());
}

void tst_ProcedureSelection::publishedSid()
{
    auto env = routeFromEfhkToEftu();
    auto d = dialogFor(*env, ProcedureType::SID);
    // A published procedure brings its length from the database, 18 here, clears the tick and
    // locks the fields, so the pilot cannot alter it.
    pick(d.get(), QStringLiteral("SAL 1B (sample)"));
    QCOMPARE(shown(d.get()), QStringLiteral("SAL 1B (sample)|18|clear|disabled"));
    clickOk(d.get());
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // The length is held as text, so "18" is compared as a string. The parentheses keep the commas
    // in the braces from splitting the macro's arguments.
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::SID),
             (ProcedureChoice{QStringLiteral("SAL 1B (sample)"), QStringLiteral("18"), false}));
    // The first leg holds the SID length until the recalculation computes it again.
    QCOMPARE(legDistances(env->db()), (QList<int>{18, 57}));

    // Opened again, the stored published SID shows with its fields locked.
    d = dialogFor(*env, ProcedureType::SID);
    QCOMPARE(shown(d.get()), QStringLiteral("SAL 1B (sample)|18|clear|disabled"));
    QVERIFY(env->prompter.shown.isEmpty());
}

void tst_ProcedureSelection::genericAfterPublished()
{
    auto env = routeFromEfhkToEftu();
    storeChoice(env->db(), ProcedureType::SID, "HYV 1A (sample)", 14, false);
    auto d = dialogFor(*env, ProcedureType::SID);
    QCOMPARE(shown(d.get()), QStringLiteral("HYV 1A (sample)|14|clear|disabled"));
    // Going back to the generic entry does not carry the published 14 over: length and tick return
    // to 0 and ticked, and the fields open again for typing.
    pick(d.get(), QStringLiteral("Omnidirectional"));
    QCOMPARE(shown(d.get()), QStringLiteral("Omnidirectional|0|ticked|enabled"));
    typeLength(d.get(), QStringLiteral("5"));
    clickOk(d.get());
    QVERIFY(!d->isVisible());
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::SID),
             (ProcedureChoice{QStringLiteral("Omnidirectional"), QStringLiteral("5"), true}));
    // The first leg goes from 31 to the bare 5 even though the add box is ticked; the flag is only
    // stored here and no sum is formed.
    QCOMPARE(legDistances(env->db()), (QList<int>{5, 57}));
    // Yes is stored as a non-zero flag.
    QVERIFY(env->db()
                .query(QStringLiteral("SELECT SID_Add FROM route_info WHERE route_name='editor'"))
                .first()
                .value(0)
                .toInt() != 0);

    // Unticked, the generic length replaces the direct distance.
    d = dialogFor(*env, ProcedureType::SID);
    QCOMPARE(shown(d.get()), QStringLiteral("Omnidirectional|5|ticked|enabled"));
    child<QCheckBox>(d.get(), "chkAdd")->click();
    clickOk(d.get());
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::SID).add, false);
}

// The expected states keep the stored 7 and the clear tick beside the generic name. Had the dialog
// started afresh, they would read 0 and ticked as on a new route.
void tst_ProcedureSelection::storedProcedureMissing_data()
{
    QTest::addColumn<ProcedureType>("type");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message");
    const QString sidMessage =
        QStringLiteral("This route had a predefined SID that no longer exists in the SID "
                       "database. Substituting Omnidirectional for SID");
    QTest::newRow("deleted SID") << ProcedureType::SID << "GONE 1A"
                                 << "Omnidirectional|7|clear|enabled" << sidMessage;
    // Letter case counts: this is not the stored "SAL 1B (sample)".
    QTest::newRow("SID differing in case") << ProcedureType::SID << "SAL 1B (SAMPLE)"
                                           << "Omnidirectional|7|clear|enabled" << sidMessage;
    QTest::newRow("deleted STAR")
        << ProcedureType::STAR << "GONE 1S"
        << "N/A|7|clear|enabled"
        << QStringLiteral("This route had a predefined STAR that no longer exists in the STAR "
                          "database. Substituting N/A for STAR");
}

void tst_ProcedureSelection::storedProcedureMissing()
{
    QFETCH(ProcedureType, type);
    QFETCH(QString, stored);
    QFETCH(QString, state);
    QFETCH(QString, message);
    auto env = routeFromEfhkToEftu();
    storeChoice(env->db(), type, stored.toLatin1().constData(), 7, false);

    // Once per opening, before the dialog shows; the stored length and flag stay in view.
    for (int opening = 1; opening <= 2; ++opening) {
        // Neither pass presses OK, so the missing name stays in the editor row and the second
        // opening gives the message again: one after the first pass, two after the second.
        auto d = dialogFor(*env, type);
        QCOMPARE(shown(d.get()), state);
        QCOMPARE(env->prompter.shown.size(), opening);
    }
    const auto& m = env->prompter.shown.first();
    QCOMPARE(m.text, message);
    QCOMPARE(m.icon, MessageIcon::Information);
    QCOMPARE(m.buttons, MessageButtons::Ok);
    QCOMPARE(m.title, QStringLiteral("Corvane"));

    // Third opening, now with OK: the generic name replaces the missing one in the row, while 7
    // and the clear flag are stored as they were shown.
    auto d = dialogFor(*env, type);
    clickOk(d.get());
    QCOMPARE(readProcedureChoice(env->db(), type),
             (ProcedureChoice{genericProcedure(type), QStringLiteral("7"), false}));
}

// The route holds 14 for HYV 1A while the database now says 16. Opening the dialog and pressing OK
// keep the route's 14; only picking the entry takes 16.
void tst_ProcedureSelection::storedLengthWinsUntilPickedAgain()
{
    auto env = routeFromEfhkToEftu();
    storeChoice(env->db(), ProcedureType::SID, "HYV 1A (sample)", 14, false);
    // The procedure's length changed in the database since the route stored it.
    QVERIFY(saveProcedure(env->db(), env->prompter,
                          {ProcedureType::SID, EFHK, QStringLiteral("HYV 1A (sample)")},
                          QStringLiteral("16")));
    auto d = dialogFor(*env, ProcedureType::SID);
    QCOMPARE(shown(d.get()), QStringLiteral("HYV 1A (sample)|14|clear|disabled"));
    clickOk(d.get());
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::SID).length, QStringLiteral("14"));

    d = dialogFor(*env, ProcedureType::SID);
    // Leaves the entry and comes back, so the length goes from 14 to 18 and then to the database's
    // 16. The OK that follows puts 16 into the first leg as well.
    pick(d.get(), QStringLiteral("SAL 1B (sample)"));
    pick(d.get(), QStringLiteral("HYV 1A (sample)"));
    QCOMPARE(shown(d.get()), QStringLiteral("HYV 1A (sample)|16|clear|disabled"));
    clickOk(d.get());
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::SID).length, QStringLiteral("16"));
    QCOMPARE(legDistances(env->db()), (QList<int>{16, 57}));

    // Picking the entry already shown takes the database's length too.
    storeChoice(env->db(), ProcedureType::SID, "HYV 1A (sample)", 14, false);
    d = dialogFor(*env, ProcedureType::SID);
    // The index does not change here, so only the activated signal sent by pick() can make the
    // dialog fetch the length again.
    pick(d.get(), QStringLiteral("HYV 1A (sample)"));
    QCOMPARE(shown(d.get()), QStringLiteral("HYV 1A (sample)|16|clear|disabled"));
}

void tst_ProcedureSelection::starLeavesTheLegs()
{
    auto env = routeFromEfhkToEftu();
    auto d = dialogFor(*env, ProcedureType::STAR);
    pick(d.get(), QStringLiteral("SAL 1S (sample)"));
    QCOMPARE(shown(d.get()), QStringLiteral("SAL 1S (sample)|15|clear|disabled"));
    clickOk(d.get());
    QVERIFY(!d->isVisible());
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::STAR),
             (ProcedureChoice{QStringLiteral("SAL 1S (sample)"), QStringLiteral("15"), false}));
    // Choosing a STAR touches no leg: the last one keeps 57 and does not take the STAR's 15.
    QCOMPARE(legDistances(env->db()), (QList<int>{31, 57}));
    // The SID stays as it was.
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::SID),
             (ProcedureChoice{QStringLiteral("Omnidirectional"), QStringLiteral("0"), true}));

    // A SID chosen for a route without legs writes the editor row only.
    env->db().execute(QStringLiteral("DELETE FROM route_editor"));
    // With the legs deleted there is no first leg to take the SID length. OK must still store the
    // choice, close the dialog and give no message, and must not create a leg.
    d = dialogFor(*env, ProcedureType::SID);
    typeLength(d.get(), QStringLiteral("3"));
    clickOk(d.get());
    QVERIFY(!d->isVisible());
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::SID).length, QStringLiteral("3"));
    QVERIFY(legDistances(env->db()).isEmpty());
    QVERIFY(env->prompter.shown.isEmpty());
}

// The accepted range is 0 to 32767, so 32768 is the first value too large and -3 is refused
// although it would fit in 16 bits. 12nm shows that digits followed by letters are not read as 12.
void tst_ProcedureSelection::refusedLength_data()
{
    QTest::addColumn<ProcedureType>("type");
    QTest::addColumn<QString>("length");
    QTest::newRow("SID letters") << ProcedureType::SID << "abc";
    QTest::newRow("SID empty") << ProcedureType::SID << "";
    QTest::newRow("SID negative") << ProcedureType::SID << "-3";
    QTest::newRow("SID beyond 16 bits") << ProcedureType::SID << "40000";
    QTest::newRow("STAR letters") << ProcedureType::STAR << "12nm";
    QTest::newRow("STAR beyond 16 bits") << ProcedureType::STAR << "32768";
}

void tst_ProcedureSelection::refusedLength()
{
    QFETCH(ProcedureType, type);
    QFETCH(QString, length);
    auto env = routeFromEfhkToEftu();
    const ProcedureChoice before = readProcedureChoice(env->db(), type);
    auto d = dialogFor(*env, type);
    // The new route shows the generic entry, whose length box is enabled; with a published
    // procedure the box would be locked and this typing would have no effect.
    typeLength(d.get(), length);
    clickOk(d.get());
    // The dialog stays open with what was typed; neither the editor row nor a leg changed.
    QVERIFY(d->isVisible());
    // The box keeps even letters as typed, so the check happens at OK and not while typing.
    QCOMPARE(child<QLineEdit>(d.get(), "txtLength")->text(), length);
    QCOMPARE(readProcedureChoice(env->db(), type), before);
    QCOMPARE(legDistances(env->db()), (QList<int>{31, 57}));
    QCOMPARE(env->prompter.texts(),
             QStringList{procedureTypeName(type) +
                         " length in NM must be a number from 0 to 32767. Nothing has been "
                         "changed."});
    QCOMPARE(env->prompter.shown.first().icon, MessageIcon::Exclamation);

    // Put right, it is stored.
    typeLength(d.get(), QStringLiteral("12"));
    clickOk(d.get());
    QVERIFY(!d->isVisible());
    QCOMPARE(readProcedureChoice(env->db(), type).length, QStringLiteral("12"));
}

void tst_ProcedureSelection::nothingSelected()
{
    auto env = routeFromEfhkToEftu();
    for (const ProcedureType type : {ProcedureType::SID, ProcedureType::STAR}) {
        // Both passes share one environment, and its prompter collects messages; without clearing
        // it, the STAR pass would find the SID message in front of its own.
        env->prompter.clear();
        auto d = dialogFor(*env, type);
        // The dialog opens with the generic entry selected, so an empty selection has to be made
        // by hand.
        child<QComboBox>(d.get(), "cmbName")->setCurrentIndex(-1);
        clickOk(d.get());
        QVERIFY(d->isVisible());
        QCOMPARE(env->prompter.texts(),
                 QStringList{"You must define something as a " + procedureTypeName(type)});
        QCOMPARE(env->prompter.shown.first().icon, MessageIcon::Exclamation);
    }
}

void tst_ProcedureSelection::cancelAndCloseBox()
{
    auto env = routeFromEfhkToEftu();
    auto sid = dialogFor(*env, ProcedureType::SID);
    // A published entry is picked before each way of leaving, so a choice stored by mistake would
    // differ from the Omnidirectional and N/A checked further down.
    pick(sid.get(), QStringLiteral("HYV 1A (sample)"));
    child<QPushButton>(sid.get(), "btnCancel")->click();
    QVERIFY(!sid->isVisible());

    auto star = dialogFor(*env, ProcedureType::STAR);
    pick(star.get(), QStringLiteral("SAL 1S (sample)"));
    // close() does what the window's close box does. Only the STAR dialog has that box, so it is
    // tried on this type, and the result must be the same as for Cancel.
    star->close();
    QVERIFY(!star->isVisible());
    QCOMPARE(star->result(), int(QDialog::Rejected));

    star = dialogFor(*env, ProcedureType::STAR);
    pick(star.get(), QStringLiteral("SAL 1S (sample)"));
    QTest::keyClick(star.get(), Qt::Key_Escape);
    QVERIFY(!star->isVisible());

    // Checked once for all three dialogs above, since they worked on the same route: Cancel on the
    // SID, the close box and Esc on the STAR.
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::SID).name,
             QStringLiteral("Omnidirectional"));
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::STAR).name, QStringLiteral("N/A"));
    QCOMPARE(legDistances(env->db()), (QList<int>{31, 57}));

    // As the route editor runs it: OK tells it to refresh its grid, Cancel does not.
    auto seen = onModal("frmSTAR", [](QDialog* d) { clickOk(d); });
    // Returns only after the modal dialog has closed, so the handler that presses OK has to be set
    // up before this call.
    QVERIFY(chooseProcedure(env->context(), ProcedureType::STAR, nullptr));
    QVERIFY(*seen);
    // This handler presses nothing, so the dialog ends without OK, and chooseProcedure() has to
    // answer false.
    seen = onModal("frmSID", [](QDialog*) {});
    QVERIFY(!chooseProcedure(env->context(), ProcedureType::SID, nullptr));
    QVERIFY(*seen);
}

void tst_ProcedureSelection::insertOpensTheProcedureDatabase()
{
    auto env = routeFromEfhkToEftu();
    storeChoice(env->db(), ProcedureType::SID, "HYV 1A (sample)", 14, false);
    auto d = dialogFor(*env, ProcedureType::SID);

    // Two modal dialogs open inside each other. The handler for the inner one is set within the
    // outer handler, before the click on btnNew that opens it, and *added is checked once that
    // click has returned.
    auto seen = onModal("frmSIDSTAR", [](QDialog* w) {
        auto* ad = child<QComboBox>(w, "cmbAD");
        // The new procedure must belong to EFHK, the departure of this route, or it would not
        // appear in the SID list.
        ad->setCurrentIndex(ad->findText(QStringLiteral("EFHK")));
        auto added = onModal("frmSIDSTARdata", [](QDialog* data) {
            QTest::keyClicks(child<QLineEdit>(data, "txtName"), QStringLiteral("ABC 1Z"));
            QTest::keyClicks(child<QLineEdit>(data, "txtLength"), QStringLiteral("9"));
            clickOk(data);
        });
        child<QPushButton>(w, "btnNew")->click();
        QVERIFY(*added);
        // Cancel closes the procedure database only. ABC 1Z was stored by the OK of the inner
        // dialog and is in the list afterwards.
        child<QPushButton>(w, "btnCancel")->click();
    });
    auto* cmb = child<QComboBox>(d.get(), "cmbName");
    cmb->setFocus();
    QTest::keyClick(cmb, Qt::Key_Insert);
    QVERIFY(*seen);
    // The list was read again in place: the generic entry stays first and ABC 1Z sorts before HYV
    // 1A.
    QCOMPARE(entries(d.get()),
             (QStringList{"Omnidirectional", "ABC 1Z", "HYV 1A (sample)", "SAL 1B (sample)"}));
    // After the insert the dialog falls back to the generic entry with 0 and ticked, although the
    // route stored HYV 1A with 14; the pilot has to pick again.
    QCOMPARE(shown(d.get()), QStringLiteral("Omnidirectional|0|ticked|enabled"));
    pick(d.get(), QStringLiteral("ABC 1Z"));
    QCOMPARE(shown(d.get()), QStringLiteral("ABC 1Z|9|clear|disabled"));
    QVERIFY(env->prompter.shown.isEmpty());

    // Other keys keep their usual effect: Down moves to the next entry, with its length.
    QTest::keyClick(cmb, Qt::Key_Down);
    // Down moved from ABC 1Z at index 1 to HYV 1A at index 2, and the length followed from 9 to
    // 14, so choosing by key fills the fields as picking does.
    QCOMPARE(shown(d.get()), QStringLiteral("HYV 1A (sample)|14|clear|disabled"));
}

void tst_ProcedureSelection::fromTheRouteEditor()
{
    auto env = routeFromEfhkToEftu();
    frmRouteEditor editor(env->context());
    // Connects the SID and STAR commands to the editor; the actions are looked up and triggered
    // only after this.
    installProcedureCommands(editor, env->context());
    editor.show();
    QAction* sid = editor.action(QStringLiteral("mnuPrelsSID"));
    QAction* star = editor.action(QStringLiteral("mnuPrelsSTAR"));
    QVERIFY(sid->isEnabled());
    QVERIFY(star->isEnabled());

    // OK: the grid shows the SID length as the first leg's distance (this route lacks an
    // alternate, so the recalculation that follows leaves the legs as they are).
    auto seen = onModal("frmSID", [](QDialog* d) {
        pick(d, QStringLiteral("SAL 1B (sample)"));
        clickOk(d);
    });
    sid->trigger();
    QVERIFY(*seen);
    const QAbstractItemModel* grid = editor.findChild<QTableView*>()->model();
    // Row 0, column 8 is the first leg's distance. It reads 18 in place of 31, so the grid was
    // refreshed after the OK and not just the table written.
    QCOMPARE(grid->index(0, 8).data().toInt(), 18);
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::SID).name,
             QStringLiteral("SAL 1B (sample)"));

    // Cancel writes nothing.
    seen = onModal("frmSTAR", [](QDialog* d) { pick(d, QStringLiteral("SAL 1S (sample)")); });
    star->trigger();
    QVERIFY(*seen);
    QCOMPARE(readProcedureChoice(env->db(), ProcedureType::STAR).name, QStringLiteral("N/A"));
    // 18 is still there from the SID chosen above; the cancelled STAR changed neither leg.
    QCOMPARE(legDistances(env->db()), (QList<int>{18, 57}));
    QVERIFY(env->prompter.shown.isEmpty());
}

QTEST_MAIN(tst_ProcedureSelection)
#include "tst_procedureselection.moc"
