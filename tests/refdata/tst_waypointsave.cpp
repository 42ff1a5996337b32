// SPDX-License-Identifier: GPL-3.0-or-later
// Storing a typed waypoint, reading it back for the edit window, and the list lines and queries.
#include "base/error.h"
#include "refdata/waypointlist.h"
#include "refdata/waypointsave.h"
#include "support/testenv.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Every stored value of wpdata in row order, to show that a refused save wrote nothing.
QList<QVariantList> tableContents(NavDatabase& db)
{
    // Rows come in the order they were inserted, so a test can address them by position, as
    // modifyWritesOnlyItsRow does with after[0] to after[2]. Comparing the whole result before and
    // after a save also catches a change to a neighbouring row.
    QList<QVariantList> rows;
    for (const Row& row : db.query(QStringLiteral("SELECT * FROM wpdata ORDER BY rowid"))) {
        rows << row.values();
    }
    return rows;
}

// The table before a save in `mode`: for a modify, the row the edit window was filled from.
QList<QVariantList> prepareFor(WaypointSaveMode mode, NavDatabase& db)
{
    // The row has the same FIR and identifier as typedAerodrome. Without it a modify would be
    // refused with "No current record." and the tests would never reach the refusal they are
    // about. An add starts from the empty table, since this row would make it a duplicate.
    if (mode == WaypointSaveMode::Modify) {
        db.insert(QStringLiteral("wpdata"),
                  waypointRecord(QStringLiteral("EFES"), QStringLiteral("EFHF")));
    }
    return tableContents(db);
}

// A plausible aerodrome as the pilot would type it.
WaypointFields typedAerodrome()
{
    // Passes every check as it stands, so a test changes just the field it is about and can put a
    // refusal down to that field. FIR EFES and identifier EFHF together are the key that the
    // modify tests look for.
    WaypointFields f;
    f.name = QStringLiteral("Helsinki-Malmi");
    f.fir = QStringLiteral("EFES");
    f.ident = QStringLiteral("EFHF");
    f.type = QStringLiteral("AD");
    f.latitude = QStringLiteral("N60 15.27");
    f.longitude = QStringLiteral("E025 02.67");
    f.elevation = QStringLiteral("57");
    f.variation = QStringLiteral("E009");
    f.navAidIdent = QStringLiteral("N/A");
    f.freq = QStringLiteral("120.600");
    f.tranAlt = QStringLiteral("5000");
    f.msa = QStringLiteral("N/A");
    f.taxiOut = QStringLiteral("7.5");
    f.other = QStringLiteral("PPR\nClosed at night");
    return f;
}

// A refused save shows this prefix, then the engine's own description, then RefusedSuffix. The
// texts are compared character for character, so any change of wording in the program has to be
// made here too.
const QString RefusedPrefix = QStringLiteral("Following error occured while trying to save data: ");
const QString RefusedSuffix = QStringLiteral(
    "\r\nSome of the data you tried to save is invalid, please check everything and retry");

} // namespace

// Lets QtTest carry the two enums in data columns, for addColumn and QFETCH.
Q_DECLARE_METATYPE(WaypointSaveMode)
Q_DECLARE_METATYPE(WaypointFilter)

class tst_WaypointSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addStoresTheTypedValues();
    void readBackShowsWhatWasStored();
    void duplicateOnAdd();
    void modifyWritesOnlyItsRow();
    void modifyOfAVanishedRow();
    void invalidCoordinates_data();
    void invalidCoordinates();
    void typedNumbers_data();
    void typedNumbers();
    void refusedValues_data();
    void refusedValues();
    void hostileTextStoredVerbatim();
    void newWaypointDefaults_data();
    void newWaypointDefaults();
    void listLines_data();
    void listLines();
    void listFilters_data();
    void listFilters();
    void deleteAsksFirst();
};

void tst_WaypointSave::addStoresTheTypedValues()
{
    TestEnvironment env;
    // SaveWaypoint reports success by its return value and stays silent, so both the result and
    // the empty prompter are checked.
    QVERIFY(SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Add, typedAerodrome()));
    QVERIFY(env.prompter.shown.isEmpty());

    const Row row = env.db().query(QStringLiteral("SELECT * FROM wpdata")).first();
    QCOMPARE(row.text("wp_name"), QStringLiteral("Helsinki-Malmi"));
    QCOMPARE(row.text("wp_fir"), QStringLiteral("EFES"));
    QCOMPARE(row.text("icao_name"), QStringLiteral("EFHF"));
    QCOMPARE(row.text("Type"), QStringLiteral("AD"));
    // N60 15.27 is stored as 60 * 100 + 15.27 in single precision, about 6015.27002. QCOMPARE
    // allows doubles to differ by only about one part in 10^12, so comparing with the plain
    // 6015.27 would fail.
    QCOMPARE(row.value("latitude").toDouble(), double(6015.27f));
    QCOMPARE(row.value("longitude").toDouble(), double(2502.67f));
    QCOMPARE(row.value("elevation").toDouble(), 57.0);
    // East is positive: E009 becomes 9. A western variation is stored negative.
    QCOMPARE(row.value("Var").toDouble(), 9.0);
    QCOMPARE(row.text("nav_aid_ident"), QStringLiteral("N/A"));
    // The frequency is text and keeps its trailing zero, unlike the elevation, the transition
    // altitude and the taxi time, which are stored as numbers.
    QCOMPARE(row.text("freq"), QStringLiteral("120.600"));
    QCOMPARE(row.value("tran_alt").toDouble(), 5000.0);
    QCOMPARE(row.text("MSA"), QStringLiteral("N/A"));
    QCOMPARE(row.value("taxi_out").toDouble(), 7.5);
    // Lines of the notes kept apart by CR LF, as the exchange file expects them.
    QCOMPARE(row.text("other_info"), QStringLiteral("PPR\r\nClosed at night"));
}

void tst_WaypointSave::readBackShowsWhatWasStored()
{
    TestEnvironment env;
    WaypointFields typed = typedAerodrome();
    // South and west, so that the sign has to survive both ways: the letter turns into a negative
    // number on saving and must come back as the letter.
    typed.latitude = QStringLiteral("S33 52.10");
    typed.longitude = QStringLiteral("W118 24.00");
    typed.variation = QStringLiteral("W012");
    typed.elevation = QStringLiteral("1000000"); // no exponent, or a resave would store 1
    QVERIFY(SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Add, typed));

    const WaypointFields shown =
        readWaypoint(env.db(), {QStringLiteral("EFES"), QStringLiteral("EFHF")});
    QCOMPARE(shown.latitude, QStringLiteral("S33 52.10"));
    QCOMPARE(shown.longitude, QStringLiteral("W118 24.00"));
    QCOMPARE(shown.variation, QStringLiteral("W012"));
    QCOMPARE(shown.elevation, QStringLiteral("1000000"));
    QCOMPARE(shown.taxiOut, QStringLiteral("7.5"));
    // The notes were stored with CR LF between the lines and are handed to the window with a bare
    // LF again.
    QCOMPARE(shown.other, QStringLiteral("PPR\nClosed at night"));
    QCOMPARE(shown.name, typed.name);
    QCOMPARE(shown.type, typed.type);
    QCOMPARE(shown.freq, typed.freq);

    // Saving the window unchanged stores the same row.
    const auto before = tableContents(env.db());
    // Guards the round trip of all fields at once: if any text were read back in a form that is
    // stored differently, the row would change each time a pilot opened and saved it.
    QVERIFY(SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Modify, shown));
    QCOMPARE(tableContents(env.db()), before);

    // A key without a row is an exception and not a set of empty fields, so a caller must be ready
    // to catch Error.
    QVERIFY_THROWS_EXCEPTION(
        Error, readWaypoint(env.db(), {QStringLiteral("EFES"), QStringLiteral("NONE")}));
}

void tst_WaypointSave::duplicateOnAdd()
{
    TestEnvironment env;
    QVERIFY(SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Add, typedAerodrome()));
    const auto before = tableContents(env.db());

    // Only the name differs from the stored row. The refusal therefore shows that FIR and
    // identifier alone decide what counts as a duplicate.
    WaypointFields again = typedAerodrome();
    again.name = QStringLiteral("Another name");
    QVERIFY(!SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Add, again));
    QCOMPARE(env.prompter.shown.size(), 1);
    const auto& m = env.prompter.shown.first();
    QCOMPARE(m.text, QStringLiteral("You tried to add a waypoint that already exists. Please check "
                                    "the values and try again"));
    QCOMPARE(m.icon, MessageIcon::Exclamation);
    QCOMPARE(m.buttons, MessageButtons::Ok);
    QCOMPARE(m.title, QStringLiteral("Waypoint already exists"));
    // The first name must still be there: a refused add neither overwrites the stored row nor adds
    // a second one.
    QCOMPARE(tableContents(env.db()), before);

    // The same identifier in another FIR is another waypoint; a differently cased one too.
    env.prompter.clear();
    again.fir = QStringLiteral("ESAA");
    QVERIFY(SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Add, again));
    again.fir = QStringLiteral("EFES");
    again.ident = QStringLiteral("efhf");
    QVERIFY(SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Add, again));
    QVERIFY(env.prompter.shown.isEmpty());
    // The original, the one in ESAA and the lower-case "efhf" in EFES. The key is compared with
    // letter case, so the last is no duplicate of EFHF.
    QCOMPARE(tableContents(env.db()).size(), 3);
}

void tst_WaypointSave::modifyWritesOnlyItsRow()
{
    TestEnvironment env;
    // Three rows around one key: the target, the same identifier in another FIR, and another
    // identifier in the same FIR. An update that matched on only one half of the key would change
    // the second or the third row.
    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("EFES"), QStringLiteral("EFHF")));
    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("ESAA"), QStringLiteral("EFHF")));
    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("EFES"), QStringLiteral("EFHK")));
    const auto before = tableContents(env.db());

    QVERIFY(SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Modify, typedAerodrome()));
    QVERIFY(env.prompter.shown.isEmpty());
    const auto after = tableContents(env.db());
    QCOMPARE(after.size(), 3);
    QCOMPARE(after[1], before[1]);
    QCOMPARE(after[2], before[2]);
    // The first column is the name. It is checked so that the test cannot pass by writing nothing
    // at all.
    QCOMPARE(after[0][0].toString(), QStringLiteral("Helsinki-Malmi"));
}

void tst_WaypointSave::modifyOfAVanishedRow()
{
    TestEnvironment env;
    // The table is empty, as if the row had been deleted while the edit window was open. A modify
    // must then fail and must not fall back to adding the waypoint.
    QVERIFY(!SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Modify, typedAerodrome()));
    QCOMPARE(env.prompter.texts(),
             QStringList{RefusedPrefix + QStringLiteral("No current record.") + RefusedSuffix});
    QVERIFY(tableContents(env.db()).isEmpty());
}

void tst_WaypointSave::invalidCoordinates_data()
{
    QTest::addColumn<WaypointSaveMode>("mode");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("variation");
    QTest::addColumn<QStringList>("messages");
    // The expected texts keep the order in which the fields are checked: latitude, longitude,
    // variation. Each faulty field brings its own message in the same save.
    const QString lat = QStringLiteral("Check Format for latitude");
    const QString lon = QStringLiteral("Check format for Longitude");
    const QString var = QStringLiteral("Check format for Variation");
    // Emptied masked fields hold only their prompt and fixed characters.
    QTest::newRow("all three emptied, add") << WaypointSaveMode::Add << "___ __.__"
                                            << "____ __.__"
                                            << "____" << QStringList{lat, lon, var};
    // The smallest steps past the limits: a hundredth of a minute beyond 90 and 180 degrees, and
    // one whole degree for the variation, which has no minutes.
    QTest::newRow("all three beyond range, modify") << WaypointSaveMode::Modify << "N90 00.01"
                                                    << "E180 00.01"
                                                    << "E181" << QStringList{lat, lon, var};
    // The digits are in range and only the letter is wrong, as X is no hemisphere. The row below
    // does the same with N, a letter that is valid for a latitude but not for a variation.
    QTest::newRow("longitude only") << WaypointSaveMode::Add << "N60 00.00"
                                    << "X025 00.00"
                                    << "E007" << QStringList{lon};
    QTest::newRow("variation only") << WaypointSaveMode::Modify << "N60 00.00"
                                    << "E025 00.00"
                                    << "N007" << QStringList{var};
}

void tst_WaypointSave::invalidCoordinates()
{
    QFETCH(WaypointSaveMode, mode);
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(QString, variation);
    QFETCH(QStringList, messages);
    TestEnvironment env;
    // Taken after prepareFor has stored its row, so a modify is compared with the row it was about
    // to change.
    const auto before = prepareFor(mode, env.db());

    WaypointFields f = typedAerodrome();
    f.latitude = latitude;
    f.longitude = longitude;
    f.variation = variation;
    QVERIFY(!SaveWaypoint(env.db(), env.prompter, mode, f));
    QCOMPARE(env.prompter.texts(), messages);
    QCOMPARE(tableContents(env.db()), before);
}

void tst_WaypointSave::typedNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    // Text without a leading number is stored as 0 and not refused, in contrast to the
    // coordinates, where a bad format stops the save.
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("N/A") << "N/A" << 0.0;
    // Reading skips blanks and ends at the first character that cannot belong to the number: " 1
    // 500 ft" gives 1500.
    QTest::newRow("blanks skipped, unit ignored") << " 1 500 ft" << 1500.0;
    QTest::newRow("decimal point") << "12.5" << 12.5;
    // The comma is no decimal sign here but ends the number, so "12,5" gives 12 and the half is
    // dropped without a message.
    QTest::newRow("comma stops") << "12,5" << 12.0;
    QTest::newRow("negative") << "-40" << -40.0;
}

void tst_WaypointSave::typedNumbers()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    TestEnvironment env;
    WaypointFields f = typedAerodrome();
    // The same text goes into all three number fields, to show that they are read by the same
    // rule.
    f.elevation = typed;
    f.tranAlt = typed;
    f.taxiOut = typed;
    QVERIFY(SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Add, f));
    const Row row = env.db().query(QStringLiteral("SELECT * FROM wpdata")).first();
    QCOMPARE(row.value("elevation").toDouble(), stored);
    QCOMPARE(row.value("tran_alt").toDouble(), stored);
    QCOMPARE(row.value("taxi_out").toDouble(), stored);
}

void tst_WaypointSave::refusedValues_data()
{
    QTest::addColumn<WaypointSaveMode>("mode");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description"); // the start of the engine's description
    // The placeholder takes the column's name, such as wp_name, and not the name of the field in
    // WaypointFields.
    const QString tooLong = QStringLiteral("The field '%1' is too small");
    for (const WaypointSaveMode mode : {WaypointSaveMode::Add, WaypointSaveMode::Modify}) {
        const char* m = mode == WaypointSaveMode::Add ? "add" : "modify";
        QTest::addRow("%s: name of 51 characters", m)
            << mode << "name" << QString(51, QLatin1Char('x')) << tooLong.arg("wp_name");
        QTest::addRow("%s: frequency of 21 characters", m)
            << mode << "freq" << QString(21, QLatin1Char('1')) << tooLong.arg("freq");
        // 400 nines is about 1e400, above the largest double of roughly 1.8e308, so the text reads
        // as a number but cannot be held as one.
        QTest::addRow("%s: elevation beyond any number", m)
            << mode << "elevation" << QString(400, QLatin1Char('9')) << "Overflow";
    }
    // Identifier and FIR are tried on add only. In a modify they are the key, and a changed key
    // would find no row and be refused for that reason instead.
    QTest::newRow("add: identifier of 21 characters")
        << WaypointSaveMode::Add << "ident" << QString(21, QLatin1Char('A'))
        << tooLong.arg("icao_name");
    QTest::newRow("add: FIR of 11 characters")
        << WaypointSaveMode::Add << "fir" << QString(11, QLatin1Char('A')) << tooLong.arg("wp_fir");
}

void tst_WaypointSave::refusedValues()
{
    QFETCH(WaypointSaveMode, mode);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, description);
    TestEnvironment env;
    const auto before = prepareFor(mode, env.db());

    WaypointFields f = typedAerodrome();
    // Turns the data row's field name into a pointer to the member to overwrite. Any name not
    // listed ends up at fir, so a new field in the data needs its own branch here.
    QString* target = field == QLatin1String("name")        ? &f.name
                      : field == QLatin1String("freq")      ? &f.freq
                      : field == QLatin1String("elevation") ? &f.elevation
                      : field == QLatin1String("ident")     ? &f.ident
                                                            : &f.fir;
    *target = text;
    QVERIFY(!SaveWaypoint(env.db(), env.prompter, mode, f));

    QCOMPARE(env.prompter.shown.size(), 1);
    const auto& m = env.prompter.shown.first();
    // Only the start of the engine's description is compared, as the data gives no more than that.
    // On failure the whole message is printed.
    QVERIFY2(m.text.startsWith(RefusedPrefix + description), qPrintable(m.text));
    QVERIFY(m.text.endsWith(RefusedSuffix));
    QCOMPARE(m.icon, MessageIcon::Exclamation);
    QCOMPARE(m.buttons, MessageButtons::Ok);
    QCOMPARE(m.title, QStringLiteral("Error Entering Values"));
    QCOMPARE(tableContents(env.db()), before);
}

void tst_WaypointSave::hostileTextStoredVerbatim()
{
    TestEnvironment env;
    const QString drop = QStringLiteral("x'); DROP TABLE wpdata;--");
    WaypointFields f = typedAerodrome();
    f.name = QStringLiteral("O'Hare \"Intl\" ") + drop;
    // Cut to 20 characters, "x'); DROP TABLE wpda", because an identifier of 21 is refused. The
    // quote that matters is still in it.
    f.ident = drop.left(20);
    f.fir = QStringLiteral("E'F\"S");
    f.msa = QStringLiteral("' OR 1=1 --");
    f.other = drop;
    QVERIFY(SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Add, f));
    // The duplicate rule compares the same texts as values too.
    QVERIFY(!SaveWaypoint(env.db(), env.prompter, WaypointSaveMode::Add, f));
    // The one message comes from the second save. Had the quotes upset the lookup, the add would
    // have gone through or failed in another way.
    QCOMPARE(env.prompter.shown.size(), 1);

    const WaypointFields shown = readWaypoint(env.db(), {f.fir, f.ident});
    QCOMPARE(shown.name, f.name);
    QCOMPARE(shown.ident, f.ident);
    QCOMPARE(shown.fir, f.fir);
    QCOMPARE(shown.msa, f.msa);
    QCOMPARE(shown.other, f.other);
    const auto lines = listWaypoints(env.db(), WaypointFilter::All);
    QCOMPARE(lines.size(), size_t(1));
    // The list entry carries the key as raw values, so a caller can hand it to readWaypoint or to
    // the delete without taking the line apart.
    QCOMPARE(lines[0].key, (WaypointKey{f.fir, f.ident}));
}

void tst_WaypointSave::newWaypointDefaults_data()
{
    QTest::addColumn<WaypointFilter>("filter");
    QTest::addColumn<QString>("type");
    // With no type filter the new waypoint starts as a Rep. The other filters give their own type,
    // so the new point appears in the list it was added from.
    QTest::newRow("All") << WaypointFilter::All << "Rep";
    QTest::newRow("AD's") << WaypointFilter::AD << "AD";
    QTest::newRow("Nav's") << WaypointFilter::Nav << "Nav";
    QTest::newRow("Rep's") << WaypointFilter::Rep << "Rep";
}

void tst_WaypointSave::newWaypointDefaults()
{
    QFETCH(WaypointFilter, filter);
    QFETCH(QString, type);
    Preferences prefs;
    prefs.defFIR = QStringLiteral("ESAA");
    prefs.defTaxi = QStringLiteral("12");
    const WaypointFields f = newWaypointFields(prefs, filter);
    QCOMPARE(f.type, type);
    QCOMPARE(f.fir, QStringLiteral("ESAA"));
    QCOMPARE(f.taxiOut, QStringLiteral("12"));
    const QString na = QStringLiteral("N/A");
    // These texts start as N/A and not empty, while position and variation start at zero in the
    // form their masked fields show.
    for (const QString& text : {f.name, f.ident, f.navAidIdent, f.freq, f.msa, f.other}) {
        QCOMPARE(text, na);
    }
    QCOMPARE(f.latitude, QStringLiteral("N00 00.00"));
    QCOMPARE(f.longitude, QStringLiteral("E000 00.00"));
    QCOMPARE(f.variation, QStringLiteral("E000"));
    QCOMPARE(f.elevation, QStringLiteral("0"));
    QCOMPARE(f.tranAlt, QStringLiteral("0"));
}

void tst_WaypointSave::listLines_data()
{
    QTest::addColumn<QString>("fir");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("line");
    // An identifier is padded to 15 characters and followed by two blanks: EFHK gets 13 blanks
    // after it. With the FIR and its two blanks in front, the name starts at position 23.
    QTest::newRow("four letters") << "EFES"
                                  << "EFHK"
                                  << "EFES  EFHK             Helsinki";
    QTest::newRow("fifteen, no blanks added") << "EFES"
                                              << "ABCDEFGHIJKLMNO"
                                              << "EFES  ABCDEFGHIJKLMNO  Helsinki";
    // Longer than the column, so the name moves two places to the right. The identifier stays
    // whole, at the price of the alignment.
    QTest::newRow("seventeen, not cut") << "EFES"
                                        << "ABCDEFGHIJKLMNOPQ"
                                        << "EFES  ABCDEFGHIJKLMNOPQ  Helsinki";
    QTest::newRow("blank inside") << "EFES"
                                  << "AB C"
                                  << "EFES  AB C             Helsinki";
}

void tst_WaypointSave::listLines()
{
    QFETCH(QString, fir);
    QFETCH(QString, ident);
    QFETCH(QString, line);
    QCOMPARE(waypointListLine(fir, ident, QStringLiteral("Helsinki")), line);
    // The header's columns stand over a four-letter FIR and a padded identifier.
    QCOMPARE(waypointListHeader().indexOf(QLatin1String("Ident")), 6);
    QCOMPARE(waypointListHeader().indexOf(QLatin1String("Name")), 6 + 17);
}

void tst_WaypointSave::listFilters_data()
{
    QTest::addColumn<WaypointFilter>("filter");
    QTest::addColumn<QStringList>("idents");
    // Sorted by FIR and then by identifier: EFHK appears once among the EFES rows and again after
    // them for ESAA. NOPE, stored with type "ad", is found here only, since no type filter matches
    // it.
    QTest::newRow("All") << WaypointFilter::All
                         << QStringList{"AB", "AB C", "EFHK", "HEL", "NOPE", "EFHK", "ZULU"};
    QTest::newRow("AD's") << WaypointFilter::AD << QStringList{"EFHK", "EFHK"};
    QTest::newRow("Nav's") << WaypointFilter::Nav << QStringList{"HEL"};
    QTest::newRow("Rep's") << WaypointFilter::Rep << QStringList{"AB", "AB C", "ZULU"};
}

void tst_WaypointSave::listFilters()
{
    QFETCH(WaypointFilter, filter);
    QFETCH(QStringList, idents);
    TestEnvironment env;
    // Stored out of order, and types compared exactly.
    const QList<Record> rows{
        waypointRecord("ESAA", "EFHK", "AD"),  waypointRecord("EFES", "HEL", "Nav"),
        waypointRecord("EFES", "EFHK", "AD"),  waypointRecord("EFES", "AB C", "Rep"),
        waypointRecord("ESAA", "ZULU", "Rep"), waypointRecord("EFES", "AB", "Rep"),
        waypointRecord("EFES", "NOPE", "ad"),
    };
    for (const Record& r : rows) {
        env.db().insert(QStringLiteral("wpdata"), r);
    }

    QStringList listed;
    for (const WaypointListEntry& e : listWaypoints(env.db(), filter)) {
        listed << e.key.ident;
        // The test records are named after their identifier, as in "HEL name", so the whole
        // expected line can be built from the key.
        QCOMPARE(e.line, waypointListLine(e.key.fir, e.key.ident, e.key.ident + " name"));
    }
    QCOMPARE(listed, idents);

    env.db().execute(QStringLiteral("DELETE FROM wpdata"));
    QVERIFY(listWaypoints(env.db(), filter).empty());
    // The second argument puts a blank in front of the count. The windows show that form once the
    // list has been listed again.
    QCOMPARE(waypointCountText(0, true), QStringLiteral(" 0 Items"));
    QCOMPARE(waypointCountText(11, false), QStringLiteral("11 Items"));
}

void tst_WaypointSave::deleteAsksFirst()
{
    TestEnvironment env;
    env.db().insert(QStringLiteral("wpdata"), waypointRecord("EFES", "AB"));
    // The two identifiers begin with the same word, so a delete that took only the part before the
    // blank would remove AB.
    env.db().insert(QStringLiteral("wpdata"), waypointRecord("EFES", "AB C"));
    const WaypointKey key{QStringLiteral("EFES"), QStringLiteral("AB C")};

    env.prompter.answer(Answer::Cancel);
    QVERIFY(!confirmAndDeleteWaypoint(env.db(), env.prompter, key));
    QCOMPARE(tableContents(env.db()).size(), 2);

    // No answer is set for this call. The Cancel above served one question, and the prompter then
    // confirms.
    QVERIFY(confirmAndDeleteWaypoint(env.db(), env.prompter, key));
    const auto left = listWaypoints(env.db(), WaypointFilter::All);
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left[0].key.ident, QStringLiteral("AB"));

    QCOMPARE(env.prompter.shown.size(), 2);
    // The question must be the same both times, whatever was answered.
    for (const auto& m : env.prompter.shown) {
        QCOMPARE(m.text, QStringLiteral("Delete AB C in EFES FIR, Are you sure ?"));
        QCOMPARE(m.icon, MessageIcon::Question);
        QCOMPARE(m.buttons, MessageButtons::OkCancel);
        QCOMPARE(m.title, QStringLiteral("Corvane"));
    }
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_WaypointSave)
#include "tst_waypointsave.moc"
