// SPDX-License-Identifier: GPL-3.0-or-later
// The OurAirports import: the CSV reading, the conversion of positions and variation, the mapping
// of both files into waypoints, the keep and replace choices and the refusals.
#include "base/error.h"
#include "base/progress.h"
#include "exchange/csvreader.h"
#include "exchange/exportdatabase.h"
#include "exchange/importfile.h"
#include "exchange/ourairports.h"
#include "exchangefixture.h"
#include "nav/navigation.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// The path is joined to the macro by string literal concatenation at compile time, so
// CORVANE_TEST_DATA must expand to a quoted literal and not to an expression.
QString fixture(const char* name)
{
    return QStringLiteral(CORVANE_TEST_DATA "/ourairports/") + QLatin1String(name);
}

const QString Airports = fixture("airports.csv");
const QString Navaids = fixture("navaids.csv");

// Answers the replace prompts from a list and records what each one showed.
struct ScriptedReplace {
    // Consumed from the front, one for each prompt. Once the list is empty the callback answers
    // KeepThis, so a test that expects no prompt has to look at asked to notice one.
    QList<ReplaceChoice> answers;
    QStringList asked; // "first second number"
    SilentProgress progress;
    // Declared after progress because members are initialised in that order and the braces here
    // use it. The callback captures this, so a copied ScriptedReplace would still record into the
    // object it was copied from.
    ImportHooks hooks{progress,
                      [this](const QString& a, const QString& b, int n) {
                          // Gives entries such as "EFES HEL 1". The two-argument arg fills %1 and
                          // %2 in one pass, which leaves %3 for the number.
                          asked << QStringLiteral("%1 %2 %3").arg(a, b).arg(n);
                          return answers.isEmpty() ? ReplaceChoice::KeepThis : answers.takeFirst();
                      },
                      {}};
};

// The starting options of the import tests, which change single fields of their own copy. The
// fields not set here keep their defaults, and the tests rely on those: aerodromes and navaids are
// imported, heliports and seaplane bases are not.
OurAirportsOptions finland()
{
    OurAirportsOptions o;
    o.country = QStringLiteral("FI");
    o.fir = QStringLiteral("EFES");
    o.taxiOut = 5;
    o.transitionAltitude = 4000;
    // Fixed because the magnetic model's variation depends on the day. The expected variations in
    // this file hold for this date, not for the day the test runs.
    o.date = QDate(2026, 6, 1);
    return o;
}

// Every stored column of a waypoint in one line, numbers as the engine keeps them.
QString stored(NavDatabase& db, const QString& fir, const QString& ident)
{
    // The values come in the table's column order, so a changed column order in wpdata changes
    // each expected line that is compared with this text.
    const RowSet rows = db.query(
        QStringLiteral("SELECT * FROM wpdata WHERE wp_fir=? AND icao_name=?"), {fir, ident});
    // A visible marker instead of an empty text, so a failed comparison shows that the point is
    // missing and not merely blank.
    if (rows.isEmpty()) {
        return QStringLiteral("<none>");
    }
    QStringList parts;
    for (const QVariant& v : rows.first().values()) {
        // Null is tested first because a null QVariant would turn into an empty string and look
        // like stored empty text. Seven significant digits hide the float error: 6019.03 held as a
        // float is 6019.02978515625 and prints as 6019.03.
        parts << (v.isNull()                        ? QStringLiteral("NULL")
                  : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 7)
                                                    : v.toString());
    }
    return parts.join(QLatin1Char('|'));
}

QStringList idents(NavDatabase& db)
{
    QStringList out;
    // Ordering by rowid gives the order in which the points were inserted, so the tests that
    // compare this list also check the order in which the import writes.
    for (const Row& r : db.query(QStringLiteral("SELECT icao_name FROM wpdata ORDER BY rowid"))) {
        out << r.value(0).toString();
    }
    return out;
}

// The description of the Error the call throws, or nothing when it throws none.
template <typename Call> QString thrownText(Call&& call)
{
    // Only Error is caught; an exception of another type passes through to the caller. An empty
    // result means that the call returned normally.
    try {
        call();
    } catch (const Error& e) {
        return e.description();
    }
    return QString();
}

// Runs the reader over bytes in memory until next reports the end. An Error thrown on the way
// leaves this function together with the records read so far, which is what csvMalformed looks
// for.
QList<QStringList> readCsv(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened, since QBuffer ignores setData while it is
    // open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    QList<QStringList> records;
    QStringList fields;
    while (reader.next(fields)) {
        records << fields;
    }
    return records;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the table for the slot of the same name without the ending, which then runs once for each
// row, so the two names must change together.
class tst_OurAirports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void csvRecords_data();
    void csvRecords();
    void csvAcrossChunks();
    void csvBufferEdges();
    void csvMalformed_data();
    void csvMalformed();
    void degreesToDegMin_data();
    void degreesToDegMin();
    void importsEveryKindOfPoint();
    void kindsAsTicked();
    void southAndWestVariation();
    void headersFoundByName();
    void variationFromFileAndModel();
    void dateOutsideTheModelImportsNothing();
    void refusals_data();
    void refusals();
    void countryListAndFilter();
    void keepAndReplace_data();
    void keepAndReplace();
    void metTwiceWhicheverWayTheFirstWent();
    void controlCharactersNeverReachABackup();
    void transitionAltitudeRange_data();
    void transitionAltitudeRange();
};

void tst_OurAirports::csvRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("records");
    using L = QList<QStringList>;
    // The carriage return belongs to the line end and must not stay on the last field, as "b\r"
    // would.
    QTest::newRow("CR LF") << QByteArray("a,b\r\nc,d\r\n") << L{{"a", "b"}, {"c", "d"}};
    QTest::newRow("LF, no end of line at the end")
        << QByteArray("a,b\nc,d") << L{{"a", "b"}, {"c", "d"}};
    // Inside quotes the comma and the CR LF are plain text, and a doubled quote stands for one
    // quote. The first record therefore spans two lines of the input, and "next" is the second
    // record.
    QTest::newRow("comma, doubled quote and line break in quotes")
        << QByteArray("\"x,y\",\"he said \"\"hi\"\"\",\"l1\r\nl2\"\r\nnext\r\n")
        << L{{"x,y", "he said \"hi\"", "l1\r\nl2"}, {"next"}};
    // Fields are one more than the commas: ",," gives three empty ones and "a," gives two. A
    // quoted empty field reads the same as one with nothing in it.
    QTest::newRow("empty fields and a trailing comma")
        << QByteArray(",,\na,\n\"\",b\n") << L{{"", "", ""}, {"a", ""}, {"", "b"}};
    // The three mark bytes must be dropped. Left in place they would become part of the first
    // header, and a lookup of the column "id" by name would miss it.
    QTest::newRow("byte order mark and UTF-8")
        << QByteArray("\xEF\xBB\xBFid,name\n1,K\xC3\xA4rs\xC3\xA4m\xC3\xA4ki\n")
        << L{{"id", "name"}, {"1", QStringLiteral("Kärsämäki")}};
    // A blank line gives no record at all, not a record with one empty field, whether it ends in
    // CR LF or in LF.
    QTest::newRow("blank lines pass over") << QByteArray("a\r\n\r\n\nb\n\n") << L{{"a"}, {"b"}};
    // A quote opens a quoted field only as its first character; later in an unquoted field it is
    // kept as text.
    QTest::newRow("quote inside an unquoted field") << QByteArray("ab\"c,d\n") << L{{"ab\"c", "d"}};
}

void tst_OurAirports::csvRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, records);
    QCOMPARE(readCsv(bytes), records);
}

// Records that straddle the reader's 1 MB chunks, line breaks and quotes included.
void tst_OurAirports::csvAcrossChunks()
{
    QByteArray bytes;
    const int count = 60000;
    for (int i = 0; i < count; ++i) {
        // Each record takes 17 bytes plus the digits of its number, 1308890 bytes in all, so the
        // data runs past the first chunk of 1048576 bytes. The number in the first field reveals a
        // record that is lost, doubled or out of order.
        bytes += QByteArray::number(i) + ",\"a \"\"q\"\"\r\nb\",x\r\n";
    }
    const QList<QStringList> records = readCsv(bytes);
    QCOMPARE(records.size(), count);
    for (int i = 0; i < count; ++i) {
        const QStringList expected{QString::number(i), QStringLiteral("a \"q\"\r\nb"),
                                   QStringLiteral("x")};
        // A plain comparison with QFAIL reports the index of the first wrong record, which tells
        // how far into the data the reader came before it went wrong.
        if (records.at(i) != expected) {
            QFAIL(qPrintable(QStringLiteral("record %1: %2").arg(i).arg(records.at(i).join('|'))));
        }
    }
}

// The reader keeps a whole record in its buffer: a record cut at the end of a chunk is read again
// once the rest has come, wherever the cut falls, and a record that nearly fills the buffer is
// read whole.
void tst_OurAirports::csvBufferEdges()
{
    constexpr int Chunk = 1 << 20; // the reader's first read
    // 30 bytes that hold the awkward cases together: doubled quotes, a line break in quotes, a
    // blank line, an empty quoted field and a last record ended by a lone CR, which must not stay
    // on the y.
    const QByteArray tail = "1,\"a \"\"q\"\"\r\nb\",x\r\n\r\n2,\"\"\r\n3,y\r";
    const QList<QStringList> expectedTail{
        {QStringLiteral("1"), QStringLiteral("a \"q\"\r\nb"), QStringLiteral("x")},
        {QStringLiteral("2"), QString()},
        {QStringLiteral("3"), QStringLiteral("y")}};
    // The padding and its line feed take Chunk - cut bytes, so exactly cut bytes of the tail fall
    // into the first chunk. With cut 0 the tail starts the second chunk, with 30 it ends the
    // first. With 6 the boundary splits a doubled quote, whose first half alone looks like a
    // closing quote.
    for (int cut = 0; cut <= tail.size(); ++cut) {
        const QByteArray padding(Chunk - 1 - cut, 'p');
        const QList<QStringList> records = readCsv(padding + '\n' + tail);
        // The padding is a record of its own, hence three from the tail and one more. It is
        // dropped by mid(1) before the comparison.
        QCOMPARE(records.size(), 4);
        QCOMPARE(records.mid(1), expectedTail);
    }

    // A field just under the limit: with the doubled quote inserted it has Chunk - 14 bytes, and
    // its enclosing quotes, the ",z" and the line feed bring the record to Chunk - 9.
    QByteArray huge(Chunk - 16, 'h');
    huge[Chunk / 2] = '\n';
    // Near the end of the field, so the quote is unescaped only after almost the whole buffer has
    // been scanned. The insertion adds two bytes and leaves the line break at Chunk / 2 where it
    // was.
    huge.insert(Chunk - 32, "\"\"");
    // The expected text: the same bytes with the doubled quote reduced to one, as the reader
    // should return it.
    QByteArray longField = huge;
    longField.replace("\"\"", "\"");
    // It starts in the middle of the first chunk and ends in the second.
    const QList<QStringList> records =
        readCsv(QByteArray(Chunk / 2, 'a') + "\n\"" + huge + "\",z\nlast\n");
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(1).size(), 2);
    QVERIFY(records.at(1).at(0) == QString::fromLatin1(longField));
    QCOMPARE(records.at(1).at(1), QStringLiteral("z"));
    QCOMPARE(records.at(2), QStringList{QStringLiteral("last")});
}

void tst_OurAirports::csvMalformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("quote never closed")
        << QByteArray("a,b\n\"open\nstill open")
        << "The file is not valid CSV at line 3: a quoted field from line 2 is never closed";
    QTest::newRow("text after the closing quote")
        << QByteArray("a\n\"ab\"c,d\n")
        << "The file is not valid CSV at line 2: a closing quote must be followed by a comma or "
           "the line's end";
    // Read whole into memory, a record has a limit; a file without line ends reaches it.
    QTest::newRow("record longer than 1 MB")
        << QByteArray("a,b\n1,2\n") + QByteArray(10 << 20, 'x')
        << "The file is not valid CSV at line 3: record 3 is longer than 1 MB (1048576 bytes)";
    QTest::newRow("quoted field longer than 1 MB")
        << QByteArray("a,b\n\"") + QByteArray(1 << 20, '\n') + "\",2\n"
        << "The file is not valid CSV at line 2: record 2 is longer than 1 MB (1048576 bytes)";
}

void tst_OurAirports::csvMalformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // The whole message is compared, line numbers included. If nothing is thrown the text is empty
    // and the row fails.
    QCOMPARE(thrownText([&] { readCsv(bytes); }), message);
}

void tst_OurAirports::degreesToDegMin_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<float>("packed");
    // Degrees times 100 plus minutes: 60.25 is 60 degrees and 0.25 * 60 = 15 minutes, so 6000 +
    // 15.
    QTest::newRow("quarter degree") << 60.25 << 6015.0f;
    QTest::newRow("minutes rounded down") << 60.3172 << 6019.03f;        // 19.032'
    QTest::newRow("minutes rounded up") << 24.9633 << 2457.8f;           // 57.798'
    QTest::newRow("half a hundredth rounds up") << 51.50025 << 5130.02f; // 30.015'
    // 0.99999 * 60 = 59.9994 rounds to 60.00 minutes. Without the carry the result would be 4560,
    // which is no valid position in this form.
    QTest::newRow("59.9994 minutes carry into the degree") << 45.99999 << 4600.0f;
    // The sign applies to the packed value as a whole: 34.8222 splits into 34 degrees and 49.332
    // minutes, giving 3449.33, and is then negative. Splitting the signed number by rounding down
    // would start from -35 degrees.
    QTest::newRow("south") << -34.8222 << -3449.33f; // 49.332'
    QTest::newRow("west") << -58.5358 << -5832.15f;  // 32.148'
    QTest::newRow("west, carried") << -12.9999999 << -1300.0f;
    // The minutes round to 0.00, and putting the minus sign back on would give -0.0.
    QTest::newRow("a hair south of the equator is no negative zero") << -0.0000001 << 0.0f;
    QTest::newRow("date line") << 180.0 << 18000.0f;
}

void tst_OurAirports::degreesToDegMin()
{
    QFETCH(double, degrees);
    QFETCH(float, packed);
    // The namespace must be written out, because inside the class the plain name finds the test
    // slot of the same name and not the function under test.
    const float got = corvane::degreesToDegMin(degrees);
    QCOMPARE(got, packed);
    // The comparison above takes -0.0 and 0.0 as equal, so the sign bit is checked on its own. It
    // may be set only where the expected value is negative.
    QVERIFY(!std::signbit(got) || packed < 0.0f);
}

void tst_OurAirports::importsEveryKindOfPoint()
{
    TestEnvironment env;
    ScriptedReplace replace;
    const std::optional<OurAirportsSummary> s =
        importOurAirports(env.db(), env.prompter, replace.hooks, {Airports, Navaids}, finland());
    // QVERIFY leaves the test when it fails, so the later use of *s cannot reach an empty
    // optional.
    QVERIFY(s);
    QVERIFY(env.prompter.shown.isEmpty());
    NavDatabase& db = env.db();
    // Navaids first; the second KOR is the same identifier again.
    QCOMPARE(idents(db), (QStringList{"HEL", "TRE", "VAN", "KOR", "TAC", "DM", "NH", "EFHK",
                                      "FI-0001", "EFNU", "FI-0003", "EFMX", "EFLN"}));
    const QString e = QStringLiteral("EFES");
    // name|fir|ident|type|lat|lon|elevation|var|navaid|freq|tran_alt|MSA|taxi|other
    QCOMPARE(stored(db, e, "HEL"),
             "Helsinki|EFES|HEL|Nav|6015|2457|150|9|HEL|114.20|NULL|N/A|0|N/A");
    // No variation of its own: the model's (10.37).
    QCOMPARE(stored(db, e, "TRE"), "Tampere|EFES|TRE|Nav|6130|2330|300|10|TRE|375|NULL|N/A|0|N/A");
    // The variation is the navaid's own from the file, so 8 stands here where the model gives its
    // neighbours 10 and 11.
    QCOMPARE(stored(db, e, "VAN"), "Vantaa|EFES|VAN|Nav|6030|2530|200|8|VAN|112.85|NULL|N/A|0|N/A");
    QCOMPARE(stored(db, e, "KOR"), "Kora|EFES|KOR|Nav|6000|2500|20|10|KOR|116.50|NULL|N/A|0|N/A");
    QCOMPARE(stored(db, e, "TAC"), "Taka|EFES|TAC|Nav|6012|2418|80|10|TAC|109.60|NULL|N/A|0|N/A");
    QCOMPARE(stored(db, e, "DM"), "Dime|EFES|DM|Nav|6030|2536|90|11|DM|113.05|NULL|N/A|0|N/A");
    QCOMPARE(stored(db, e, "NH"), "Nohu|EFES|NH|Nav|6000|2512|30|10|NH|415.5|NULL|N/A|0|N/A");
    // Aerodromes take the model's variation, not their navaid's (HEL gives 9): 10.48.
    QCOMPARE(stored(db, e, "EFHK"), "Helsinki Vantaa Airport|EFES|EFHK|AD|6019.03|2457.8|179|10|"
                                    "N/A|N/A|4000|N/A|5|N/A");
    // Quoted name over two lines; no elevation; no navaid within 200 NM, the model gives 12.26.
    QCOMPARE(stored(db, e, "FI-0001"), QStringLiteral("Kärsämäki, \"Old\" field north|EFES|FI-0001|"
                                                      "AD|6358.8|2545.6|NULL|12|N/A|N/A|4000|N/A|5|"
                                                      "N/A"));
    // ICAO-like gps_code in place of the local ident; a gps_code with a digit is not.
    QCOMPARE(stored(db, e, "EFNU"),
             "Nummela|EFES|EFNU|AD|6020|2417.8|367|10|N/A|N/A|4000|N/A|5|N/A");
    // 10.54 rounds up.
    QCOMPARE(stored(db, e, "FI-0003"),
             "Digit code field|EFES|FI-0003|AD|6027|2500|100|11|N/A|N/A|4000|N/A|5|N/A");
    // 59.999994' carried into the next degree on both axes; the model at N61 E026 gives 11.12.
    QCOMPARE(stored(db, e, "EFMX"),
             "Minutes carry field|EFES|EFMX|AD|6100|2600|200|11|N/A|N/A|4000|N/A|5|N/A");
    // The name is cut after 50 characters, in the middle of a word. It is the one counted under
    // "Names shortened to fit" in the summary below.
    QCOMPARE(stored(db, e, "EFLN"), "A very long aerodrome name that certainly runs pas|EFES|EFLN|"
                                    "AD|6018|2436|120|10|N/A|N/A|4000|N/A|5|N/A");

    // The numbers must agree with each other: 13 added are 3 + 4 navaids and 6 aerodromes by
    // source of variation, and the five reasons add up to the 5 skipped. The reasons come in
    // alphabetical order, as the std::map that holds them sorts its keys.
    QCOMPARE(
        ourAirportsSummaryText(*s),
        QStringLiteral("Added: 13\nReplaced: 0\nKept: 0\nSkipped: 5\n"
                       "    aerodromes of type balloonport: 1\n"
                       "    closed aerodromes: 1\n"
                       "    heliports (not chosen): 1\n"
                       "    identifier met twice in the files (the first one is taken): 1\n"
                       "    seaplane bases (not chosen): 1\n"
                       "Names shortened to fit: 1\n"
                       "Aerodromes without an elevation in the file (left empty): 1\n"
                       "Variation from the navaids file: 3 navaids\n"
                       "Variation from the magnetic model WMM-2025 on 2026-06-01: 6 aerodromes, 4 "
                       "navaids whose file gives none\n"
                       "Transition altitude 4000 ft given to 6 aerodromes (the files hold "
                       "none): check it for the aerodromes you fly from and to."));
}

void tst_OurAirports::kindsAsTicked()
{
    TestEnvironment env;
    ScriptedReplace replace;
    // Turns the defaults round: the two kinds normally imported are off and the two normally
    // passed over are on.
    OurAirportsOptions o = finland();
    o.aerodromes = false;
    o.navaids = false;
    o.heliports = true;
    o.seaplaneBases = true;
    // The files are given in the opposite order from the other tests, which must make no
    // difference to which one is read as the navaids file.
    const std::optional<OurAirportsSummary> s =
        importOurAirports(env.db(), env.prompter, replace.hooks, {Navaids, Airports}, o);
    QVERIFY(s);
    QCOMPARE(idents(env.db()), (QStringList{"EFHE", "EFSP"}));
    QCOMPARE(stored(env.db(), "EFES", "EFHE"),
             "Helsinki heliport|EFES|EFHE|AD|6010.2|2457|10|10|N/A|N/A|4000|N/A|5|N/A");
    QCOMPARE(s->added, 2);
    // All 8 navaid rows count as not chosen, the second KOR among them: the choice of kind is made
    // before identifiers are checked for repeats. Balloonports and closed aerodromes have no box
    // to tick and keep their own reasons.
    QCOMPARE(s->skipped, (std::map<QString, int>{{"aerodromes (not chosen)", 6},
                                                 {"aerodromes of type balloonport", 1},
                                                 {"closed aerodromes", 1},
                                                 {"navaids (not chosen)", 8}}));
}

void tst_OurAirports::southAndWestVariation()
{
    TestEnvironment env;
    ScriptedReplace replace;
    OurAirportsOptions o = finland();
    o.country = QStringLiteral("ar"); // as the pilot may type it
    o.fir = QStringLiteral("SAEF");
    const std::optional<OurAirportsSummary> s =
        importOurAirports(env.db(), env.prompter, replace.hooks, {Airports, Navaids}, o);
    QVERIFY(s);
    // South and west make the packed position negative, and west variation is negative too: -9.96
    // rounds to -10.
    QCOMPARE(stored(env.db(), "SAEF", "SAEZ"),
             "Ministro Pistarini International Airport|SAEF|SAEZ|AD|-3449.33|-5832.15|67|-10|N/A|"
             "N/A|4000|N/A|5|N/A");
    QCOMPARE(stored(env.db(), "SAEF", "EZE"),
             "Ezeiza|SAEF|EZE|Nav|-3448|-5830|60|-8|EZE|116.50|NULL|N/A|0|N/A");
    QCOMPARE(s->added, 2);
    // The aerodrome the model's -9.96, the navaid its file's -7.6.
    QCOMPARE(s->modelAerodromes, 1);
    QCOMPARE(s->variationFromFile, 1);
}

// Reordered columns, an added one, unquoted fields and LF line ends read the same; without a
// navaids file the aerodromes still get the model's variation.
void tst_OurAirports::headersFoundByName()
{
    TestEnvironment env;
    ScriptedReplace replace;
    OurAirportsOptions o = finland();
    // An empty country takes the points of all countries. All of them go under the one FIR of the
    // options, which is why the Argentine aerodrome is looked up under EFES below.
    o.country.clear();
    const std::optional<OurAirportsSummary> s = importOurAirports(
        env.db(), env.prompter, replace.hooks, {fixture("airports_shuffled.csv")}, o);
    QVERIFY(s);
    QCOMPARE(stored(env.db(), "EFES", "EFHK"),
             "Helsinki-Vantaa, main|EFES|EFHK|AD|6019.03|2457.8|179|10|N/A|N/A|4000|N/A|5|N/A");
    QCOMPARE(stored(env.db(), "EFES", "SAEZ"),
             "Ministro \"Pistarini\"|EFES|SAEZ|AD|-3449.33|-5832.15|67|-10|N/A|N/A|4000|N/A|5|N/A");
    // The line breaks at both ends pin down the whole line: without a navaids file nothing about
    // navaids may follow the aerodromes.
    QVERIFY(ourAirportsSummaryText(*s).contains(QStringLiteral(
        "\nVariation from the magnetic model WMM-2025 on 2026-06-01: 2 aerodromes\n")));
}

// A navaid keeps its file's variation, rounded half to even; one without gets the model's, as
// does an aerodrome however far from a navaid; at the pole there is none to give.
void tst_OurAirports::variationFromFileAndModel()
{
    TestEnvironment env;
    ScriptedReplace replace;
    OurAirportsOptions o = finland();
    o.country.clear();
    const std::optional<OurAirportsSummary> s =
        importOurAirports(env.db(), env.prompter, replace.hooks,
                          {fixture("variation_airports.csv"), fixture("variation_navaids.csv")}, o);
    QVERIFY(s);
    auto var = [&env](const char* ident) {
        return stored(env.db(), "EFES", ident).section(QLatin1Char('|'), 7, 7);
    };
    // A tie goes to the even neighbour: 8.5 down to 8, 9.5 up to 10 and -1.5 to -2. Rounding
    // halves away from zero would give 9 for the first and leave the other two unchanged, so this
    // is the row that tells the two rules apart.
    QCOMPARE(var("HLF"), "8");   // 8.5
    QCOMPARE(var("HLG"), "10");  // 9.5
    QCOMPARE(var("NEG"), "-2");  // -1.5
    QCOMPARE(var("NOV"), "-7");  // the model's -6.99
    QCOMPARE(var("SGXX"), "-7"); // the model's -6.60, 700 NM from the nearest navaid given
    // The stored 0 stands for no variation and not for a model result, so the point is counted in
    // variationAtPole and not in modelAerodromes.
    QCOMPARE(var("NZSP"), "0");
    QCOMPARE(s->variationFromFile, 3);
    QCOMPARE(s->modelNavaids, 1);
    QCOMPARE(s->modelAerodromes, 1);
    QCOMPARE(s->variationAtPole, 1);
    QVERIFY(ourAirportsSummaryText(*s).contains(QStringLiteral(
        "\nVariation from the navaids file: 3 navaids\n"
        "Variation from the magnetic model WMM-2025 on 2026-06-01: 1 aerodromes, 1 navaids whose "
        "file gives none\n"
        "Points at a geographic pole, where no variation holds (set to 0): 1\n")));
}

// Every aerodrome needs the model: on a day it does not cover, nothing is read or written.
void tst_OurAirports::dateOutsideTheModelImportsNothing()
{
    TestEnvironment env;
    ScriptedReplace replace;
    OurAirportsOptions o = finland();
    // The first day after the model's last one, 2029-12-31, so the test sits right at the limit.
    o.date = QDate(2030, 1, 1);
    QVERIFY(!importOurAirports(env.db(), env.prompter, replace.hooks, {Airports, Navaids}, o));
    // Comparing the whole list also shows that this was the only message.
    QCOMPARE(env.prompter.texts(),
             QStringList{"No magnetic variation for 2030-01-01: the magnetic model WMM-2025 holds "
                         "from 2025-01-01 to 2029-12-31; a later date needs the next model"});
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Exclamation);
    QCOMPARE(idents(env.db()), QStringList());
}

void tst_OurAirports::refusals_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("fir");
    QTest::addColumn<QString>("message");
    // Both missing columns appear in one message, so the reading does not stop at the first one it
    // fails to find.
    QTest::newRow("missing headers named")
        << QStringList{fixture("airports_missing.csv"), Navaids} << "EFES"
        << "The file airports_missing.csv cannot be read as the OurAirports airports file: it "
           "has no column elevation_ft, gps_code.";
    // Which of the two holds the elevation cannot be told.
    QTest::newRow("repeated header named")
        << QStringList{fixture("airports_repeated.csv"), Navaids} << "EFES"
        << "The file airports_repeated.csv cannot be read as the OurAirports airports file: its "
           "header names the column elevation_ft more than once.";
    // The second file has its columns in another order and is still recognised as an airports
    // file, so the kind is told from the header's names and not from their positions.
    QTest::newRow("two airports files")
        << QStringList{Airports, fixture("airports_shuffled.csv")} << "EFES"
        << "Two airports files were given; give one airports file, one navaids file or one of "
           "each.";
    QTest::newRow("no file") << QStringList{} << "EFES"
                             << "Please choose the airports file, the navaids file or both.";
    // A FIR of blanks only counts as none given.
    QTest::newRow("no FIR") << QStringList{Airports} << " "
                            << "Please give the FIR to store the points under.";
    // Eleven characters, one more than the limit.
    QTest::newRow("FIR too long") << QStringList{Airports} << "ABCDEFGHIJK"
                                  << "The FIR ABCDEFGHIJK is longer than 10 characters.";
    // The message carries the absolute path and ends in the system's own text for a missing file.
    QTest::newRow("missing file") << QStringList{fixture("none.csv")} << "EFES"
                                  << "The file " +
                                         QFileInfo(fixture("none.csv")).absoluteFilePath() +
                                         " cannot be read: No such file or directory";
}

void tst_OurAirports::refusals()
{
    QFETCH(QStringList, files);
    QFETCH(QString, fir);
    QFETCH(QString, message);
    TestEnvironment env;
    ScriptedReplace replace;
    OurAirportsOptions o = finland();
    o.fir = fir;
    // A refusal has four marks, checked here together: no summary, exactly one message, the
    // exclamation icon and a table that is still empty.
    QVERIFY(!importOurAirports(env.db(), env.prompter, replace.hooks, files, o));
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Exclamation);
    QCOMPARE(idents(env.db()), QStringList());
}

void tst_OurAirports::countryListAndFilter()
{
    // Each country appears once and in alphabetical order, although the files hold many rows for
    // the same one.
    QCOMPARE(ourAirportsCountries({Airports, Navaids}), (QStringList{"AR", "FI", "SE"}));
    // The listing takes no prompter and reports a bad file by throwing, where the import shows a
    // message and returns nothing.
    QVERIFY(thrownText([] {
                ourAirportsCountries({fixture("airports_missing.csv")});
            }).contains(QStringLiteral("no column elevation_ft, gps_code")));

    TestEnvironment env;
    ScriptedReplace replace;
    OurAirportsOptions o = finland();
    // Only the country changes. The FIR stays EFES, so the Swedish points are stored and looked up
    // under it.
    o.country = QStringLiteral("SE");
    QVERIFY(importOurAirports(env.db(), env.prompter, replace.hooks, {Airports, Navaids}, o));
    QCOMPARE(idents(env.db()), (QStringList{"ARL", "ESSA"}));
    // The model's 7.71, where the old fixture's ARL says 6.0.
    QCOMPARE(stored(env.db(), "EFES", "ESSA"),
             "Stockholm Arlanda Airport|EFES|ESSA|AD|5939.11|1755.12|137|8|N/A|N/A|4000|N/A|5|N/A");

    // Runs on the same database, which already holds two points. The refusal depends on what the
    // files contain, not on what is stored.
    o.country = QStringLiteral("XX");
    QVERIFY(!importOurAirports(env.db(), env.prompter, replace.hooks, {Airports, Navaids}, o));
    // The list holds this one message, so the successful import before it showed none.
    QCOMPARE(env.prompter.texts(), QStringList{"The files hold no point of the country XX."});
}

void tst_OurAirports::keepAndReplace_data()
{
    QTest::addColumn<QList<ReplaceChoice>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("names"); // of HEL, EFHK and EFNU afterwards
    QTest::addColumn<QList<int>>("counts"); // added, replaced, kept
    using C = ReplaceChoice;
    // HEL is the first point written; EFHK follows the six other navaids, EFNU FI-0001.
    QTest::newRow("replace, keep this, replace")
        << QList<C>{C::Replace, C::KeepThis, C::Replace}
        << QStringList{"EFES HEL 1", "EFES EFHK 8", "EFES EFNU 9"}
        << QStringList{"Helsinki", "OLD EFHK", "Nummela"} << QList<int>{10, 2, 1};
    // KeepAll also settles EFHK and EFNU without a question. The other 10 of the 13 points are
    // still added.
    QTest::newRow("keep all") << QList<C>{C::KeepAll} << QStringList{"EFES HEL 1"}
                              << QStringList{"OLD HEL", "OLD EFHK", "OLD EFNU"}
                              << QList<int>{10, 0, 3};
    // The number shown is the place the point would take among those written. A kept HEL does not
    // count, so EFHK comes as 7 after six navaids, against 8 in the first row where HEL was
    // replaced. ReplaceAll then settles EFNU without asking.
    QTest::newRow("keep this, then replace all")
        << QList<C>{C::KeepThis, C::ReplaceAll} << QStringList{"EFES HEL 1", "EFES EFHK 7"}
        << QStringList{"OLD HEL", "Helsinki Vantaa Airport", "Nummela"} << QList<int>{10, 2, 1};
}

void tst_OurAirports::keepAndReplace()
{
    QFETCH(QList<ReplaceChoice>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, counts);
    TestEnvironment env;
    NavDatabase& db = env.db();
    for (const char* ident : {"HEL", "EFHK", "EFNU"}) {
        Record r = waypointRecord(QStringLiteral("EFES"), QString::fromLatin1(ident));
        // The first entry of the record is wp_name. The OLD prefix tells afterwards whether the
        // stored row or the one from the file survived.
        r[0].second = QStringLiteral("OLD ") + QLatin1String(ident);
        db.insert(QStringLiteral("wpdata"), r);
    }
    // The same identifier in another FIR is another point.
    db.insert(QStringLiteral("wpdata"), waypointRecord(QStringLiteral("ESOS"), "EFHK"));

    ScriptedReplace replace;
    replace.answers = answers;
    const std::optional<OurAirportsSummary> s =
        importOurAirports(db, env.prompter, replace.hooks, {Airports, Navaids}, finland());
    QVERIFY(s);
    QCOMPARE(replace.asked, asked);
    QStringList got;
    for (const char* ident : {"HEL", "EFHK", "EFNU"}) {
        got << db.query(QStringLiteral("SELECT wp_name FROM wpdata WHERE wp_fir='EFES' AND "
                                       "icao_name=?"),
                        {QString::fromLatin1(ident)})
                   .first()
                   .text(QStringLiteral("wp_name"));
    }
    QCOMPARE(got, names);
    QCOMPARE((QList<int>{s->added, s->replaced, s->kept}), counts);
    // The point under ESOS keeps its name, so a match needs both FIR and identifier. It also
    // caused no prompt, as asked shows above.
    QCOMPARE(stored(db, "ESOS", "EFHK").section('|', 0, 0), QStringLiteral("EFHK name"));
    // A replaced point takes every column.
    if (names.at(0) == u"Helsinki") {
        QCOMPARE(stored(db, "EFES", "HEL"),
                 "Helsinki|EFES|HEL|Nav|6015|2457|150|9|HEL|114.20|NULL|N/A|0|N/A");
    }
}

// A second row with an identifier is passed over whether the first was added, kept or replaced,
// and the pilot is asked once; identifiers differing in letter case are two points.
void tst_OurAirports::metTwiceWhicheverWayTheFirstWent()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    for (const char* ident : {"BBBB", "CCCC"}) {
        Record r = waypointRecord(QStringLiteral("EFES"), QString::fromLatin1(ident));
        r[0].second = QStringLiteral("OLD ") + QLatin1String(ident);
        db.insert(QStringLiteral("wpdata"), r);
    }
    // The file is written by the test because the cases need identifiers repeated in a set order,
    // with each first row ahead of its second.
    const QString csv = env.path(QStringLiteral("airports.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("id,ident,type,name,latitude_deg,longitude_deg,elevation_ft,continent,iso_country,"
               "iso_region,municipality,scheduled_service,gps_code,iata_code,local_code,"
               "home_link,wikipedia_link,keywords\n");
    int id = 0;
    // AAAA and aaaa are new, BBBB and CCCC are already stored. The second rows come after all the
    // first ones, so the import has to remember identifiers across other rows.
    for (const char* row : {"AAAA,First A", "BBBB,First B", "CCCC,First C", "aaaa,Small a",
                            "AAAA,Second A", "BBBB,Second B", "CCCC,Second C", "aaaa,Second a"}) {
        const QList<QByteArray> f = QByteArray(row).split(',');
        // The fields follow the 18 headers above. The gps_code is left empty, so the ident column
        // supplies the identifier.
        file.write(QByteArray::number(++id) + ',' + f[0] + ",small_airport," + f[1] +
                   ",60.1,24.9,50,EU,FI,FI-18,,no,,,,,,\n");
    }
    // Closed before the import opens the same path, so the buffered bytes are on disk by then.
    file.close();

    ScriptedReplace replace;
    replace.answers = {ReplaceChoice::KeepThis, ReplaceChoice::Replace};
    const std::optional<OurAirportsSummary> s =
        importOurAirports(db, env.prompter, replace.hooks, {csv}, finland());
    QVERIFY(s);
    // Both show 2: AAAA was written as the first point, BBBB was kept and does not count, so CCCC
    // has the same place.
    QCOMPARE(replace.asked, (QStringList{"EFES BBBB 2", "EFES CCCC 2"}));
    // Added are AAAA and aaaa, replaced is CCCC and kept is BBBB. The four second rows appear only
    // under skipped.
    QCOMPARE((QList<int>{s->added, s->replaced, s->kept}), (QList<int>{2, 1, 1}));
    QCOMPARE(s->skipped, (std::map<QString, int>{
                             {"identifier met twice in the files (the first one is taken)", 4}}));
    QStringList names;
    for (const Row& r : db.query(QStringLiteral("SELECT wp_name FROM wpdata WHERE wp_fir='EFES' "
                                                "ORDER BY icao_name"))) {
        names << r.value(0).toString();
    }
    // The names are those of the first rows, except for the kept BBBB. The small aaaa sorts after
    // the capitals.
    QCOMPARE(names, (QStringList{"First A", "OLD BBBB", "First C", "Small a"}));
}

void tst_OurAirports::transitionAltitudeRange_data()
{
    QTest::addColumn<QString>("typed");
    // 0 can stand for refused because the lowest altitude accepted is 1000, so no valid result is
    // mistaken for it.
    QTest::addColumn<int>("feet"); // 0: refused
    QTest::newRow("lowest") << "1000" << 1000;
    QTest::newRow("below") << "999" << 0;
    QTest::newRow("highest") << "18000" << 18000;
    QTest::newRow("above") << "18001" << 0;
    // Blanks around the number are dropped; a fraction or a flight level in the rows below is
    // refused and not cut down to its digits.
    QTest::newRow("blanks around") << " 5000 " << 5000;
    QTest::newRow("fraction") << "5000.5" << 0;
    QTest::newRow("a level") << "FL60" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_OurAirports::transitionAltitudeRange()
{
    QFETCH(QString, typed);
    QFETCH(int, feet);
    QCOMPARE(transitionAltitudeFeet(typed).value_or(0), feet);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_OurAirports)
#include "tst_ourairports.moc"

// A NUL or another control character in a CSV field is stripped from a name (and counted) and
// keeps a point with such an identifier out; what is stored is then exported and imported back
// whole, for the backup holds none either.
void tst_OurAirports::controlCharactersNeverReachABackup()
{
    TestEnvironment env;
    const QString csv = env.path(QStringLiteral("airports.csv"));
    // An array and not a pointer, so that sizeof gives the full length with the NULs inside the
    // text. The character after each \0 must not be an octal digit, or it would become part of the
    // escape.
    static constexpr char rows[] =
        "ident,type,name,latitude_deg,longitude_deg,elevation_ft,iso_country,gps_code\n"
        "EFHK,large_airport,Helsinki\0-Vantaa,60.3172,24.9633,179,FI,EFHK\n"
        "EFTU,small_airport,Turku\x01\x7f,60.5141,22.2628,161,FI,EFTU\n"
        "EFOU,small_airport,Oulu,64.93,25.35,47,FI,EF\0OU\n"
        "EF\x02X,small_airport,Nowhere,64.93,25.35,47,FI,\n";
    // The length is passed explicitly, since a QByteArray built from the pointer alone would end
    // at the first NUL. One is taken off for the terminator of the literal.
    writeBytes(csv, QByteArray(rows, sizeof rows - 1));
    ScriptedReplace replace;
    const std::optional<OurAirportsSummary> s =
        importOurAirports(env.db(), env.prompter, replace.hooks, {csv}, finland());
    QVERIFY(s);
    QCOMPARE(s->added, 3);
    // Counts names and not characters: Turku loses two characters and still counts once,
    // Helsinki-Vantaa is the other.
    QCOMPARE(s->controlsRemoved, 2);
    QCOMPARE(s->skipped, (std::map<QString, int>{{"control characters in the identifier", 1}}));
    QVERIFY(ourAirportsSummaryText(*s).contains(
        QStringLiteral("\nNames with control characters (removed): 2\n")));
    // EFOU is imported although its gps_code holds a NUL: that code is not taken and the ident
    // column, which has none, gives the identifier. The fourth row has the control character in
    // the ident itself and no gps_code to fall back on.
    QCOMPARE(idents(env.db()), (QStringList{"EFHK", "EFTU", "EFOU"}));
    const QString names =
        env.db()
            .query(QStringLiteral("SELECT group_concat(wp_name, '|') FROM wpdata"))
            .first()
            .value(0)
            .toString();
    QCOMPARE(names, QStringLiteral("Helsinki-Vantaa|Turku|Oulu"));

    const QString backup = env.path(QStringLiteral("backup.crv"));
    SilentProgress progress;
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, backup,
                            {}, fixedExportOptions()),
             ExportResult::Written);
    // No record held anything the format cannot carry: no question came.
    QCOMPARE(env.prompter.texts(), QStringList{"Waypoint Database Exported Successfully"});
    // A second, empty database, so what is found in it afterwards can only have come from the
    // backup.
    TestEnvironment restored;
    // The prompts can stay empty functions here, since an empty database holds no point that an
    // imported one could meet.
    ImportHooks hooks{progress, {}, {}};
    QVERIFY(
        ImportFile(restored.db(), restored.prompter, hooks, backup, ExchangeDatabase::Waypoints));
    QCOMPARE(restored.prompter.texts(), QStringList{"Imported 3 records successfully."});
    // The same identifiers in the same order, so the backup keeps the sequence of the points as
    // well as their number.
    QCOMPARE(idents(restored.db()), idents(env.db()));
}
