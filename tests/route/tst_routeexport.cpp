// SPDX-License-Identifier: GPL-3.0-or-later
// Export of the route as a Garmin flight plan and as GPX: the files checked against the formats'
// schemas and read back, the format's limits, the refusals.
#include "base/error.h"
#include "route/routeexport.h"
#include "route/routestorage.h"
#include "support/exportroutefixture.h"
#include "support/testenv.h"
#include "support/writetargets.h"
#include "support/xmlcheck.h"

#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

using namespace corvane;
using namespace corvane::test;

namespace {

// Within about a metre: the positions are stored in hundredths of a minute as single-precision
// numbers, so the fifth decimal may differ by one from the exact figure.
constexpr double Tolerance = 0.00002;

// Both readers fill this type. The GPX reader leaves type and country empty, and the flight plan
// reader leaves name empty.
struct ReadPoint {
    QString identifier;
    QString type;
    QString country;
    // 999 is no valid latitude or longitude, so a coordinate missing from the file fails the
    // tolerance check, whereas a default of 0 could pass for a real position near the equator or
    // Greenwich.
    double latitude = 999;
    double longitude = 999;
    QString name;
};

struct ReadFpl {
    QList<ReadPoint> table;
    QStringList route; // identifier/type/country of each route point
    QString routeName;
};

// Walks the file once as a stream, without using the exporter's own code, and keeps the order of
// the elements. The content has to follow the schema's nesting: a waypoint's child elements are
// stored through a pointer that is set when the waypoint itself starts.
ReadFpl readFpl(const QByteArray& content)
{
    ReadFpl fpl;
    QXmlStreamReader xml(content);
    ReadPoint* current = nullptr;
    QString routePoint;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            // A route point is complete at its end tag. The end tags of its children do not arrive
            // here, because readElementText() has already consumed them.
            if (xml.isEndElement() && xml.name() == u"route-point") {
                fpl.route << routePoint;
            }
            continue;
        }
        // Elements outside the flight plan namespace are skipped, so a file written with a wrong
        // or missing namespace reads back as empty and fails the comparisons.
        if (xml.namespaceUri() != u"http://www8.garmin.com/xmlschemas/FlightPlan/v1") {
            continue;
        }
        const auto name = xml.name();
        if (name == u"waypoint") {
            fpl.table.append(ReadPoint{});
            // Taken afresh after each append, because growing the list may move its elements and
            // leave an earlier pointer dangling.
            current = &fpl.table.last();
        } else if (name == u"identifier") {
            current->identifier = xml.readElementText();
        } else if (name == u"type") {
            current->type = xml.readElementText();
        } else if (name == u"country-code") {
            current->country = xml.readElementText();
        } else if (name == u"lat") {
            current->latitude = xml.readElementText().toDouble();
        } else if (name == u"lon") {
            current->longitude = xml.readElementText().toDouble();
        } else if (name == u"route-name") {
            fpl.routeName = xml.readElementText();
        } else if (name == u"route-point") {
            // Without this the parts of the previous route point would run on into the next one.
            routePoint.clear();
        } else if (name == u"waypoint-identifier" || name == u"waypoint-type" ||
                   name == u"waypoint-country-code") {
            // The slash goes in front of a part only when something is already there. ORTAC, USER
            // WAYPOINT and an empty country give "ORTAC", "ORTAC/USER WAYPOINT" and at last
            // "ORTAC/USER WAYPOINT/"; the trailing slash shows that the country element is present
            // but empty.
            routePoint +=
                (routePoint.isEmpty() ? QString() : QStringLiteral("/")) + xml.readElementText();
        }
    }
    // A parse error ends the loop but is only logged; the caller then compares whatever was read
    // up to that place.
    if (xml.hasError()) {
        qWarning("%s", qPrintable(xml.errorString()));
    }
    return fpl;
}

struct ReadGpx {
    QString name;
    QString desc;
    QList<ReadPoint> points;
};

// Relies on order: a name or desc met before the first rtept belongs to the route, a later one to
// the point read last. If several come before the first point, the last one wins.
ReadGpx readGpx(const QByteArray& content)
{
    ReadGpx gpx;
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.namespaceUri() != u"http://www.topografix.com/GPX/1/1") {
            continue;
        }
        const auto name = xml.name();
        if (name == u"rtept") {
            ReadPoint p;
            p.latitude = xml.attributes().value(QStringLiteral("lat")).toDouble();
            p.longitude = xml.attributes().value(QStringLiteral("lon")).toDouble();
            gpx.points << p;
        } else if (name == u"name" || name == u"desc") {
            const QString text = xml.readElementText();
            // For a point, the GPX name holds the identifier and the desc holds the plain name, so
            // they go to identifier and name. The route's own two texts keep the names they have
            // in the file.
            QString& target = gpx.points.isEmpty() ? (name == u"name" ? gpx.name : gpx.desc)
                                                   : (name == u"name" ? gpx.points.last().identifier
                                                                      : gpx.points.last().name);
            target = text;
        }
    }
    return gpx;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, which supplies its rows. The tests change the database freely, since init() gives each
// run a new environment.
class TestRouteExport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void fplOfEveryKindOfPoint();
    void gpxOfEveryKindOfPoint();
    void controlCharactersInNames();
    void pointKinds_data();
    void pointKinds();
    void identifiersTheFormatCannotHold();
    void tooManyPoints();
    void refusals_data();
    void refusals();
    void decimalDegrees_data();
    void decimalDegrees();
    void savedRoute();
    void windowExport();
    // The file name has to be the one the test passes to makeDatabaseLinks(), as the rows are made
    // for it.
    void databaseIsNeverTheTarget_data() { databaseTargetRows(QStringLiteral("x.gpx")); }
    void databaseIsNeverTheTarget();
    void fullDiskKeepsTheEarlierFile();
    void defaultFileName_data();
    void defaultFileName();

private:
    // Writes the edited route in that format to a file, checks it against its schema and returns
    // its text.
    QByteArray exported(RouteFileFormat format, QStringList* warnings = nullptr);

    // Owns the database, the prompter and the paths the tests use. A reference taken from it is
    // good only until the next init() replaces it.
    std::unique_ptr<TestEnvironment> m_env;
};

// Runs before each test function and again before each data row, so no row sees the changes of
// another. The expected values throughout rest on the route set up here: EGLL, MID, ORTAC, LAY,
// EGJJ, with the checkpoints in FIR EGTT.
void TestRouteExport::init()
{
    m_env = std::make_unique<TestEnvironment>();
    createChannelRoute(m_env->db());
}

// Returns an empty array when the schema check finds problems. It cannot use QVERIFY itself, since
// that macro returns without a value, so each caller has to check that the result is not empty.
QByteArray TestRouteExport::exported(RouteFileFormat format, QStringList* warnings)
{
    const RouteFile file = buildRouteFile(readRouteForExport(m_env->db()), format);
    // Handed over before the schema check, so the caller has the warnings even when the file is
    // rejected.
    if (warnings) {
        *warnings = file.warnings;
    }
    const QString path = m_env->path(QStringLiteral("route.") + exportExtension(format));
    writeRouteFile(path, file.content);
    // Without xmllint the content is returned unchecked, so the tests that mainly look at content
    // can still run. The two tests of every kind of point skip themselves instead.
    if (xmllint().isEmpty()) {
        qWarning("xmllint is not installed: the file was not checked against its schema");
    } else {
        const QString problems = schemaProblems(path, format == RouteFileFormat::GarminFpl
                                                          ? QStringLiteral("route/FlightPlanv1.xsd")
                                                          : QStringLiteral("route/gpx11.xsd"));
        if (!problems.isEmpty()) {
            // The whole file is logged with the problems, because the caller sees only an empty
            // result.
            qWarning("%s\n%s", qPrintable(problems), file.content.constData());
            return {};
        }
    }
    return file.content;
}

void TestRouteExport::fplOfEveryKindOfPoint()
{
    // Skipped rather than run, because exported() would merely warn and the test would pass
    // without its schema check.
    if (xmllint().isEmpty()) {
        QSKIP("xmllint (Debian package libxml2-utils) is not installed");
    }
    QStringList warnings;
    const QByteArray content = exported(RouteFileFormat::GarminFpl, &warnings);
    QVERIFY(!content.isEmpty());
    // All points of the standard route fit the format as they are, so nothing may be reported as
    // replaced.
    QCOMPARE(warnings, QStringList());

    const ReadFpl fpl = readFpl(content);
    // The flight plan has a blank between the aerodromes where the GPX file keeps the underscore
    // of EGLL_EGJJ.
    QCOMPARE(fpl.routeName, QStringLiteral("EGLL EGJJ"));
    const QList<FixturePoint>& expected = channelRoutePoints();
    // Has to come before the loop: QCOMPARE leaves the function on a mismatch, which keeps at(i)
    // within the table.
    QCOMPARE(fpl.table.size(), expected.size());
    QStringList expectedRoute;
    for (int i = 0; i < expected.size(); ++i) {
        const ReadPoint& got = fpl.table.at(i);
        const FixturePoint& want = expected.at(i);
        QCOMPARE(got.identifier, want.identifier);
        QCOMPARE(got.type, want.garminType);
        QCOMPARE(got.country, want.country);
        QVERIFY2(std::abs(got.latitude - want.latitude) < Tolerance, qPrintable(want.identifier));
        QVERIFY2(std::abs(got.longitude - want.longitude) < Tolerance, qPrintable(want.identifier));
        // A route point refers to its table entry by identifier, type and country together, so all
        // three are compared, not just the identifier.
        expectedRoute << want.identifier + u'/' + want.garminType + u'/' + want.country;
    }
    QCOMPARE(fpl.route, expectedRoute);
}

void TestRouteExport::gpxOfEveryKindOfPoint()
{
    if (xmllint().isEmpty()) {
        QSKIP("xmllint (Debian package libxml2-utils) is not installed");
    }
    QStringList warnings;
    const QByteArray content = exported(RouteFileFormat::Gpx, &warnings);
    QVERIFY(!content.isEmpty());
    QCOMPARE(warnings, QStringList());

    const ReadGpx gpx = readGpx(content);
    // The name is the route's name unchanged, underscore included; the readable form goes into the
    // description.
    QCOMPARE(gpx.name, QStringLiteral("EGLL_EGJJ"));
    QCOMPARE(gpx.desc, QStringLiteral("EGLL to EGJJ"));
    const QList<FixturePoint>& expected = channelRoutePoints();
    QCOMPARE(gpx.points.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const ReadPoint& got = gpx.points.at(i);
        const FixturePoint& want = expected.at(i);
        QCOMPARE(got.identifier, want.identifier);
        QCOMPARE(got.name, want.name);
        QVERIFY2(std::abs(got.latitude - want.latitude) < Tolerance, qPrintable(want.identifier));
        QVERIFY2(std::abs(got.longitude - want.longitude) < Tolerance, qPrintable(want.identifier));
    }
}

void TestRouteExport::controlCharactersInNames()
{
    // The value is bound as a parameter, so the control character reaches the database unaltered.
    // The escape \x01 ends before the V, which is no hexadecimal digit. The last three bytes are
    // one non-ASCII character in UTF-8, which the export has to keep.
    m_env->db().execute(QStringLiteral("UPDATE wpdata SET wp_name = ? WHERE icao_name = 'MID'"),
                        {QString::fromUtf8("Midhurst\x01VOR \xe2\x9c\x88")});
    QStringList warnings;
    const QByteArray content = exported(RouteFileFormat::Gpx, &warnings);
    QVERIFY(!content.isEmpty());
    QCOMPARE(warnings,
             QStringList{QStringLiteral("Some names hold control characters, which a GPX "
                                        "file cannot hold; they are exported as blanks.")});
    // MID is the first checkpoint, hence index 1 after the departure. The control character
    // becomes exactly one blank, and the non-ASCII character comes through unchanged.
    QCOMPARE(readGpx(content).points.at(1).name, QString::fromUtf8("Midhurst VOR \xe2\x9c\x88"));
}

// How a point of the database becomes a waypoint of the flight plan: its kind (navaids by their
// frequency) and its country, taken from the ICAO indicator where the indicator tells it.
void TestRouteExport::pointKinds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("fir");
    QTest::addColumn<QString>("freq");
    QTest::addColumn<QString>("garminType");
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("warned");

    // The frequency 118.600 has no say in an aerodrome's kind. The country EF is the start of the
    // indicator EFHK.
    QTest::newRow("aerodrome") << "AD"
                               << "EFHK"
                               << "EFES"
                               << "118.600"
                               << "AIRPORT"
                               << "EF" << false;
    // The indicator of a US aerodrome starts with K alone, so the first two letters, KB, are no
    // country code. The country stays empty, and that is not worth a warning.
    QTest::newRow("US aerodrome: region unknown") << "AD"
                                                  << "KBOS"
                                                  << "KZBW"
                                                  << "N/A"
                                                  << "AIRPORT"
                                                  << "" << false;
    QTest::newRow("Canadian aerodrome") << "AD"
                                        << "CYYZ"
                                        << "CZYZ"
                                        << ""
                                        << "AIRPORT"
                                        << "" << false;
    // FI0001 is not a four-letter indicator. The country is not taken from the FIR instead,
    // although EFES would give EF: for an aerodrome only its own identifier counts.
    QTest::newRow("aerodrome without ICAO code") << "AD"
                                                 << "FI0001"
                                                 << "EFES"
                                                 << ""
                                                 << "AIRPORT"
                                                 << "" << false;
    // This row and the next pin both ends of the VOR band, 108.00 and 117.95, as included. A
    // navaid's country comes from its FIR, as HEL itself tells nothing about it.
    QTest::newRow("VOR, lowest") << "Nav"
                                 << "HEL"
                                 << "EFES"
                                 << "108.00"
                                 << "VOR"
                                 << "EF" << false;
    QTest::newRow("VOR, highest") << "Nav"
                                  << "HEL"
                                  << "EFES"
                                  << "117.95"
                                  << "VOR"
                                  << "EF" << false;
    QTest::newRow("VOR in a US FIR") << "Nav"
                                     << "BOS"
                                     << "KZBW"
                                     << "112.70"
                                     << "VOR"
                                     << "" << false;
    QTest::newRow("NDB") << "Nav"
                         << "KV"
                         << "EFES"
                         << "335"
                         << "NDB"
                         << "EF" << false;
    // An NDB frequency need not be a whole number of kilohertz.
    QTest::newRow("NDB, half kHz") << "Nav"
                                   << "KV"
                                   << "EFES"
                                   << "415.5"
                                   << "NDB"
                                   << "EF" << false;
    // Once a navaid falls back to a user waypoint it loses its country too, even though its FIR
    // would give EF.
    QTest::newRow("navaid without frequency") << "Nav"
                                              << "KV"
                                              << "EFES"
                                              << "N/A"
                                              << "USER WAYPOINT"
                                              << "" << true;
    QTest::newRow("TACAN channel") << "Nav"
                                   << "KV"
                                   << "EFES"
                                   << "CH 45X"
                                   << "USER WAYPOINT"
                                   << "" << true;
    // 118.10 lies just above the highest VOR frequency, 117.95, so the navaid is not taken for a
    // VOR.
    QTest::newRow("communication frequency") << "Nav"
                                             << "KV"
                                             << "EFES"
                                             << "118.10"
                                             << "USER WAYPOINT"
                                             << "" << true;
    // A reporting point is a user waypoint by nature, not as a fallback, so there is no warning.
    QTest::newRow("reporting point") << "Rep"
                                     << "HYV"
                                     << "EFES"
                                     << ""
                                     << "USER WAYPOINT"
                                     << "" << false;
}

void TestRouteExport::pointKinds()
{
    QFETCH(QString, type);
    QFETCH(QString, ident);
    QFETCH(QString, fir);
    QFETCH(QString, freq);
    QFETCH(QString, garminType);
    QFETCH(QString, country);
    QFETCH(bool, warned);

    NavDatabase& db = m_env->db();
    // Positions are packed as degrees times 100 plus minutes: 6000 is N60 00.00 and 2500 is E025
    // 00.00.
    insertWaypoint(db, fir, ident, type, 6000, 2500, freq);
    setCheckpoints(db, {ident}, fir);
    QStringList warnings;
    const QByteArray content = exported(RouteFileFormat::GarminFpl, &warnings);
    QVERIFY(!content.isEmpty());
    const ReadFpl fpl = readFpl(content);
    // The point under test is the sole checkpoint between departure and destination, so the table
    // holds three entries and the point is at index 1.
    QCOMPARE(fpl.table.size(), 3);
    QCOMPARE(fpl.table.at(1).identifier, ident);
    QCOMPARE(fpl.table.at(1).type, garminType);
    QCOMPARE(fpl.table.at(1).country, country);
    // The expected text has KV and EFES written into it, so a new row that expects the warning has
    // to use that identifier and FIR; only the frequency is filled in.
    if (warned) {
        QCOMPARE(warnings,
                 QStringList{QStringLiteral(
                                 "The navaid KV of FIR EFES has the frequency \"%1\", which is "
                                 "neither a VOR's nor an NDB's; it is exported as a user waypoint.")
                                 .arg(freq)});
    } else {
        QCOMPARE(warnings, QStringList());
    }
}

// An identifier the flight plan cannot hold is replaced and the replacement named; points that
// would end up with one key get distinct identifiers, and a point the route passes twice is one
// waypoint of the table.
void TestRouteExport::identifiersTheFormatCannotHold()
{
    NavDatabase& db = m_env->db();
    // This has 14 characters, so the first 12 are kept: CHANNELISLAN.
    insertWaypoint(db, QStringLiteral("EGTT"), QStringLiteral("CHANNELISLANDS"),
                   QStringLiteral("Rep"), 4930, -230);
    // A second ORTAC, in another FIR and at another position. Both come out as user waypoints
    // without a country, so the same identifier would give them the same key.
    insertWaypoint(db, QStringLiteral("LFRR"), QStringLiteral("ORTAC"), QStringLiteral("Rep"), 4959,
                   -201);
    insertWaypoint(db, QStringLiteral("EGTT"), QStringLiteral("GUR-2"), QStringLiteral("Rep"), 4926,
                   -235);
    // Neither of the two letters is allowed and nothing is left after dropping them, which is why
    // a made-up identifier, WPT1, is expected.
    insertWaypoint(db, QStringLiteral("EGTT"), QString::fromUtf8("\xc3\x85\xc3\x84"),
                   QStringLiteral("Rep"), 4927, -236);
    setCheckpoints(db, {QStringLiteral("ORTAC"), QStringLiteral("CHANNELISLANDS"),
                        QStringLiteral("GUR-2"), QString::fromUtf8("\xc3\x85\xc3\x84"),
                        QStringLiteral("ORTAC"), QStringLiteral("ORTAC")});
    db.execute(QStringLiteral("UPDATE route_editor SET FIR = 'LFRR' WHERE Line = 50"));

    QStringList warnings;
    const QByteArray content = exported(RouteFileFormat::GarminFpl, &warnings);
    QVERIFY(!content.isEmpty());
    // The warnings follow the order of the route. The ORTAC of EGTT came first and keeps its
    // identifier, so it is not mentioned; the one of LFRR has to give way.
    QCOMPARE(warnings,
             (QStringList{
                 QStringLiteral("The identifier \"CHANNELISLANDS\" of FIR EGTT cannot be held by a "
                                "Garmin flight plan (upper-case letters and digits, at most 12); "
                                "it is exported as \"CHANNELISLAN\"."),
                 QStringLiteral("The identifier \"GUR-2\" of FIR EGTT cannot be held by a Garmin "
                                "flight plan (upper-case letters and digits, at most 12); it is "
                                "exported as \"GUR2\"."),
                 QString::fromUtf8("The identifier \"\xc3\x85\xc3\x84\" of FIR EGTT cannot be held "
                                   "by a Garmin flight plan (upper-case letters and digits, at "
                                   "most 12); it is exported as \"WPT1\"."),
                 QStringLiteral("The identifier \"ORTAC\" of FIR LFRR would be taken for another "
                                "point of the route; it is exported as \"ORTAC2\"."),
             }));
    const ReadFpl fpl = readFpl(content);
    QStringList identifiers;
    for (const ReadPoint& p : fpl.table) {
        identifiers << p.identifier;
    }
    QCOMPARE(identifiers,
             (QStringList{"EGLL", "ORTAC", "CHANNELISLAN", "GUR2", "WPT1", "ORTAC2", "EGJJ"}));
    // Eight route points share seven table entries, because the ORTAC of EGTT is passed at
    // positions 1 and 6.
    QCOMPARE(fpl.route.size(), 8);
    QCOMPARE(fpl.route.at(1), QStringLiteral("ORTAC/USER WAYPOINT/"));
    QCOMPARE(fpl.route.at(5), QStringLiteral("ORTAC2/USER WAYPOINT/"));
    QCOMPARE(fpl.route.at(6), QStringLiteral("ORTAC/USER WAYPOINT/"));
    // The position shows that ORTAC2 really is the point of LFRR: 49 + 59.00 / 60 = 49.983333.
    QVERIFY(std::abs(fpl.table.at(5).latitude - 49.983333) < Tolerance); // N49 59.00 of LFRR
}

void TestRouteExport::tooManyPoints()
{
    NavDatabase& db = m_env->db();
    // 298 checkpoints: with the departure and the destination, the 300 the format holds.
    QStringList checkpoints;
    // MID and ORTAC alternate, so the table needs only four entries while the route has 300
    // points. The limit is thus tested on the length of the route, not on the number of different
    // waypoints.
    for (int i = 0; i < 298; ++i) {
        checkpoints << (i % 2 ? QStringLiteral("ORTAC") : QStringLiteral("MID"));
    }
    setCheckpoints(db, checkpoints);
    QVERIFY(!exported(RouteFileFormat::GarminFpl).isEmpty());

    // The 299th checkpoint makes 301 points with the two aerodromes, one more than allowed.
    checkpoints << QStringLiteral("LAY");
    setCheckpoints(db, checkpoints);
    const QString path = m_env->path(QStringLiteral("long.fpl"));
    QVERIFY(!exportEditedRoute(db, m_env->prompter, RouteFileFormat::GarminFpl, path));
    QCOMPARE(m_env->prompter.texts(),
             QStringList{QStringLiteral(
                 "The route was not exported.\n\nThe route has 301 points from departure to "
                 "destination; a Garmin flight plan holds at most 300. Nothing was exported.")});
    QCOMPARE(m_env->prompter.shown.first().icon, MessageIcon::Exclamation);
    // The refusal comes before anything is written, so not even an empty file may be left.
    QVERIFY(!QFile::exists(path));

    // GPX has no such limit.
    QVERIFY(!exported(RouteFileFormat::Gpx).isEmpty());
}

// Whatever refuses the export is named, and a file of the same name is left as it was.
void TestRouteExport::refusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");

    QTest::newRow("checkpoint missing")
        << "UPDATE route_editor SET CheckPoint = 'NOSUCH' WHERE Line = 20"
        << "The checkpoint NOSUCH of FIR EGTT (line 20) is not in the waypoint database.";
    // LAY does exist, but in EGTT. A checkpoint is looked up by FIR and identifier together, so
    // the same identifier elsewhere does not count.
    QTest::newRow("checkpoint in another FIR")
        << "UPDATE route_editor SET FIR = 'LFRR' WHERE Line = 30"
        << "The checkpoint LAY of FIR LFRR (line 30) is not in the waypoint database.";
    QTest::newRow("row without checkpoint")
        << "UPDATE route_editor SET CheckPoint = NULL WHERE Line = 10"
        << "Line 10 of the route names no checkpoint.";
    QTest::newRow("departure missing")
        << "UPDATE route_info SET departure_AD = 'EGKK'"
        << "The departure aerodrome EGKK of FIR EGTT is not in the waypoint database.";
    // An empty aerodrome is reported as not set, not as one missing from the database.
    QTest::newRow("no destination") << "UPDATE route_info SET destination_AD = ''"
                                    << "The route has no destination aerodrome.";
    // 9130 stands for 91 degrees 30 minutes. The message shows the position in degrees and
    // minutes, so the pilot can recognise the faulty entry.
    QTest::newRow("latitude beyond the pole")
        << "UPDATE wpdata SET latitude = 9130 WHERE icao_name = 'MID'"
        << "The position of MID of FIR EGTT (N91 30.00 W000 37.50) lies outside the globe; "
           "correct it in the waypoint database.";
    // A missing longitude must not be read as 0, which would put the point on the Greenwich
    // meridian.
    QTest::newRow("no position") << "UPDATE wpdata SET longitude = NULL WHERE icao_name = 'LAY'"
                                 << "LAY of FIR EGTT has no position in the waypoint database.";
}

void TestRouteExport::refusals()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    NavDatabase& db = m_env->db();
    db.execute(change);
    const QString path = m_env->path(QStringLiteral("EGLL_EGJJ.gpx"));
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older file");
    // Closed before the export so that the text is on disk by then. Opening it again below goes by
    // path, so a replaced file would be noticed as well as an overwritten one.
    older.close();

    QVERIFY(!exportEditedRoute(db, m_env->prompter, RouteFileFormat::Gpx, path));
    QCOMPARE(m_env->prompter.texts(),
             QStringList{QStringLiteral("The route was not exported.\n\n") + message});
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("an older file"));
}

void TestRouteExport::decimalDegrees_data()
{
    QTest::addColumn<float>("packed");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("exact"); // the text itself, where no rounding can move it

    // The packed number is degrees times 100 plus minutes: 6025.25 is 60 degrees and 25.25
    // minutes, and 60 + 25.25 / 60 = 60.420833.
    QTest::newRow("N60 25.25") << 6025.25f << false << 60.420833 << "";
    // The sign covers degrees and minutes alike: -(33 + 56.80 / 60) = -33.946667, not -33 +
    // 0.946667.
    QTest::newRow("S33 56.80") << -3356.80f << false << -33.946667 << "";
    // The degrees are 0 here and cannot carry a sign, so it has to come from the whole number:
    // -(27.68 / 60) = -0.461333.
    QTest::newRow("W000 27.68 keeps its sign") << -27.68f << true << -0.461333 << "";
    QTest::newRow("E024 57.80") << 2457.80f << true << 24.963333 << "";
    QTest::newRow("N90") << 9000.0f << false << 90.0 << "90.00000";
    QTest::newRow("W180") << -18000.0f << true << -180.0 << "-180.00000";
    // The antimeridian has one spelling, -180, whichever side it was entered from.
    QTest::newRow("E180 is W180") << 18000.0f << true << -180.0 << "-180.00000";
    // 179 + 59.99 / 60 = 179.999833 is close to the antimeridian but must not be rounded onto it.
    QTest::newRow("W179 59.99") << -17959.99f << true << -179.999833 << "";
    QTest::newRow("zero") << 0.0f << false << 0.0 << "0.00000";
    // 0.0001 minutes are less than 0.000002 degrees, which five decimals turn into zero. The exact
    // text is needed here, because "-0.00000" would pass the numeric comparison.
    QTest::newRow("a hair west, never -0") << -0.0001f << true << 0.0 << "0.00000";
}

void TestRouteExport::decimalDegrees()
{
    QFETCH(float, packed);
    QFETCH(bool, longitude);
    QFETCH(double, degrees);
    QFETCH(QString, exact);
    const QString text = longitude ? decimalLongitude(packed) : decimalLatitude(packed);
    // Five decimals are written even when they are zeros, so that 90 comes out as 90.00000.
    QVERIFY2(text.contains(u'.') && text.section(u'.', 1).size() == 5, qPrintable(text));
    QVERIFY2(std::abs(text.toDouble() - degrees) < Tolerance, qPrintable(text));
    if (!exact.isEmpty()) {
        QCOMPARE(text, exact);
    }
}

// A saved route is exported under its own name, found without regard to case; the edited route
// is not a saved one.
void TestRouteExport::savedRoute()
{
    NavDatabase& db = m_env->db();
    QVERIFY(saveRoute(db, m_env->prompter, QStringLiteral("EGLL"), QStringLiteral("EGJJ")));
    // Changes the edited route after saving, so the two differ: the saved one still has five
    // points, the edited one three. Mixing them up would show in the counts below.
    setCheckpoints(db, {QStringLiteral("LAY")});

    const RouteForExport saved = readRouteForExport(db, QStringLiteral("egll_egjj"));
    // The name comes back as it was saved, not as it was asked for in lower case.
    QCOMPARE(saved.name, QStringLiteral("EGLL_EGJJ"));
    QStringList identifiers;
    for (const ExportPoint& p : saved.points) {
        identifiers << p.identifier;
    }
    QCOMPARE(identifiers, (QStringList{"EGLL", "MID", "ORTAC", "LAY", "EGJJ"}));
    QCOMPARE(readRouteForExport(db).points.size(), 3);

    // Besides an unknown name, this tries two that occur in the names of the database's own
    // tables, route_editor and wpdata, which must not be taken for saved routes.
    for (const char* name : {"editor", "NOSUCH", "wpdata"}) {
        try {
            readRouteForExport(db, QString::fromLatin1(name));
            // Reached only if the call did not throw; the name tells which case failed.
            QFAIL(name);
        } catch (const Error& e) {
            QCOMPARE(e.description(),
                     QStringLiteral("There is no saved route named %1.").arg(QLatin1String(name)));
        }
    }
}

// What the route editor's command tells the pilot after writing.
void TestRouteExport::windowExport()
{
    NavDatabase& db = m_env->db();
    insertWaypoint(db, QStringLiteral("EGTT"), QStringLiteral("CHANNELISLANDS"),
                   QStringLiteral("Rep"), 4930, -230);
    const QString path = m_env->path(QStringLiteral("EGLL_EGJJ.fpl"));
    // CHANNELISLANDS is in the database by now but not on the route, so the first export has
    // nothing to note.
    QVERIFY(exportEditedRoute(db, m_env->prompter, RouteFileFormat::GarminFpl, path));
    QCOMPARE(m_env->prompter.shown.size(), 1);
    QCOMPARE(m_env->prompter.shown.first().text,
             QStringLiteral("The route EGLL_EGJJ was exported to %1 (5 points).").arg(path));
    QCOMPARE(m_env->prompter.shown.first().icon, MessageIcon::Information);
    QVERIFY(QFile::exists(path));

    // The checks below read the first message shown, which would otherwise still be that of the
    // first export.
    m_env->prompter.clear();
    setCheckpoints(db, {QStringLiteral("CHANNELISLANDS")});
    // Writes over the file of the first export. A replaced identifier does not make the export
    // fail: it still returns true, but the message carries the note and the icon changes from
    // Information to Exclamation.
    QVERIFY(exportEditedRoute(db, m_env->prompter, RouteFileFormat::GarminFpl, path));
    QCOMPARE(m_env->prompter.shown.first().text,
             QStringLiteral("The route EGLL_EGJJ was exported to %1 (3 points).\n\nPlease note:\n"
                            "The identifier \"CHANNELISLANDS\" of FIR EGTT cannot be held by a "
                            "Garmin flight plan (upper-case letters and digits, at most 12); it is "
                            "exported as \"CHANNELISLAN\".")
                 .arg(path));
    QCOMPARE(m_env->prompter.shown.first().icon, MessageIcon::Exclamation);
}

void TestRouteExport::databaseIsNeverTheTarget()
{
    QFETCH(QString, target);
    const QString path = makeDatabaseLinks(m_env->dir(), QStringLiteral("x.gpx"), target);
    // Taken before the export, so that the comparison at the end shows whether a single byte of
    // the database has changed.
    const QByteArray database = bytesOf(m_env->databasePath());
    // Needs a name, so that it lives until the function returns; an unnamed temporary would be
    // gone before the export below runs.
    const CurrentFolder here(m_env->dir());
    QVERIFY(!exportEditedRoute(m_env->db(), m_env->prompter, RouteFileFormat::Gpx, path));
    QCOMPARE(m_env->prompter.shown.size(), 1);
    QVERIFY2(m_env->prompter.shown.first().text.contains(QStringLiteral("Nothing was written")),
             qPrintable(m_env->prompter.shown.first().text));
    QCOMPARE(bytesOf(m_env->databasePath()), database);
    // SQLite names its rollback journal after the database with "-journal" added; none may be left
    // beside it.
    QVERIFY(!QFile::exists(m_env->databasePath() + QStringLiteral("-journal")));
}

void TestRouteExport::fullDiskKeepsTheEarlierFile()
{
    const FullDisk disk(m_env->path(QStringLiteral("card")));
    CORVANE_REQUIRE_MOUNT(disk);
    const QByteArray earlier("<?xml version=\"1.0\"?><flight-plan/>");
    // The earlier file has to go onto the disk before fill() uses up the room.
    disk.put(QStringLiteral("EGLL_EGJJ.fpl"), earlier);
    disk.fill();
    const QString path = disk.path(QStringLiteral("EGLL_EGJJ.fpl"));
    QVERIFY(!exportEditedRoute(m_env->db(), m_env->prompter, RouteFileFormat::GarminFpl, path));
    // The message ends with the system's own text for a full disk, so the reason reaches the
    // pilot.
    QCOMPARE(m_env->prompter.texts(),
             QStringList{QStringLiteral("The route was not exported.\n\nThe file %1 could not be "
                                        "written: %2")
                             .arg(path, qt_error_string(ENOSPC))});
    QCOMPARE(bytesOf(path), earlier);
    // The earlier file has to be the only one there: a half-written or temporary file must not
    // stay behind on the full disk.
    QCOMPARE(filesIn(disk.path({})), QStringList{QStringLiteral("EGLL_EGJJ.fpl")});
}

void TestRouteExport::defaultFileName_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("fpl");

    QTest::newRow("departure and destination") << "EFHK_EFTP"
                                               << "EFHK_EFTP.fpl";
    // A name with a path separator is given up entirely, not trimmed to its last part, so the
    // suggestion cannot point into another folder.
    QTest::newRow("a folder in the name") << "../EFHK_EFTP"
                                          << "route.fpl";
    QTest::newRow("a path separator") << "EF/HK_EFTP"
                                      << "route.fpl";
    // Half a route name is not used either; without a departure the general name is suggested.
    QTest::newRow("no departure") << "_EFTP"
                                  << "route.fpl";
}

void TestRouteExport::defaultFileName()
{
    QFETCH(QString, route);
    QFETCH(QString, fpl);
    QCOMPARE(defaultExportFileName(route, RouteFileFormat::GarminFpl), fpl);
    // The rows give the flight plan name only. Dropping the last three letters keeps the dot, so
    // "EFHK_EFTP.fpl" becomes "EFHK_EFTP.gpx".
    QCOMPARE(defaultExportFileName(route, RouteFileFormat::Gpx),
             fpl.chopped(3) + QStringLiteral("gpx"));
}

// Starts the tests with a QCoreApplication, so they need no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRouteExport)
#include "tst_routeexport.moc"
