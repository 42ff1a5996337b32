// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"
#include "nav/magneticmodel.h"

#include "support/thrown.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

using namespace corvane;
using corvane::test::thrown;

// Checks the shipped magnetic model against published field values, and checks that dates,
// positions and coefficient files it cannot use are refused with exact messages. Qt Test runs
// initTestCase first, which confirms which model is loaded and keeps the text of its coefficient
// file. The damaged-file rows are made from that text, so they depend on this step; the other
// tests ask the shared model directly. Each table is filled by a _data slot and consumed row by
// row by the slot of the same name.
class TestMagneticModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void publishedValues_data();
    void publishedValues();
    void calendarDates_data();
    void calendarDates();
    void refusals_data();
    void refusals();
    void damagedFiles_data();
    void damagedFiles();

private:
    // The intact coefficient file, filled in initTestCase and only read afterwards;
    // damagedFiles_data cuts and alters copies of its lines.
    QByteArray m_fileText;
};

void TestMagneticModel::initTestCase()
{
    // Fixes the model the rest of the tests assume. The expected field values, the dates in the
    // refusal messages and the row numbers of the damaged files all belong to this one, so a
    // different coefficient file means changing them together.
    const MagneticModel& model = MagneticModel::shipped();
    QCOMPARE(model.name(), QStringLiteral("WMM-2025"));
    QCOMPARE(model.epoch(), 2025.0);
    QCOMPARE(model.firstDate(), QDate(2025, 1, 1));
    QCOMPARE(model.lastDate(), QDate(2029, 12, 31));
    QFile file(QStringLiteral(":/wmm/WMM2025.COF"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_fileText = file.readAll();
}

// The test values issued with WMM2025 (its report's table): decimal year, height above the
// ellipsoid in km, latitude, longitude, then X, Y, Z in nT and the declination, printed to 0.1 nT
// and 0.01 degree.
void TestMagneticModel::publishedValues_data()
{
    QTest::addColumn<double>("year");
    QTest::addColumn<double>("heightKm");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("north");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("down");
    QTest::addColumn<double>("declination");

    // The members stand in the order of the columns above, because the rows are streamed into the
    // table by position.
    struct Row {
        double year, height, lat, lon, x, y, z, d;
    };
    // Two dates, two heights and three positions give the twelve combinations. Declination is
    // positive towards east and follows from the horizontal components: in the first row
    // atan2(145.9, 6521.6) is 1.28 degrees. Longitudes may run past 180, as 240 does here, or be
    // negative, as in the second table.
    const Row rows[] = {
        {2025.0, 0, 80, 0, 6521.6, 145.9, 54791.5, 1.28},
        {2025.0, 0, 0, 120, 39677.8, -109.6, -10580.2, -0.16},
        {2025.0, 0, -80, 240, 6117.5, 15751.9, -52022.5, 68.78},
        {2025.0, 100, 80, 0, 6216.0, 92.4, 52598.8, 0.85},
        {2025.0, 100, 0, 120, 37688.6, -96.2, -10152.1, -0.15},
        {2025.0, 100, -80, 240, 5907.6, 14780.3, -49540.7, 68.21},
        {2027.5, 0, 80, 0, 6500.8, 294.5, 54869.4, 2.59},
        {2027.5, 0, 0, 120, 39701.6, -167.4, -10381.8, -0.24},
        {2027.5, 0, -80, 240, 6200.7, 15730.3, -51783.7, 68.49},
        {2027.5, 100, 80, 0, 6196.7, 233.8, 52670.5, 2.16},
        {2027.5, 100, 0, 120, 37711.5, -148.7, -9969.8, -0.23},
        {2027.5, 100, -80, 240, 5984.0, 14760.1, -49317.7, 67.93},
    };
    // Rows of the fuller test file issued with the model; only the declination is checked.
    const Row fuller[] = {
        {2025.0, 28, 89, -121, qQNaN(), qQNaN(), qQNaN(), -99.77},
        {2025.0, 65, 43, 93, qQNaN(), qQNaN(), qQNaN(), 0.50},
        {2025.0, 51, -33, 109, qQNaN(), qQNaN(), qQNaN(), -5.49},
        {2025.0, 18, 0, 21, qQNaN(), qQNaN(), qQNaN(), 1.29},
        {2025.5, 50, -70, -133, qQNaN(), qQNaN(), qQNaN(), 57.21},
        {2027.0, 67, -47, -32, qQNaN(), qQNaN(), qQNaN(), -13.52},
    };
    for (const Row& r : rows) {
        QTest::addRow("%.1f %gkm %g %g", r.year, r.height, r.lat, r.lon)
            << r.year << r.height << r.lat << r.lon << r.x << r.y << r.z << r.d;
    }
    // These rows carry NaN for the three components, which tells publishedValues to skip them.
    for (const Row& r : fuller) {
        QTest::addRow("%.1f %gkm %g %g", r.year, r.height, r.lat, r.lon)
            << r.year << r.height << r.lat << r.lon << r.x << r.y << r.z << r.d;
    }
}

void TestMagneticModel::publishedValues()
{
    QFETCH(double, year);
    QFETCH(double, heightKm);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, north);
    QFETCH(double, east);
    QFETCH(double, down);
    QFETCH(double, declination);

    const MagneticModel& model = MagneticModel::shipped();
    const MagneticModel::Field f = model.field(latitude, longitude, heightKm, year);
    // Half the last printed digit, and a hair for the printing's own rounding.
    const double nT = 0.05 + 1e-6;
    // The guard is needed because a comparison with NaN is false, so a row without components
    // would fail the checks inside.
    if (!std::isnan(north)) {
        QVERIFY2(std::abs(f.north - north) <= nT, qPrintable(QString::number(f.north, 'f', 3)));
        QVERIFY2(std::abs(f.east - east) <= nT, qPrintable(QString::number(f.east, 'f', 3)));
        QVERIFY2(std::abs(f.down - down) <= nT, qPrintable(QString::number(f.down, 'f', 3)));
    }
    // Declination is asked for through its own call rather than worked out from f, so that path is
    // tested too. A printed 1.28 admits results from 1.275 to 1.285.
    const double d = model.declination(latitude, longitude, heightKm, year);
    QVERIFY2(std::abs(d - declination) <= 0.005 + 1e-9, qPrintable(QString::number(d, 'f', 4)));
}

// Calendar dates count from the first of January; sea level is the ellipsoid.
void TestMagneticModel::calendarDates_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("year");

    QTest::newRow("the epoch") << QDate(2025, 1, 1) << 2025.0;
    // The fraction is the days elapsed since 1 January over the length of that year. 2 July is day
    // 183, so 182 days have passed and the result is about 2027.4986.
    QTest::newRow("2 July 2027 is half way") << QDate(2027, 7, 2) << 2027.0 + 182.0 / 365.0;
    // A leap year divides by 366. The last day has 365 days behind it, so the fraction stays below
    // one and the date does not spill into 2029.
    QTest::newRow("last day of a leap year") << QDate(2028, 12, 31) << 2028.0 + 365.0 / 366.0;
    QTest::newRow("the model's last day") << QDate(2029, 12, 31) << 2029.0 + 364.0 / 365.0;
}

void TestMagneticModel::calendarDates()
{
    QFETCH(QDate, date);
    QFETCH(double, year);
    QCOMPARE(MagneticModel::decimalYear(date), year);
    const MagneticModel& model = MagneticModel::shipped();
    // The overload taking a date must agree with the one taking height and decimal year at height
    // zero. This position suits the check: its declination is far from zero, where QCOMPARE's
    // relative tolerance works well, and it drifts by about 0.1 degree a year, so a date wrong by
    // one day would show.
    QCOMPARE(model.declination(-80, 240, date), model.declination(-80, 240, 0.0, year));
}

void TestMagneticModel::refusals_data()
{
    QTest::addColumn<corvane::test::Call>("call");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");

    // The lambdas run after this function has returned, so they rely on the object behind
    // shipped() still existing then.
    const MagneticModel& m = MagneticModel::shipped();
    // Held as an int because the column is declared as int and Qt Test requires the streamed type
    // to match; the casts further down serve the same purpose.
    const int none = ErrorNumber::NoMagneticModelValue;
    QTest::newRow("the day before the model")
        << corvane::test::Call([&m] { m.declination(50, 10, QDate(2024, 12, 31)); }) << none
        << "No magnetic variation for 2024-12-31: the magnetic model WMM-2025 holds from "
           "2025-01-01 to 2029-12-31";
    // Only a date past the end gets the closing hint about the next model; the row before it, for
    // a date too early, does not.
    QTest::newRow("the day after the model")
        << corvane::test::Call([&m] { m.declination(50, 10, QDate(2030, 1, 1)); }) << none
        << "No magnetic variation for 2030-01-01: the magnetic model WMM-2025 holds from "
           "2025-01-01 to 2029-12-31; a later date needs the next model";
    // The end is exclusive for decimal years: 2029 + 364/365 is still accepted, 2030.0 is not. The
    // message shows the year with three decimals because there is no calendar date to print.
    QTest::newRow("a decimal year at the model's end")
        << corvane::test::Call([&m] { m.declination(50, 10, 0, 2030.0); }) << none
        << "No magnetic variation for 2030.000: the magnetic model WMM-2025 holds from "
           "2025-01-01 to 2029-12-31; a later date needs the next model";
    QTest::newRow("North Pole") << corvane::test::Call([&m] {
        m.declination(90, 0, QDate(2026, 1, 1));
    }) << none << "No magnetic variation at the North Pole: north is no single direction there";
    QTest::newRow("South Pole, any longitude")
        << corvane::test::Call([&m] { m.declination(-90, 123, QDate(2026, 1, 1)); }) << none
        << "No magnetic variation at the South Pole: north is no single direction there";
    // An impossible latitude is an invalid argument, unlike the poles, which are valid positions
    // where the model has no answer.
    QTest::newRow("beyond 90") << corvane::test::Call([&m] {
        m.declination(90.5, 0, QDate(2026, 1, 1));
    }) << int(ErrorNumber::InvalidArgument)
                               << "Latitude 90.5 is beyond 90 degrees";
    // NaN is neither above nor below any limit, so a plain range check can let it through; it has
    // a message of its own.
    QTest::newRow("no number") << corvane::test::Call([&m] {
        m.declination(std::numeric_limits<double>::quiet_NaN(), 0, QDate(2026, 1, 1));
    }) << int(ErrorNumber::InvalidArgument)
                               << "The position for the magnetic variation is not a number";
}

void TestMagneticModel::refusals()
{
    QFETCH(corvane::test::Call, call);
    QFETCH(int, number);
    QFETCH(QString, message);
    // Both the number and the whole message are compared, so rewording a message in the model
    // means changing its row here.
    const Error e = thrown(call);
    QCOMPARE(e.number(), number);
    QCOMPARE(e.description(), message);
}

// A coefficient file that is not whole or not in order is refused whole, naming the fault.
void TestMagneticModel::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fault");

    // Index 0 is the header, and the coefficient row of degree n and order m has index n(n+1)/2 +
    // m, up to 90 for degree 12 and order 12. Line numbers in the messages are one higher than the
    // index.
    const QList<QByteArray> lines = m_fileText.split('\n');
    // Both helpers change a copy, so each case starts from the intact lines and has a single
    // fault.
    auto without = [&lines](int index) {
        QList<QByteArray> copy = lines;
        copy.removeAt(index);
        return copy.join('\n');
    };
    auto replaced = [&lines](int index, const QByteArray& line) {
        QList<QByteArray> copy = lines;
        copy[index] = line;
        return copy.join('\n');
    };

    QTest::newRow("empty") << QByteArray() << "it is empty";
    const QString firstLine = "its first line is not \"epoch name release-date\" of a World "
                              "Magnetic Model";
    QTest::newRow("no first line") << without(0) << firstLine;
    // The line has the same three fields as a good header, so it is the model's name that has to
    // be checked.
    QTest::newRow("another kind of model")
        << replaced(0, "    2025.0            IGRF-14      11/13/2024") << firstLine;
    QTest::newRow("a row missing") << without(40)
                                   << "line 41 is not the coefficient row of "
                                      "degree 8 and order 4";
    // With no later row to be out of order, the loss shows only in the count when the closing line
    // is reached.
    QTest::newRow("last row missing") << without(90) << "it has 89 coefficient rows instead of 90";
    QTest::newRow("a number damaged")
        << replaced(2, "  1  1   -1410.8    45x5.4        9.7      -21.5")
        << "line 3 is not the coefficient row of degree 1 and order 1";
    // Five fields instead of six. The row is reported in the same words as one with an unreadable
    // number.
    QTest::newRow("a field missing") << replaced(2, "  1  1   -1410.8    4545.4        9.7")
                                     << "line 3 is not the coefficient row of degree 1 and order 1";
    // Keeps the header and the 90 rows, so the coefficients are complete and only the end marker
    // is absent.
    QTest::newRow("closing lines missing")
        << lines.mid(0, 91).join('\n') << "its closing line is missing";
    QTest::newRow("a row after the closing lines") << m_fileText + " 13  0   1.0 0.0 0.0 0.0\n"
                                                   << "line 94 follows its closing line";
}

void TestMagneticModel::damagedFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, fault);
    const Error e = thrown([&text] { MagneticModel::fromText(text, QStringLiteral("test.COF")); });
    QCOMPARE(e.number(), ErrorNumber::FileError);
    // The name passed to fromText appears only in the message; the text itself comes from memory.
    QCOMPARE(e.description(), "The magnetic model file test.COF cannot be used: " + fault);
}

// Runs without an application object; reading the embedded file through QFile does not need one.
QTEST_APPLESS_MAIN(TestMagneticModel)
#include "tst_magneticmodel.moc"
