// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/frmpreferences.h"
#include "base/ui/filedialog.h"
#include "flightlog/mapbackground.h"

#include "support/testenv.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <shapefil.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Opens frmPreferences on a TestEnvironment and follows the values both ways: from stored settings
// or defaults into the fields, and from edited fields through OK into env.preferences and the
// settings file. controls() collects the fields by object name, and editEverything() changes them
// all, so the OK and Cancel tests start from the same edits. What reached the disk is read by a
// second Settings object on settingsFile(), not taken from memory. The map background test makes
// its own files and queues the file dialog's answers. The pointers in Controls belong to the
// dialog and are valid only as long as it lives.
struct Controls {
    QLineEdit* fir;
    QLineEdit* taxi;
    QComboBox* plane;
    QLineEdit* fl;
    QComboBox* power;
    QLineEdit* transAlt;
    QPushButton* ok;
    QPushButton* cancel;
};

Controls controls(frmPreferences& dlg)
{
    Controls c{dlg.findChild<QLineEdit*>(QStringLiteral("txtDefaultFIR")),
               dlg.findChild<QLineEdit*>(QStringLiteral("txtDefaultTaxiOut")),
               dlg.findChild<QComboBox*>(QStringLiteral("cmbPlane")),
               dlg.findChild<QLineEdit*>(QStringLiteral("txtDefFL")),
               dlg.findChild<QComboBox*>(QStringLiteral("cmbPower")),
               dlg.findChild<QLineEdit*>(QStringLiteral("txtDefTransAlt")),
               dlg.findChild<QPushButton*>(QStringLiteral("btnOK")),
               dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))};
    // Checked once here so that the tests can use the pointers freely. QVERIFY is no help in a
    // function that returns a value, as it returns without one, so a missing control stops the
    // whole run.
    if (!c.fir || !c.taxi || !c.plane || !c.fl || !c.power || !c.transAlt || !c.ok || !c.cancel) {
        qFatal("frmPreferences lacks a control");
    }
    return c;
}

// Gives every aircraft the same type; the tests tell them apart by registration, which is the text
// the plane list shows.
void addAircraft(NavDatabase& db, const QString& registration)
{
    db.insert(QStringLiteral("acdata"), {{QStringLiteral("registration"), registration},
                                         {QStringLiteral("Type"), QStringLiteral("C172")}});
}

QString settingsFile(const TestEnvironment& env)
{
    return env.path(QStringLiteral("settings/user.ini"));
}

// Replaces every field: lower-case letters for the FIR, another aircraft and power.
void editEverything(const Controls& c)
{
    // Needed first, because key clicks add to the text already there: the default EFES would
    // otherwise remain in the field beside the typed letters.
    c.fir->clear();
    // Typed key by key, since upper-casing is expected of typed text only: efhk becomes EFHK here,
    // while a stored efhk is shown unchanged.
    QTest::keyClicks(c.fir, QStringLiteral("efhk"));
    c.taxi->setText(QStringLiteral("12"));
    // findText() gives -1 for an unknown text, and index -1 clears the selection. The caller must
    // therefore add OHABC to the database before it builds the dialog.
    c.plane->setCurrentIndex(c.plane->findText(QStringLiteral("OHABC")));
    c.fl->setText(QStringLiteral("95"));
    c.power->setCurrentIndex(c.power->findText(QStringLiteral("Low Power")));
    c.transAlt->setText(QStringLiteral("3000"));
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void opensWithStoredValuesOrDefaults_data();
    void opensWithStoredValuesOrDefaults();
    void planesComeInTableOrder();
    void okStoresAndReplacesInMemoryCopies();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void mapBackgroundIsCheckedOnOk();
};

void TestPreferences::opensWithStoredValuesOrDefaults_data()
{
    QTest::addColumn<bool>("delivered");     // with the delivered aircraft XXABC, else no aircraft
    QTest::addColumn<QStringList>("stored"); // DefFIR..DefTransAlt, empty for nothing stored
    QTest::addColumn<QStringList>("shown");  // FIR, taxi, FL, transition altitude as shown
    QTest::addColumn<QString>("plane");      // selected registration, empty for none
    QTest::addColumn<QString>("power");      // selected power, empty for none

    // In the order of the shown column, which has no aircraft or power: those two have columns of
    // their own.
    const QStringList defaults{"EFES", "5", "50", "5000"};
    QTest::newRow("first run, XXABC exists") << true << QStringList() << defaults << "XXABC"
                                             << "High Power";
    // The default aircraft can be selected only if the table holds it. Without it the plane is
    // left unselected, while the other defaults still appear.
    QTest::newRow("first run, no aircraft") << false << QStringList() << defaults << ""
                                            << "High Power";
    // The stored list has six texts and the shown list four, so positions differ: 120 is stored[3]
    // but shown[2], and 6000 is stored[5] but shown[3].
    QTest::newRow("stored values")
        << true << QStringList{"EFHK", "9", "XXABC", "120", "Low Power", "6000"}
        << QStringList{"EFHK", "9", "120", "6000"} << "XXABC"
        << "Low Power";
    // A default aircraft deleted since, and a power text that is no entry, select nothing;
    // stored texts are shown as they are, lower case included.
    QTest::newRow("stored values not in the lists")
        << true << QStringList{"efhk", "x", "GONE", "", "high power", "y"}
        << QStringList{"efhk", "x", "", "y"} << ""
        << "";
}

void TestPreferences::opensWithStoredValuesOrDefaults()
{
    QFETCH(bool, delivered);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    QFETCH(QString, plane);
    QFETCH(QString, power);

    TestEnvironment env(delivered ? TestEnvironment::Content::Delivered
                                  : TestEnvironment::Content::Schema);
    // A non-empty row must hold all six texts, as each is read by index. They are saved before the
    // dialog is built, because it fills its fields on construction.
    if (!stored.isEmpty()) {
        Preferences p{stored[0], stored[1], stored[2], stored[3], stored[4], stored[5]};
        p.save(env.settings);
    }

    frmPreferences dlg(env.context());
    const Controls c = controls(dlg);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(c.fir->text(), shown[0]);
    QCOMPARE(c.taxi->text(), shown[1]);
    QCOMPARE(c.fl->text(), shown[2]);
    QCOMPARE(c.transAlt->text(), shown[3]);
    // currentText() is empty both for no selection and for a selected blank entry; the index tells
    // them apart.
    QCOMPARE(c.plane->currentIndex() < 0, plane.isEmpty());
    QCOMPARE(c.plane->currentText(), plane);
    QCOMPARE(c.power->currentIndex() < 0, power.isEmpty());
    QCOMPARE(c.power->currentText(), power);
    QCOMPARE(c.power->count(), 2);
    QCOMPARE(c.power->itemText(0), QStringLiteral("High Power"));
    QCOMPARE(c.power->itemText(1), QStringLiteral("Low Power"));
    // An editable list would accept texts that are not among its entries.
    QVERIFY(!c.plane->isEditable());
    QVERIFY(!c.power->isEditable());
}

void TestPreferences::planesComeInTableOrder()
{
    TestEnvironment env;
    // Inserted in an order that no sorting gives: ascending would start with AAONE, and descending
    // would put MMMID second.
    for (const char* reg : {"ZZTOP", "AAONE", "MMMID"}) {
        addAircraft(env.db(), QString::fromLatin1(reg));
    }

    frmPreferences dlg(env.context());
    const Controls c = controls(dlg);
    QStringList items;
    for (int i = 0; i < c.plane->count(); ++i) {
        items << c.plane->itemText(i);
    }
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(items, (QStringList{"ZZTOP", "AAONE", "MMMID"}));
}

void TestPreferences::okStoresAndReplacesInMemoryCopies()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    // Added before the dialog is built, so that editEverything() finds it in the list.
    addAircraft(env.db(), QStringLiteral("OHABC"));
    frmPreferences dlg(env.context());
    const Controls c = controls(dlg);
    editEverything(c);
    QCOMPARE(c.fir->text(), QStringLiteral("EFHK")); // typed in upper case

    QTest::mouseClick(c.ok, Qt::LeftButton);

    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // In the order of the Preferences members: FIR, taxi time, aircraft, flight level, power,
    // transition altitude.
    const Preferences expected{"EFHK", "12", "OHABC", "95", "Low Power", "3000"};
    QCOMPARE(env.preferences, expected);
    // As the next start reads them.
    Settings reread(settingsFile(env));
    QCOMPARE(Preferences::load(reread), expected);
    QVERIFY(env.prompter.shown.isEmpty());
}

void TestPreferences::cancelChangesNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc key") << true;
}

void TestPreferences::cancelChangesNothing()
{
    QFETCH(bool, escape);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    addAircraft(env.db(), QStringLiteral("OHABC"));
    // A copy by value, so a dialog that wrote into env.preferences would show up as a difference.
    const Preferences before = env.preferences;

    frmPreferences dlg(env.context());
    // The dialog must really be on screen, or the later check that it is no longer visible would
    // prove nothing.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const Controls c = controls(dlg);
    editEverything(c);
    if (escape) {
        // Sent to a field, where a user's focus would be. QLineEdit leaves Esc unhandled, so it
        // travels up to the dialog, which rejects itself.
        QTest::keyClick(c.fl, Qt::Key_Escape);
    } else {
        QTest::mouseClick(c.cancel, Qt::LeftButton);
    }

    // Rejected is also the result of a dialog that has not been closed yet, so the visibility
    // check below is what proves the closing.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(env.preferences, before);
    Settings reread(settingsFile(env));
    // Looks for the keys rather than their values: defaults written out on Cancel would load as
    // the same preferences and go unnoticed.
    for (const QString& key : {SettingKey::DefFIR, SettingKey::DefTaxi, SettingKey::DefAC,
                               SettingKey::DefFL, SettingKey::DefCruise, SettingKey::DefTransAlt}) {
        QVERIFY2(!reread.contains(key), qPrintable(key));
    }
}

// The coastlines are picked once: a file that cannot be read is said at once and not stored.
void TestPreferences::mapBackgroundIsCheckedOnOk()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    const QString damaged = env.path(QStringLiteral("damaged.shp"));
    QFile f(damaged);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file exists and can be opened, but zeros make no valid shapefile header, so reading it
    // as a map must fail.
    f.write(QByteArray(200, '\0'));
    f.close();
    const QString good = env.path(QStringLiteral("coast.shp"));
    SHPHandle shp = SHPCreate(QFile::encodeName(good).constData(), SHPT_ARC);
    double x[] = {24, 25};
    double y[] = {60, 60.5};
    // One line of two points, from (24, 60) to (25, 60.5), with no heights.
    SHPObject* line = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
    // Shape number -1 appends a new shape instead of replacing one.
    SHPWriteObject(shp, -1, line);
    SHPDestroyObject(line);
    // Closing completes the file's headers, so it has to come before the dialog reads the file.
    SHPClose(shp);

    frmPreferences dlg(env.context());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    FileDialog& files = FileDialog::instance();
    // The dialog object is shared, so earlier questions are cleared before this test counts its
    // own.
    files.reset();
    // Queued before Browse is clicked, since the question is answered during the click.
    files.answerNext(damaged);
    auto* path = dlg.findChild<QLineEdit*>(QStringLiteral("txtMapBackground"));
    auto* browse = dlg.findChild<QPushButton*>(QStringLiteral("btnMapBackground"));
    if (!path || !browse) {
        QFAIL("the map background field or its Browse button is missing");
    }
    QVERIFY(path->text().isEmpty());
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(path->text(), damaged);
    QTest::mouseClick(controls(dlg).ok, Qt::LeftButton);
    // A refused file keeps the dialog open, so the user can pick another one without losing the
    // other entries.
    QVERIFY(dlg.isVisible());
    QCOMPARE(env.prompter.shown.size(), 1);
    // Only the start is compared; the reason after the colon is left open but is printed on
    // failure.
    QVERIFY2(env.prompter.shown.first().text.startsWith(
                 QStringLiteral("The map background %1 cannot be used: ").arg(damaged)),
             qPrintable(env.prompter.shown.first().text));
    QVERIFY(!Settings(settingsFile(env)).contains(SettingKey::MapBackground));

    files.answerNext(QString()); // the file dialog cancelled keeps the field
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(path->text(), damaged);
    files.answerNext(good);
    QTest::mouseClick(browse, Qt::LeftButton);
    // Shapefiles only, opened beside the file in the field.
    QCOMPARE(files.asked().size(), 3);
    // The third question, after the damaged file and the cancelled one. The field still held
    // damaged.shp when it was asked, so the start folder is that file's folder.
    const FileQuestion asked = files.asked().at(2);
    QCOMPARE(asked.kind, FileQuestion::Kind::Open);
    QCOMPARE(asked.title, QStringLiteral("Map Background"));
    QCOMPARE(asked.start, env.dir());
    QCOMPARE(asked.filter, QStringLiteral("Shapefiles (*.shp)"));
    QTest::mouseClick(controls(dlg).ok, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Still the one message from the damaged file: the good one was accepted without a word.
    QCOMPARE(env.prompter.shown.size(), 1);
    QCOMPARE(Settings(settingsFile(env)).value(SettingKey::MapBackground), good);
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
