// SPDX-License-Identifier: GPL-3.0-or-later
// Storing, copying and deleting aircraft with their envelope picture files, and keeping every
// file operation inside the working folder whatever a registration holds.
#include "base/error.h"
#include "db/schema.h"
#include "refdata/aircraftenvelope.h"
#include "refdata/aircraftsave.h"
#include "refdata/envelopefile.h"
#include "refdata/ui/frmacdata.h"
#include "support/testenv.h"
#include "support/thrown.h"
#include "support/writetargets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>

using namespace corvane;
using namespace corvane::test;

namespace {

// insertRaw() is the user of this constant; the queries in the tests spell the table name out in
// their SQL.
const QString Table = QStringLiteral("acdata");

// Every field with a value of its own, so a field written into the wrong column shows.
AircraftFields typedAircraft()
{
    AircraftFields f;
    f.registration = QStringLiteral("D-EDST");
    f.type = QStringLiteral("C172");
    f.equipment = QStringLiteral("SDFG/C");
    // A bare newline is typed here, while ExpectedRow wants carriage return and newline in the
    // column. The read back in everyFieldLandsInItsColumn() must give the bare newline again, so
    // both directions of the conversion are covered.
    f.comment = QStringLiteral("Tanks\nfilled");
    f.ew = QStringLiteral("701");
    f.mtow = QStringLiteral("1102");
    f.mlw = QStringLiteral("1043");
    f.mzfw = QStringLiteral("990");
    f.unitWeights = QStringLiteral("Lbs");
    f.climbRate = QStringLiteral("645");
    f.climbTas = QStringLiteral("74");
    f.cruiseTas75 = QStringLiteral("118");
    f.cruiseTas65 = QStringLiteral("109");
    f.descentTas = QStringLiteral("121");
    f.descentRate = QStringLiteral("480");
    f.ffTaxi = QStringLiteral("3");
    f.ffClimb = QStringLiteral("41");
    f.ff75Cruise = QStringLiteral("36");
    f.ff65Cruise = QStringLiteral("30");
    f.ffDescent = QStringLiteral("22");
    f.fuelType = QStringLiteral("JET A-1");
    f.fuelCapacity1 = QStringLiteral("91");
    f.fuelCapacity2 = QStringLiteral("92");
    f.fuelCapacity3 = QStringLiteral("13");
    f.fuelCapacity4 = QStringLiteral("14");
    f.totalUnused = QStringLiteral("8");
    f.unitFuel = QStringLiteral("Gallons");
    // The decimals from here on are multiples of one eighth, for example 14.875 = 119/8, so a
    // 32-bit float holds them exactly as well as a double does. That is what allows the plain ==
    // in everyFieldLandsInItsColumn(); a figure such as 2.05 would not survive it in a 32-bit
    // column.
    f.baseMoment = QStringLiteral("1.25");
    f.seats1 = QStringLiteral("2.5");
    f.seats2 = QStringLiteral("3.75");
    f.seats3 = QStringLiteral("4.5");
    f.seats4 = QStringLiteral("5.25");
    f.seats5 = QStringLiteral("6.125");
    f.baggage1 = QStringLiteral("7.5");
    f.baggage2 = QStringLiteral("8.25");
    f.baggage3 = QStringLiteral("9.625");
    f.baggage4 = QStringLiteral("10.75");
    f.fuelMoment1 = QStringLiteral("11.5");
    f.fuelMoment2 = QStringLiteral("12.25");
    f.fuelMoment3 = QStringLiteral("13.125");
    f.fuelMoment4 = QStringLiteral("14.875");
    f.unitMoments = QStringLiteral("inches");
    f.cgXorigo = QStringLiteral("30.5");
    f.cgYorigo = QStringLiteral("1000.25");
    f.cgXaxis = QStringLiteral("20.75");
    f.cgYaxis = QStringLiteral("600.5");
    return f;
}

// What typedAircraft() must leave in each column, written out by hand.
const QList<QPair<const char*, QVariant>> ExpectedRow{
    {"registration", QStringLiteral("D-EDST")},
    {"Type", QStringLiteral("C172")},
    {"equipment", QStringLiteral("SDFG/C")},
    {"comment", QStringLiteral("Tanks\r\nfilled")},
    {"ew", 701},
    {"mtow", 1102},
    {"mlw", 1043},
    {"mzfw", 990},
    {"unit_weights", QStringLiteral("Lbs")},
    {"climb_rate", 645},
    {"climb_tas", 74},
    {"cruise_tas75", 118},
    {"cruise_tas65", 109},
    {"descent_tas", 121},
    {"descent_rate", 480},
    {"ff_taxi", 3},
    {"ff_climb", 41},
    {"ff_75_cruise", 36},
    {"ff_65_cruise", 30},
    {"ff_descent", 22},
    {"fuel_type", QStringLiteral("JET A-1")},
    {"fuel_capacity1", 91},
    {"fuel_capacity2", 92},
    {"fuel_capacity3", 13},
    {"fuel_capacity4", 14},
    {"total_unused", 8},
    {"unit_fuel", QStringLiteral("Gallons")},
    {"base_moment", 1.25},
    {"seats_1", 2.5},
    {"seats_2", 3.75},
    {"seats_3", 4.5},
    {"seats_4", 5.25},
    {"seats_5", 6.125},
    {"baggage_1", 7.5},
    {"baggage_2", 8.25},
    {"baggage_3", 9.625},
    {"baggage_4", 10.75},
    {"fuel_moment_1", 11.5},
    {"fuel_moment_2", 12.25},
    {"fuel_moment_3", 13.125},
    {"fuel_moment_4", 14.875},
    {"unit_moments", QStringLiteral("inches")},
    {"cg_Xorigo", 30.5},
    {"cg_Yorigo", 1000.25},
    {"cg_Xaxis", 20.75},
    {"cg_Yaxis", 600.5},
};

// Takes the whole aircraft table as plain values, so a test can store the result before an
// operation and compare it afterwards. An added, removed or changed row makes the two lists
// differ.
QList<QVariantList> tableContents(NavDatabase& db)
{
    QList<QVariantList> rows;
    // Without a fixed order the same rows could come back in another sequence and two equal tables
    // would compare as different.
    for (const Row& row : db.query(QStringLiteral("SELECT * FROM acdata ORDER BY rowid"))) {
        rows << row.values();
    }
    return rows;
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
// Tests use this to expect "no picture" by comparing with QByteArray().
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // QVERIFY leaves only this helper when the open fails: the test is marked as failed, but its
    // body carries on. WriteOnly also empties a file that was there before.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Adds an aircraft (with the typed figures) as an exchange file would: no checks, no picture.
void insertRaw(NavDatabase& db, const QString& registration)
{
    // The figures go in as the typed text, straight through NavDatabase::insert(). SaveAircraft()
    // is not involved, so a test can start from an aircraft that has no picture file.
    AircraftFields f = typedAircraft();
    f.registration = registration;
    Record record;
    for (const AircraftColumn& c : aircraftColumns()) {
        // The column table pairs a column name with a pointer to an AircraftFields member, so a
        // field added to aircraftColumns() is stored here without a change to this loop.
        record.append({QString::fromLatin1(c.column), f.*c.field});
    }
    db.insert(Table, record);
}

// The tests compare these bytes only and do not draw them. The two values differ so that a file's
// content tells which of two saves wrote it.
const QByteArray Picture("BM picture of the envelope");
const QByteArray OtherPicture("BM a different envelope");

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once for each
// row of its _data function. A test that needs a database builds its own TestEnvironment, so rows,
// files and prompter messages do not carry over from one test to the next. What the tests do share
// is the default locale of the process. The usual pattern is to set up rows and pictures, call a
// save, copy or delete, then check the return value, the messages, the table and the files.
class tst_AircraftSave : public QObject {
    Q_OBJECT

private slots:
    // Numbers are typed and shown in the default locale, so the decimal points in typedAircraft()
    // need the C locale whatever the machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void everyFieldLandsInItsColumn_data();
    void everyFieldLandsInItsColumn();
    void newAircraftDefaults();
    void storedNumbersShowAsTyped();
    void duplicateOnAddIsRefused();
    void refusedValuesWriteNothing_data();
    void refusedValuesWriteNothing();
    void pictureThatCannotBeWrittenStoresNoRow();
    void pictureLinkedToTheDatabaseStoresNoRow();
    // The rows come from a shared helper. The name given here must match the one passed to
    // makeDatabaseLinks() in the test, since both describe the same picture file.
    void pictureWriterNeverWritesTheDatabase_data() { databaseTargetRows(QStringLiteral("x.BMP")); }
    void pictureWriterNeverWritesTheDatabase();
    void fullDiskKeepsTheEarlierPicture();
    void modifyOfVanishedRow();
    void copyMakesAnIndependentAircraft();
    void copyRefusals();
    void copyWithoutPictureGetsBlank();
    void deleteRemovesRowAndPicture_data();
    void deleteRemovesRowAndPicture();
    void copyAndDeleteCarryTheAircraftsRows();
    void saveCarriesTheEnvelope_data();
    void saveCarriesTheEnvelope();
    void refusedEnvelopeWritesNothing();
    void failedSaveWritesNeitherRowNorEnvelope_data();
    void failedSaveWritesNeitherRowNorEnvelope();
    void defaultWakeCategory_data();
    void defaultWakeCategory();
    void flightPlanFieldsAreStoredWithTheRow();
    void hostileRegistrationsStayInside_data();
    void hostileRegistrationsStayInside();
};

// The rows lie on both sides of the limit in both units: 7000 kg is still L and 7001 kg is M. If
// the unit were ignored, 15432 lb would count as 15432 kg and give M instead of L.
void tst_AircraftSave::defaultWakeCategory_data()
{
    QTest::addColumn<double>("mtow");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("wake");
    QTest::newRow("light") << 1157.0 << "Kg"
                           << "L";
    QTest::newRow("7000 kg") << 7000.0 << "Kg"
                             << "L";
    QTest::newRow("7001 kg") << 7001.0 << "Kg"
                             << "M";
    // 15432 lb = 6999.8 kg, 15433 lb = 7000.3 kg
    QTest::newRow("15432 lb") << 15432.0 << "Lbs"
                              << "L";
    QTest::newRow("15433 lb") << 15433.0 << "Lbs"
                              << "M";
    QTest::newRow("8000 kg") << 8000.0 << "Kg"
                             << "M";
}

void tst_AircraftSave::defaultWakeCategory()
{
    QFETCH(double, mtow);
    QFETCH(QString, unit);
    QFETCH(QString, wake);
    // The qualification is required: inside this class the plain name finds the test slot, which
    // hides the function under test.
    QCOMPARE(corvane::defaultWakeCategory(mtow, unit), wake);
}

void tst_AircraftSave::flightPlanFieldsAreStoredWithTheRow()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    const QString reg = QStringLiteral("XXABC");
    // The installation stores no row: no category (the message takes it from the mass) and no
    // indicators.
    QVERIFY(env.db().query(QStringLiteral("SELECT * FROM acflightplan")).isEmpty());
    // An aircraft with no acflightplan row reads as a default AircraftFlightPlan, not as an error.
    QCOMPARE(readFlightPlanFields(env.db(), reg), AircraftFlightPlan());

    // The pbn text has outer spaces and lower-case letters and the colour is in lower case, to
    // show what a save tidies up. The empty wake must stay empty and not be filled with a category
    // worked out from the mass.
    AircraftFlightPlan plan{.wake = "",
                            .pbn = " b2d2s1 ",
                            .nav = "GBAS",
                            .com = "8.33",
                            .dat = "V",
                            .sur = "260B",
                            .code = "4CA2D3",
                            .sel = "ABCD",
                            .per = "A",
                            .colour = "white red",
                            .survival = "S/M J/L"};
    const AircraftFields f = readAircraft(env.db(), reg);
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Modify, f,
                         std::nullopt, plan));
    // Starting from the typed plan means that the fields not changed below must come back exactly
    // as typed.
    AircraftFlightPlan stored = plan;
    // " b2d2s1 " is trimmed and turned into upper case on its way into the table.
    stored.pbn = QStringLiteral("B2D2S1");
    stored.colour = QStringLiteral("WHITE RED");
    QCOMPARE(readFlightPlanFields(env.db(), reg), stored);

    // Saving without the fields keeps them; saving with them replaces the one row.
    QVERIFY(
        SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Modify, f, std::nullopt));
    // A save without a plan argument means "leave the stored plan alone", which differs from
    // passing a default plan.
    QCOMPARE(readFlightPlanFields(env.db(), reg), stored);
    plan.wake = QStringLiteral("m");
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Modify, f,
                         std::nullopt, plan));
    QCOMPARE(readFlightPlanFields(env.db(), reg).wake, QStringLiteral("M"));
    // The table started out empty, so a size of 1 after two saves with a plan shows that the
    // second replaced the row and did not add another.
    QCOMPARE(env.db().query(QStringLiteral("SELECT * FROM acflightplan")).size(), 1);

    // A refused save stores neither row.
    AircraftFields other = typedAircraft();
    // The plan passed below was accepted a moment ago, so this text in a number field is the only
    // reason for the refusal.
    other.mlw = QStringLiteral("heavy");
    QVERIFY(!SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, other,
                          std::nullopt, plan));
    QVERIFY(env.db()
                .query(QStringLiteral("SELECT * FROM acflightplan WHERE registration='D-EDST'"))
                .isEmpty());
    // The count covers the whole test: the three successful saves showed nothing and the refused
    // one showed a single message.
    QCOMPARE(env.prompter.shown.size(), 1);
}

void tst_AircraftSave::everyFieldLandsInItsColumn_data()
{
    QTest::addColumn<AircraftSaveMode>("mode");
    QTest::newRow("add") << AircraftSaveMode::Add;
    QTest::newRow("modify") << AircraftSaveMode::Modify;
}

// Runs the same check for a new row and for an existing one, because adding and modifying must
// both write each column of ExpectedRow.
void tst_AircraftSave::everyFieldLandsInItsColumn()
{
    QFETCH(AircraftSaveMode, mode);
    TestEnvironment env;
    if (mode == AircraftSaveMode::Modify) {
        // The row to be modified starts with the defaults and another picture, sharing only
        // registration and type with typedAircraft(). A column the second save skipped would keep
        // its default, such as 500 for the climb rate instead of 645.
        AircraftFields before = newAircraftFields();
        before.registration = QStringLiteral("D-EDST");
        before.type = QStringLiteral("C172");
        QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, before,
                             OtherPicture));
    }
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), mode, typedAircraft(), Picture));
    QCOMPARE(env.prompter.texts(), QStringList());

    const RowSet rows = env.db().query(QStringLiteral("SELECT * FROM acdata"));
    // In modify mode a second row would mean that the save inserted a new aircraft instead of
    // changing the stored one.
    QCOMPARE(rows.size(), 1);
    for (const auto& [column, expected] : ExpectedRow) {
        const QVariant stored = rows.first().value(QString::fromLatin1(column));
        // Text is compared as text and the rest as numbers, so it does not matter whether the
        // database hands back an integer or a floating-point variant for a figure.
        if (expected.typeId() == QMetaType::QString) {
            QCOMPARE(stored.toString(), expected.toString());
        } else {
            // The column name serves as the failure message, since the loop would otherwise not
            // tell which column is wrong.
            QVERIFY2(stored.toDouble() == expected.toDouble(), column);
        }
    }
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-EDST.BMP"))), Picture);
    // Read back for the edit window, every field shows what was typed.
    QCOMPARE(readAircraft(env.db(), QStringLiteral("D-EDST")), typedAircraft());
}

void tst_AircraftSave::newAircraftDefaults()
{
    const AircraftFields f = newAircraftFields();
    QCOMPARE(f.registration, QString());
    QCOMPARE(f.type, QString());
    QCOMPARE(f.equipment, QStringLiteral("SD/C"));
    QCOMPARE(f.comment, QStringLiteral("No Comment"));
    QCOMPARE(f.ffTaxi, QStringLiteral("5"));
    QCOMPARE(f.climbRate, QStringLiteral("500"));
    QCOMPARE(f.descentRate, QStringLiteral("500"));
    // Comparing the four units as one list shows them together when one is wrong.
    QCOMPARE(QStringList({f.unitWeights, f.fuelType, f.unitFuel, f.unitMoments}),
             QStringList({"Kg", "AVGAS", "Ltrs", "meters"}));
    // A sample across the groups of numeric fields. The taxi fuel flow and the two rates start at
    // 5 and 500 and are checked above, so they must not be added to this list.
    for (const QString* zero : {&f.ew, &f.mzfw, &f.climbTas, &f.ffDescent, &f.fuelCapacity4,
                                &f.baseMoment, &f.seats5, &f.fuelMoment1, &f.cgYaxis}) {
        QCOMPARE(*zero, QStringLiteral("0"));
    }
}

void tst_AircraftSave::storedNumbersShowAsTyped()
{
    // The sample aircraft's arms are 32-bit floats: 2.05 is kept as 2.0499999523..., and must
    // show as 2.05 so that saving the window unchanged keeps the figure.
    TestEnvironment env(TestEnvironment::Content::Delivered);
    AircraftFields f = readAircraft(env.db(), QStringLiteral("XXABC"));
    QCOMPARE(f.seats1, QStringLiteral("2.05"));
    QCOMPARE(f.baseMoment, QStringLiteral("2.18"));
    QCOMPARE(f.cgXorigo, QStringLiteral("1.9"));
    QCOMPARE(f.mtow, QStringLiteral("1157"));

    // Both reading and saving follow the default locale at the time of the call, so the fields are
    // read again after the switch. 2.05 must now show with a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    f = readAircraft(env.db(), QStringLiteral("XXABC"));
    QCOMPARE(f.seats1, QStringLiteral("2,05"));
    QCOMPARE(f.mtow, QStringLiteral("1157")); // no group separator
    QVERIFY(
        SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Modify, f, std::nullopt));
    // The default locale belongs to the whole process, and the later tests type their decimals
    // with a point.
    QLocale::setDefault(QLocale::c());
    // Read in the C locale, 2.05 shows that the save understood "2,05" as a decimal comma and did
    // not refuse it, cut it to 2 or turn it into 205.
    QCOMPARE(readAircraft(env.db(), QStringLiteral("XXABC")).seats1, QStringLiteral("2.05"));
}

void tst_AircraftSave::duplicateOnAddIsRefused()
{
    TestEnvironment env;
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, typedAircraft(),
                         Picture));
    const auto before = tableContents(env.db());
    AircraftFields again = typedAircraft();
    // The second attempt differs in weight (650 against 701) and in picture, so an add that
    // overwrote the existing aircraft would show in the table or in the file.
    again.ew = QStringLiteral("650");
    QVERIFY(!SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, again,
                          OtherPicture));
    QCOMPARE(env.prompter.shown.size(), 1);
    QCOMPARE(env.prompter.shown[0].text,
             QStringLiteral("You tried to add an aircraft that allready exists in the database. "
                            "Check the values and try again"));
    QCOMPARE(env.prompter.shown[0].icon, MessageIcon::Exclamation);
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Corvane"));
    QCOMPARE(tableContents(env.db()), before);
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-EDST.BMP"))), Picture);
}

void tst_AircraftSave::refusedValuesWriteNothing_data()
{
    QTest::addColumn<AircraftSaveMode>("mode");
    // A pointer to member lets a row choose which field of typedAircraft() is spoiled, so one test
    // body serves text and number fields alike.
    QTest::addColumn<QString AircraftFields::*>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");
    // The message names the database column, not the member. For ew the two are the same, but the
    // member seats3 appears as seats_3 below.
    const QString letters = QStringLiteral("Data type conversion error: '7o1' is not a number, as "
                                           "the field 'ew' needs");
    // The text has 21 letters, one more than the column holds, so it tests the limit itself.
    const QString tooLong =
        QStringLiteral("The field 'Type' is too small for the text 'ABCDEFGHIJKLMNOPQRSTU': it "
                       "holds at most 20 characters");
    const QString arm = QStringLiteral("Data type conversion error: 'x2' is not a number, as the "
                                       "field 'seats_3' needs");
    QTest::newRow("letters in a weight, add")
        << AircraftSaveMode::Add << &AircraftFields::ew << "7o1" << letters;
    QTest::newRow("letters in a weight, modify")
        << AircraftSaveMode::Modify << &AircraftFields::ew << "7o1" << letters;
    QTest::newRow("type too long, add")
        << AircraftSaveMode::Add << &AircraftFields::type << "ABCDEFGHIJKLMNOPQRSTU" << tooLong;
    QTest::newRow("letters in an arm, modify")
        << AircraftSaveMode::Modify << &AircraftFields::seats3 << "x2" << arm;
}

void tst_AircraftSave::refusedValuesWriteNothing()
{
    QFETCH(AircraftSaveMode, mode);
    QFETCH(QString AircraftFields::*, field);
    QFETCH(QString, text);
    QFETCH(QString, description);
    TestEnvironment env;
    const QString file = env.path(QStringLiteral("D-EDST.BMP"));
    // Modify needs a stored row; without one the save would stop with "No current record." before
    // the bad value mattered.
    if (mode == AircraftSaveMode::Modify) {
        QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add,
                             typedAircraft(), Picture));
    }
    // In add mode this is an empty list, so the later comparison demands that no row appears.
    const auto before = tableContents(env.db());

    AircraftFields f = typedAircraft();
    // The other fields stay valid, which makes the spoiled one the sole cause of the refusal.
    f.*field = text;
    QVERIFY(!SaveAircraft(env.db(), env.prompter, env.dir(), mode, f, OtherPicture));
    QCOMPARE(env.prompter.shown.size(), 1);
    QCOMPARE(env.prompter.shown[0].text, QStringLiteral("Error message: ") + description);
    QCOMPARE(env.prompter.shown[0].icon, MessageIcon::Error);
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Error Entering Values"));
    QCOMPARE(tableContents(env.db()), before);
    // Both modes pass OtherPicture to the refused save. After an add there must be no file, which
    // fileBytes() gives as an empty array, and after a modify the first picture must remain.
    QCOMPARE(fileBytes(file), mode == AircraftSaveMode::Add ? QByteArray() : Picture);
}

void tst_AircraftSave::pictureThatCannotBeWrittenStoresNoRow()
{
    TestEnvironment env;
    // A folder where the picture file should go: the file system refuses the write.
    QVERIFY(QDir(env.dir()).mkdir(QStringLiteral("D-EDST.BMP")));
    QVERIFY(!SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, typedAircraft(),
                          Picture));
    QCOMPARE(env.prompter.shown.size(), 1);
    // The expected text is built from the error number with qt_error_string(), so the test does
    // not depend on how the system words "is a directory".
    QCOMPARE(env.prompter.shown[0].text,
             QStringLiteral("Error message: The file %1 could not be written: %2")
                 .arg(env.path(QStringLiteral("D-EDST.BMP")), qt_error_string(EISDIR)));
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Error Entering Values"));
    // The fields were valid, so a row here would mean that the aircraft was stored although its
    // picture was not.
    QVERIFY(tableContents(env.db()).isEmpty());
}

// A picture file that leads to the database: refused before the row is stored.
void tst_AircraftSave::pictureLinkedToTheDatabaseStoresNoRow()
{
    TestEnvironment env;
    // The target is relative and therefore resolved from the folder of the link, which is the
    // working folder that holds the database.
    QVERIFY(QFile::link(QStringLiteral("corvane.mdb"), env.path(QStringLiteral("D-EDST.BMP"))));
    QVERIFY(!SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, typedAircraft(),
                          Picture));
    QCOMPARE(env.prompter.shown.size(), 1);
    // Only the start of the message is compared. The full text is passed as the failure message,
    // since startsWith() alone would not show what came instead.
    QVERIFY2(
        env.prompter.shown[0].text.startsWith(QStringLiteral("Error message: The file %1 leads to ")
                                                  .arg(env.path(QStringLiteral("D-EDST.BMP")))),
        qPrintable(env.prompter.shown[0].text));
    QVERIFY(tableContents(env.db()).isEmpty());
    // Opening the database again shows that the file on disk is still a readable database, which
    // the connection held open so far could not prove.
    env.reopen();
    QVERIFY(tableContents(env.db()).isEmpty());
    // The link must survive too: a writer that renames a finished file over the path would have
    // replaced the link with a picture.
    QVERIFY(QFileInfo(env.path(QStringLiteral("D-EDST.BMP"))).isSymLink());
}

// Calls the writer directly and not through SaveAircraft(), so the refusal arrives as a thrown
// Error and not as a prompter message.
void tst_AircraftSave::pictureWriterNeverWritesTheDatabase()
{
    QFETCH(QString, target);
    TestEnvironment env;
    const QString path = makeDatabaseLinks(env.dir(), QStringLiteral("x.BMP"), target);
    // The bytes are taken before the attempt, so even a partial write to the database file shows
    // in the comparison below.
    const QByteArray database = fileBytes(env.databasePath());
    const CurrentFolder here(env.dir());
    QCOMPARE(thrownErrorNumber([&] { writeFileAtomically(path, Picture); }),
             ErrorNumber::FileError);
    QCOMPARE(fileBytes(env.databasePath()), database);
    // SQLite takes a file of this name beside the database for its rollback journal and may act on
    // it at the next open, so the writer must not leave one there.
    QVERIFY(!QFile::exists(env.databasePath() + QStringLiteral("-journal")));
}

void tst_AircraftSave::fullDiskKeepsTheEarlierPicture()
{
    TestEnvironment env;
    const FullDisk disk(env.path(QStringLiteral("pictures")));
    CORVANE_REQUIRE_MOUNT(disk);
    // The order matters: the earlier picture has to be on the disk before fill() uses up the
    // remaining space.
    disk.put(QStringLiteral("D-EDST.BMP"), Picture);
    disk.fill();
    const QString path = disk.path(QStringLiteral("D-EDST.BMP"));
    try {
        // 20000 bytes against the 26 of the earlier picture, so the new content cannot fit into
        // the room the old one takes.
        writeFileAtomically(path, QByteArray(20000, 'B'));
        // Reached only when the write returns without throwing. QFAIL leaves the function, so the
        // checks after the try block are not run in that case.
        QFAIL("a full disk was taken for a success");
    } catch (const Error& e) {
        QCOMPARE(e.description(), QStringLiteral("The file %1 could not be written: %2")
                                      .arg(path, qt_error_string(ENOSPC)));
    }
    QCOMPARE(fileBytes(path), Picture);
    // The failed attempt must leave no half-written temporary file next to the picture.
    QCOMPARE(filesIn(disk.path({})), QStringList{QStringLiteral("D-EDST.BMP")});
}

// The database is empty, which stands for a row deleted between opening the edit window and saving
// it. The save must report this and not fall back to adding the aircraft.
void tst_AircraftSave::modifyOfVanishedRow()
{
    TestEnvironment env;
    QVERIFY(!SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Modify,
                          typedAircraft(), Picture));
    QCOMPARE(env.prompter.texts(), QStringList{"Error message: No current record."});
    QVERIFY(tableContents(env.db()).isEmpty());
    // With no row to belong to, a picture file would be left with no aircraft.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("D-EDST.BMP"))));
}

void tst_AircraftSave::copyMakesAnIndependentAircraft()
{
    TestEnvironment env;
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, typedAircraft(),
                         Picture));
    // A scratch table left behind by an interrupted older program does not stop the copy.
    env.db().execute(QStringLiteral("CREATE TABLE tmpac (registration TEXT(20))"));
    // Typed in lower case on purpose: the row and the picture file must both carry D-ECPY.
    env.prompter.answerInput(QStringLiteral("d-ecpy"));
    QVERIFY(copyAircraft(env.db(), env.prompter, env.dir(), QStringLiteral("D-EDST")));
    QCOMPARE(env.prompter.prompts, QStringList{"Give registration number of the new aircraft"});
    QCOMPARE(env.prompter.texts(), QStringList());
    // The leftover table is removed along the way, so the next copy does not meet it again.
    QVERIFY(!env.db().tableExists(QStringLiteral("tmpac")));

    // Apart from the registration the copy must equal its source in each field that AircraftFields
    // compares.
    AircraftFields expected = typedAircraft();
    expected.registration = QStringLiteral("D-ECPY");
    QCOMPARE(readAircraft(env.db(), QStringLiteral("D-ECPY")), expected);
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-ECPY.BMP"))), Picture);

    // Editing the copy leaves the source's row and picture alone.
    expected.mtow = QStringLiteral("1200");
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Modify, expected,
                         OtherPicture));
    QCOMPARE(readAircraft(env.db(), QStringLiteral("D-EDST")), typedAircraft());
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-EDST.BMP"))), Picture);
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-ECPY.BMP"))), OtherPicture);
}

// Goes through four refusals on one database: cancelled input, an empty answer, the source itself
// and a registration already taken. The table is compared once at the end, which covers all four.
void tst_AircraftSave::copyRefusals()
{
    TestEnvironment env;
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, typedAircraft(),
                         Picture));
    // The second aircraft has its own picture, so a copy that overwrote the target would also show
    // in its file.
    AircraftFields other = typedAircraft();
    other.registration = QStringLiteral("D-EOTH");
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, other,
                         OtherPicture));
    const auto before = tableContents(env.db());

    env.prompter.cancelInput();
    QVERIFY(!copyAircraft(env.db(), env.prompter, env.dir(), QStringLiteral("D-EDST")));
    env.prompter.answerInput(QString());
    QVERIFY(!copyAircraft(env.db(), env.prompter, env.dir(), QStringLiteral("D-EDST")));
    // Cancelling and leaving the answer empty both count as giving up, so neither shows a message.
    QCOMPARE(env.prompter.texts(), QStringList());

    // The answer differs from the source only in case, so it must be turned into upper case before
    // the comparison; otherwise the self-copy would go unnoticed.
    env.prompter.answerInput(QStringLiteral("d-edst"));
    QVERIFY(!copyAircraft(env.db(), env.prompter, env.dir(), QStringLiteral("D-EDST")));
    QCOMPARE(env.prompter.texts(), QStringList{"Cannot copy aircraft to itself"});
    QCOMPARE(env.prompter.shown[0].icon, MessageIcon::Exclamation);
    // The prompter collects messages, so the list is emptied here to let the next comparison see
    // the last refusal alone.
    env.prompter.clear();

    env.prompter.answerInput(QStringLiteral("d-eoth"));
    QVERIFY(!copyAircraft(env.db(), env.prompter, env.dir(), QStringLiteral("D-EDST")));
    QCOMPARE(env.prompter.texts(),
             QStringList{"Cannot copy aircraft to D-EOTH: an aircraft with that registration is "
                         "already in the database"});
    QCOMPARE(tableContents(env.db()), before);
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-EOTH.BMP"))), OtherPicture);
}

void tst_AircraftSave::copyWithoutPictureGetsBlank()
{
    TestEnvironment env;
    // insertRaw() writes no picture, which is how the source comes to lack one.
    insertRaw(env.db(), QStringLiteral("D-EDST"));
    writeBytes(blankEnvelopeFile(env.dir()), QByteArray("BM blank"));
    env.prompter.answerInput(QStringLiteral("D-ENEW"));
    QVERIFY(copyAircraft(env.db(), env.prompter, env.dir(), QStringLiteral("D-EDST")));
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-ENEW.BMP"))), QByteArray("BM blank"));

    // A source picture written by another program with a lower-case extension is found.
    writeBytes(env.path(QStringLiteral("D-EDST.bmp")), Picture);
    // A different registration is needed, because D-ENEW now exists and would be refused. The
    // source is the same aircraft, which has gained a picture since the first copy.
    env.prompter.answerInput(QStringLiteral("D-ELOW"));
    QVERIFY(copyAircraft(env.db(), env.prompter, env.dir(), QStringLiteral("D-EDST")));
    // The copy gets the upper-case extension even though the source file has .bmp.
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-ELOW.BMP"))), Picture);
}

void tst_AircraftSave::deleteRemovesRowAndPicture_data()
{
    QTest::addColumn<QString>("pictureFile");
    QTest::newRow("upper-case extension") << "D-EDST.BMP";
    QTest::newRow("lower-case extension") << "D-EDST.bmp";
    // An empty name means that the test writes no picture file; the delete must still succeed.
    QTest::newRow("no picture") << "";
}

void tst_AircraftSave::deleteRemovesRowAndPicture()
{
    QFETCH(QString, pictureFile);
    TestEnvironment env;
    insertRaw(env.db(), QStringLiteral("D-EDST"));
    // A second aircraft with its own picture shows whether a delete reaches further than the
    // registration it was given.
    insertRaw(env.db(), QStringLiteral("D-EOTH"));
    writeBytes(env.path(QStringLiteral("D-EOTH.BMP")), OtherPicture);
    if (!pictureFile.isEmpty()) {
        writeBytes(env.path(pictureFile), Picture);
    }

    // This answer serves the first question only. The second delete below is asked again and goes
    // ahead.
    env.prompter.answer(Answer::Cancel);
    QVERIFY(!deleteAircraft(env.db(), env.prompter, env.dir(), QStringLiteral("D-EDST")));
    QCOMPARE(tableContents(env.db()).size(), 2);

    QVERIFY(deleteAircraft(env.db(), env.prompter, env.dir(), QStringLiteral("D-EDST")));
    // The same question appears twice, once for the cancelled delete and once for the confirmed
    // one.
    QCOMPARE(env.prompter.texts(), QStringList(2, QStringLiteral("Delete D-EDST, Are you sure ?")));
    QCOMPARE(env.prompter.shown[1].icon, MessageIcon::Question);
    QCOMPARE(env.prompter.shown[1].buttons, MessageButtons::OkCancel);
    QCOMPARE(aircraftListLines(env.db(), true), QStringList{"D-EOTH C172"});
    QVERIFY(!QFile::exists(env.path(QStringLiteral("D-EDST.BMP"))));
    // Both spellings are checked whichever one the row created, as on a case-sensitive file system
    // they are two different files.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("D-EDST.bmp"))));
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-EOTH.BMP"))), OtherPicture);
}

// Envelope points and flight plan fields live in tables of their own, so copying or deleting the
// acdata row alone would lose them or leave them behind.
void tst_AircraftSave::copyAndDeleteCarryTheAircraftsRows()
{
    TestEnvironment env;
    insertRaw(env.db(), QStringLiteral("D-EDST"));
    insertRaw(env.db(), QStringLiteral("D-EOTH"));
    NavDatabase& db = env.db();
    // Both aircraft get identical rows. D-EOTH takes no part in the copy or the delete, so any
    // change to its rows means that a statement was not limited to one registration.
    for (const char* r : {"D-EDST", "D-EOTH"}) {
        writeEnvelope(db, QString::fromLatin1(r), {{2.0, 600}, {2.1, 700}, {2.2, 800}});
        db.execute(QStringLiteral("INSERT INTO acflightplan (registration, wake, colour) VALUES "
                                  "(?, 'L', 'WHITE RED')"),
                   {QString::fromLatin1(r)});
    }
    // Flattens an aircraft's rows from both tables into lines of text, the points in seq order
    // followed by the flight plan. The second point gives "1 2.1 700" and the plan gives "L/WHITE
    // RED". The registration is left out, so the lines of two aircraft can be compared directly.
    auto rowsOf = [&](const char* registration) {
        QStringList rows;
        for (const Row& r : db.query(QStringLiteral("SELECT seq, cg, weight FROM acenvelope WHERE "
                                                    "registration=? ORDER BY seq"),
                                     {QString::fromLatin1(registration)})) {
            rows << QStringLiteral("%1 %2 %3")
                        .arg(r.value(QStringLiteral("seq")).toInt())
                        .arg(r.value(QStringLiteral("cg")).toDouble())
                        .arg(r.value(QStringLiteral("weight")).toDouble());
        }
        for (const Row& r : db.query(QStringLiteral("SELECT wake, colour FROM acflightplan "
                                                    "WHERE registration=?"),
                                     {QString::fromLatin1(registration)})) {
            rows << r.text(QStringLiteral("wake")) + QLatin1Char('/') +
                        r.text(QStringLiteral("colour"));
        }
        return rows;
    };
    const QStringList source = rowsOf("D-EDST");
    // Fixes the starting state, with seq counted from 0. Without it the later comparisons would
    // also pass if all the lists were empty.
    QCOMPARE(source, (QStringList{"0 2 600", "1 2.1 700", "2 2.2 800", "L/WHITE RED"}));

    env.prompter.answerInput(QStringLiteral("D-ECPY"));
    QVERIFY(copyAircraft(db, env.prompter, env.dir(), QStringLiteral("D-EDST")));
    QCOMPARE(rowsOf("D-ECPY"), source);
    // Copying must not move the rows away from the source.
    QCOMPARE(rowsOf("D-EDST"), source);

    QVERIFY(deleteAircraft(db, env.prompter, env.dir(), QStringLiteral("D-EDST")));
    QCOMPARE(rowsOf("D-EDST"), QStringList());
    // The copy was made from D-EDST but owns its rows, so deleting the source leaves them in
    // place.
    QCOMPARE(rowsOf("D-ECPY"), source);
    QCOMPARE(rowsOf("D-EOTH"), source);
    const QList<EnvelopePoint> envelope{{2.0, 600}, {2.1, 700}, {2.2, 800}};
    QCOMPARE(readEnvelope(db, QStringLiteral("D-ECPY")), envelope);
    // Writing an empty list removes the stored points instead of leaving the old ones.
    writeEnvelope(db, QStringLiteral("D-ECPY"), {});
    QVERIFY(readEnvelope(db, QStringLiteral("D-ECPY")).isEmpty());
}

void tst_AircraftSave::saveCarriesTheEnvelope_data()
{
    QTest::addColumn<AircraftSaveMode>("mode");
    QTest::newRow("add") << AircraftSaveMode::Add;
    QTest::newRow("modify") << AircraftSaveMode::Modify;
}

void tst_AircraftSave::saveCarriesTheEnvelope()
{
    QFETCH(AircraftSaveMode, mode);
    TestEnvironment env;
    // Rows left by an earlier aircraft of that registration never join the new envelope.
    writeEnvelope(env.db(), QStringLiteral("D-EDST"), {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1.5, 0.5}});
    // In add mode the old points are there without an aircraft row, so the add itself has to clear
    // them away.
    if (mode == AircraftSaveMode::Modify) {
        QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add,
                             typedAircraft(), Picture));
    }
    AircraftFields f = typedAircraft();
    // Five points, as many as the leftover envelope has, so a mere count would not tell the two
    // apart; the values do.
    f.envelope = {{35.5, 1500}, {35.5, 1950}, {39.25, 2300}, {47.3, 2300}, {47.3, 1500}};
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), mode, f, Picture));
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(readAircraft(env.db(), QStringLiteral("D-EDST")), f);

    // Emptied: the aircraft has no numeric envelope any more.
    f.envelope.clear();
    QVERIFY(
        SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Modify, f, std::nullopt));
    // The query has no WHERE clause, so no point may remain under any registration. The envelope
    // is part of the fields: an empty one clears the stored points, unlike a flight plan left out
    // of the call, which is kept.
    QVERIFY(env.db().query(QStringLiteral("SELECT * FROM acenvelope")).isEmpty());
}

void tst_AircraftSave::refusedEnvelopeWritesNothing()
{
    TestEnvironment env;
    AircraftFields f = typedAircraft();
    // Two points are one short of the three that the envelope needs; everything else is valid.
    f.envelope = {{35.5, 1500}, {47.3, 2300}};
    QVERIFY(!SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, f, Picture));
    // This text comes without the "Error message: " prefix that the refused values and the picture
    // errors carry, though the title is the same.
    QCOMPARE(env.prompter.texts(),
             QStringList{"The numeric CG envelope needs at least three points; it has 2."});
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Error Entering Values"));
    QVERIFY(tableContents(env.db()).isEmpty());
    QVERIFY(env.db().query(QStringLiteral("SELECT * FROM acenvelope")).isEmpty());
    QVERIFY(!QFile::exists(env.path(QStringLiteral("D-EDST.BMP"))));
}

void tst_AircraftSave::failedSaveWritesNeitherRowNorEnvelope_data()
{
    QTest::addColumn<bool>("rowRefused");
    // In the first row a bad figure stops the save, in the second the fields are valid and the
    // database itself refuses an envelope point.
    QTest::newRow("row refused") << true;
    QTest::newRow("envelope refused by the database") << false;
}

// Row and envelope are one unit of work: whichever of them the database refuses, the stored
// aircraft stays as it was.
void tst_AircraftSave::failedSaveWritesNeitherRowNorEnvelope()
{
    QFETCH(bool, rowRefused);
    TestEnvironment env;
    AircraftFields f = typedAircraft();
    // Three points, so seq runs from 0 to 2. The trigger created below waits for seq 3, which only
    // the new envelope of four points reaches.
    const QList<EnvelopePoint> stored{{35.5, 1500}, {35.5, 1950}, {47.3, 1950}};
    f.envelope = stored;
    QVERIFY(SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Add, f, Picture));
    const auto before = tableContents(env.db());

    // The mass changes as well, so a row that was stored although its envelope failed would show
    // in the table comparison.
    f.mtow = QStringLiteral("1300");
    f.envelope = {{35.5, 1500}, {35.5, 2300}, {47.3, 2300}, {47.3, 1500}};
    if (rowRefused) {
        f.ew = QStringLiteral("7o1");
    } else {
        // Points 0 to 2 pass and the fourth raises the error, so the refusal comes in the middle
        // of writing the envelope. Row and old points can then only be intact if the whole unit of
        // work is undone.
        env.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON acenvelope "
                                        "WHEN NEW.seq = 3 BEGIN SELECT RAISE(ABORT, 'refused'); "
                                        "END"));
    }
    QVERIFY(!SaveAircraft(env.db(), env.prompter, env.dir(), AircraftSaveMode::Modify, f,
                          OtherPicture));
    QCOMPARE(env.prompter.shown.size(), 1);
    QCOMPARE(tableContents(env.db()), before);
    QCOMPARE(readEnvelope(env.db(), QStringLiteral("D-EDST")), stored);
    // The picture must match the row that was kept, so OtherPicture must not have reached the
    // file.
    QCOMPARE(fileBytes(env.path(QStringLiteral("D-EDST.BMP"))), Picture);
}

// ---- Path safety ----------------------------------------------------------------------------

namespace {

// Every file and folder below `root` but outside `except`, with a digest of each file's bytes.
QMap<QString, QByteArray> snapshot(const QString& root, const QString& except)
{
    QMap<QString, QByteArray> found;
    // Hidden entries have to be included, because .profile is one of the files watched. Without
    // NoDotAndDotDot the dot entries would be listed too.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash keeps the exception to the folder itself and what lies below it; a neighbour
        // such as outer/work2 would still be watched.
        if (path == except || path.startsWith(except + QLatin1Char('/'))) {
            continue;
        }
        const QFileInfo info(path);
        // Comparing two such maps shows created, deleted and changed files. The three bytes of
        // "dir" cannot equal a 20-byte SHA-1 digest, so a folder replaced by a file shows as well.
        found.insert(path, info.isDir() ? QByteArray("dir")
                                        : QCryptographicHash::hash(fileBytes(path),
                                                                   QCryptographicHash::Sha1));
    }
    return found;
}

} // namespace

// The relative names are chosen to meet the files laid out in the test. From outer/work, "../x"
// leads to outer/x.BMP and "../../.profile" to .profile.BMP at the top of the scratch folder,
// while "a/b" stays inside the working folder but names a file in a subfolder.
void tst_AircraftSave::hostileRegistrationsStayInside_data()
{
    QTest::addColumn<QString>("registration");
    QTest::newRow("../x") << "../x";
    QTest::newRow("../../.profile") << "../../.profile";
    QTest::newRow("/tmp/x") << "/tmp/x";
    QTest::newRow("a/b") << "a/b";
    QTest::newRow("a\\b") << "a\\b";
    QTest::newRow(".") << ".";
    QTest::newRow("..") << "..";
    // Longer than the 255 bytes that common file systems allow for one file name.
    QTest::newRow("300 characters") << QString(300, QLatin1Char('A'));
    QTest::newRow("newline") << "D-E\nX";
    // Put together from pieces, because a plain literal would end at the NUL on conversion and
    // leave "D-E", which holds nothing unusual.
    QTest::newRow("NUL") << QStringLiteral("D-E") + QChar(0) + QStringLiteral("X");
}

void tst_AircraftSave::hostileRegistrationsStayInside()
{
    QFETCH(QString, registration);
    // The watched folder: outer/work is the working folder, with the database in it; everything
    // around it is watched.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString work = scratch.filePath(QStringLiteral("outer/work"));
    // Creates the parent folders too. The subfolder a must exist, otherwise "a/b" would fail for
    // want of a folder and prove nothing.
    QVERIFY(QDir().mkpath(work + QStringLiteral("/a")));
    // Files lie where the registrations would lead, with and without the extension. Each holds its
    // own name, so content copied from one to another would be noticed.
    for (const char* name : {"outer/x.BMP", "outer/x", ".profile", ".profile.BMP", "x.BMP"}) {
        writeBytes(scratch.filePath(QString::fromLatin1(name)), QByteArray("keep ") + name);
    }
    writeBytes(work + QStringLiteral("/a/b.BMP"), QByteArray("keep a/b"));
    writeBytes(blankEnvelopeFile(work), QByteArray("BM blank"));
    // This path lies outside the scratch folder and may already exist on the machine, so the test
    // only demands that its existence does not change.
    const bool tmpXExisted = QFile::exists(QStringLiteral("/tmp/x.BMP"));
    // Taken after the last of the watched files is written and before the first operation, so the
    // later difference can only come from the calls under test.
    const auto watched = snapshot(scratch.path(), work);

    // This environment supplies the settings, prompter and launcher. The database and working
    // folder used below are the test's own, since the folders around them have to be watched.
    TestEnvironment env(TestEnvironment::Content::Empty);
    auto db = NavDatabase::create(work + QStringLiteral("/corvane.mdb"), TestPassword);
    Schema::create(*db);
    AppContext ctx{*db, env.settings, env.machine, env.preferences, env.prompter, env.launcher};
    ScriptedPrompter& prompter = env.prompter;

    // Typed into a new aircraft: refused before anything is written.
    AircraftFields typed = typedAircraft();
    typed.registration = registration;
    QVERIFY(!SaveAircraft(*db, prompter, work, AircraftSaveMode::Add, typed, Picture));
    QCOMPARE(prompter.shown.size(), 1);
    QVERIFY2(prompter.shown[0].text.contains(QStringLiteral("cannot name an envelope picture")),
             qPrintable(prompter.shown[0].text));
    QCOMPARE(prompter.shown[0].title, QStringLiteral("Error Entering Values"));
    // The refused add must leave no row either; the steps further down rely on starting with an
    // empty table.
    QVERIFY(tableContents(*db).isEmpty());
    prompter.clear();

    // The paint launch from the edit window: refused, nothing written, nothing started.
    {
        // The window lives in its own block, so it is closed before the database is changed
        // further down.
        frmAcdata window(ctx);
        window.findChild<QLineEdit*>(QStringLiteral("txtReg"))->setText(registration);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnPaint")),
                          Qt::LeftButton);
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY(prompter.shown[0].text.contains(QStringLiteral("cannot name an envelope picture")));
        // The launcher records attempts, so an empty list means that the paint program was not
        // even asked for.
        QVERIFY(env.launcher.attempts.isEmpty());
        prompter.clear();
    }

    // Arrived from an exchange file: kept as data, its picture never touched.
    insertRaw(*db, QStringLiteral("TEMP"));
    // The insert sees only TEMP; the real registration is then put in by SQL with a bound value,
    // which brings it into the table exactly as given, quotes, newline or 300 characters included.
    db->execute(QStringLiteral("UPDATE acdata SET registration=? WHERE registration='TEMP'"),
                {registration});
    // The row exists this time, so the refusal cannot be put down to a missing record as in
    // modifyOfVanishedRow().
    QVERIFY(!SaveAircraft(*db, prompter, work, AircraftSaveMode::Modify, typed, Picture));
    QCOMPARE(prompter.shown.size(), 1);

    // Copying it rescues its figures under a usable registration, with the blank picture.
    prompter.answerInput(QStringLiteral("D-ESAFE"));
    QVERIFY(copyAircraft(*db, prompter, work, registration));
    QCOMPARE(fileBytes(work + QStringLiteral("/D-ESAFE.BMP")), QByteArray("BM blank"));

    // Copying a usable aircraft to it is refused; the answer is turned into upper case first.
    prompter.answerInput(registration);
    QVERIFY(!copyAircraft(*db, prompter, work, QStringLiteral("D-ESAFE")));
    // The refusals above left their messages behind; they have to go before the delete's own
    // messages are counted.
    prompter.clear();

    // Delete removes the row and says the picture was left alone.
    QVERIFY(deleteAircraft(*db, prompter, work, registration));
    // The first message is the question whether to delete, the second the note about the picture.
    QCOMPARE(prompter.shown.size(), 2);
    QVERIFY(prompter.shown[1].text.startsWith(
        QStringLiteral("The aircraft is deleted. No envelope picture file was touched")));
    // The odd row is gone from the list, so a registration that cannot name a file does not keep
    // its aircraft from being deleted.
    QCOMPARE(aircraftListLines(*db, true), QStringList{"D-ESAFE C172"});

    QCOMPARE(snapshot(scratch.path(), work), watched);
    // The snapshot leaves the working folder out, so the file that "a/b" leads to needs a check of
    // its own.
    QCOMPARE(fileBytes(work + QStringLiteral("/a/b.BMP")), QByteArray("keep a/b"));
    QCOMPARE(QFile::exists(QStringLiteral("/tmp/x.BMP")), tmpXExisted);
}

// frmAcdata is a widget and needs a QApplication, which QTEST_MAIN provides when the widgets
// module is in use. The moc file is included below because a Q_OBJECT class is defined in this
// source file, and it has to come after the class.
QTEST_MAIN(tst_AircraftSave)
#include "tst_aircraftsave.moc"
