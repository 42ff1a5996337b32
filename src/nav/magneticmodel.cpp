// SPDX-License-Identifier: GPL-3.0-or-later
#include "nav/magneticmodel.h"

#include "base/error.h"

#include <QFile>
#include <QList>

#include <cmath>
#include <numbers>

// A static library's resources are registered by name from outside any namespace.
static void registerMagneticModelResource()
{
    Q_INIT_RESOURCE(wmm);
}

namespace corvane {

namespace {

// WGS 84, the ellipsoid of the model's geodetic coordinates.
constexpr double ellipsoidA = 6378.137;                         // semi-major axis, km
constexpr double ellipsoidF = 1.0 / 298.257223563;              // flattening
constexpr double ellipsoidE2 = ellipsoidF * (2.0 - ellipsoidF); // eccentricity squared
// The model's reference radius, km.
constexpr double referenceRadius = 6371.2;

constexpr double degreesToRadians = std::numbers::pi / 180.0;

// Closer to a pole than this (about a centimetre) north is no direction any more.
constexpr double poleMargin = 1e-7;

int slot(int n, int m)
{
    return n * (n + 1) / 2 + m;
}

Error badFile(const QString& source, const QString& fault)
{
    return Error(
        ErrorNumber::FileError,
        QStringLiteral("The magnetic model file %1 cannot be used: %2").arg(source, fault));
}

bool readNumber(const QByteArray& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok); // always "." as decimal point, whatever the locale
    return ok && std::isfinite(value);
}

bool isClosingLine(const QByteArray& line)
{
    return !line.isEmpty() && line.count('9') == line.size();
}

// The fixed factors of the recursions below, worked out once: every import evaluates the model
// for each of its aerodromes.
struct RecursionFactors {
    std::array<double, MagneticModel::maxDegree + 1> sectoral{};    // sqrt((2n-1)/2n), 1 for n = 1
    std::array<double, MagneticModel::coefficientSlots> previous{}; // (2n-1) / sqrt(n^2-m^2)
    std::array<double, MagneticModel::coefficientSlots> twoBack{};  // sqrt((n-1)^2-m^2) / ...

    RecursionFactors()
    {
        for (int n = 1; n <= MagneticModel::maxDegree; ++n) {
            sectoral[n] = n == 1 ? 1.0 : std::sqrt((2.0 * n - 1.0) / (2.0 * n));
            for (int m = 0; m < n; ++m) {
                const double c = std::sqrt(double(n * n - m * m));
                previous[slot(n, m)] = (2.0 * n - 1.0) / c;
                twoBack[slot(n, m)] = std::sqrt(double((n - 1) * (n - 1) - m * m)) / c;
            }
        }
    }
};

// Schmidt semi-normalised associated Legendre functions of sin(phi) to degree 12 and their
// derivatives with respect to phi, from cos and sin of the geocentric latitude. The recursions
// are those of the functions themselves, differentiated term by term, so nothing is divided by
// cos(phi).
struct Legendre {
    std::array<double, MagneticModel::coefficientSlots> p{};
    std::array<double, MagneticModel::coefficientSlots> dp{};

    Legendre(double cosPhi, double sinPhi)
    {
        static const RecursionFactors f;
        p[0] = 1.0;
        dp[0] = 0.0;
        for (int n = 1; n <= MagneticModel::maxDegree; ++n) {
            // The sectoral term from the one before it (the normalisation of m > 0 differs from
            // that of m = 0, hence the factor 1 at n = 1).
            const int prev = slot(n - 1, n - 1);
            p[slot(n, n)] = f.sectoral[n] * cosPhi * p[prev];
            dp[slot(n, n)] = f.sectoral[n] * (cosPhi * dp[prev] - sinPhi * p[prev]);
            // The other orders from the two degrees below.
            for (int m = 0; m < n; ++m) {
                const int s = slot(n, m);
                const double p1 = p[slot(n - 1, m)];
                const double dp1 = dp[slot(n - 1, m)];
                const double p2 = n - 2 >= m ? p[slot(n - 2, m)] : 0.0;
                const double dp2 = n - 2 >= m ? dp[slot(n - 2, m)] : 0.0;
                p[s] = f.previous[s] * sinPhi * p1 - f.twoBack[s] * p2;
                dp[s] = f.previous[s] * (cosPhi * p1 + sinPhi * dp1) - f.twoBack[s] * dp2;
            }
        }
    }
};

// A position the model can give a variation for: finite, and not at a pole.
void checkPosition(double latitude, double longitude, double heightKm)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(heightKm)) {
        throw Error(ErrorNumber::InvalidArgument,
                    QStringLiteral("The position for the magnetic variation is not a number"));
    }
    if (std::abs(latitude) > 90.0) {
        throw Error(ErrorNumber::InvalidArgument,
                    QStringLiteral("Latitude %1 is beyond 90 degrees").arg(latitude));
    }
    if (90.0 - std::abs(latitude) < poleMargin) {
        throw Error(ErrorNumber::NoMagneticModelValue,
                    QStringLiteral("No magnetic variation at the %1 Pole: north is no "
                                   "single direction there")
                        .arg(latitude > 0 ? QStringLiteral("North") : QStringLiteral("South")));
    }
}

// Geodetic to geocentric: the radius and the sine and cosine of the geocentric latitude.
struct Geocentric {
    double r;
    double sinPhiC;
    double cosPhiC;
};

Geocentric geocentric(double phi, double heightKm)
{
    const double sinLat = std::sin(phi);
    const double cosLat = std::cos(phi);
    const double rc = ellipsoidA / std::sqrt(1.0 - ellipsoidE2 * sinLat * sinLat);
    const double p = (rc + heightKm) * cosLat;
    const double z = (rc * (1.0 - ellipsoidE2) + heightKm) * sinLat;
    const double r = std::hypot(p, z);
    const double sinPhiC = z / r;
    const double cosPhiC = p / r;
    return {r, sinPhiC, cosPhiC};
}

// The file's lines, trimmed, without the empty lines at its end.
QList<QByteArray> modelLines(const QByteArray& text, const QString& source)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        line = line.trimmed(); // also drops a carriage return
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    if (lines.isEmpty()) {
        throw badFile(source, QStringLiteral("it is empty"));
    }
    return lines;
}

// After the coefficients: the closing line, and nothing but closing lines after it.
void checkClosing(const QList<QByteArray>& lines, int index, const QString& source)
{
    if (index == lines.size()) {
        throw badFile(source, QStringLiteral("its closing line is missing"));
    }
    for (; index < lines.size(); ++index) {
        if (!isClosingLine(lines[index])) {
            throw badFile(source,
                          QStringLiteral("line %1 follows its closing line").arg(index + 1));
        }
    }
}

} // namespace

MagneticModel MagneticModel::fromText(const QByteArray& text, const QString& source)
{
    const QList<QByteArray> lines = modelLines(text, source);

    MagneticModel model;
    const QList<QByteArray> head = lines[0].simplified().split(' ');
    if (head.size() != 3 || !readNumber(head[0], model.m_epoch) || model.m_epoch < 1900.0 ||
        model.m_epoch > 2200.0 || !head[1].startsWith("WMM")) {
        throw badFile(source,
                      QStringLiteral("its first line is not \"epoch name release-date\" of a World "
                                     "Magnetic Model"));
    }
    model.m_name = QString::fromLatin1(head[1]);

    int row = 0;
    int index = 1;
    for (; index < lines.size() && !isClosingLine(lines[index]); ++index) {
        ++row;
        if (row > coefficientRows) {
            throw badFile(
                source,
                QStringLiteral("it has more than %1 coefficient rows").arg(coefficientRows));
        }
        // Rows run n = 1, m = 0..1; n = 2, m = 0..2; ...
        int n = 1;
        while (slot(n, n) < row) {
            ++n;
        }
        const int m = row - slot(n, 0);
        const QList<QByteArray> fields = lines[index].simplified().split(' ');
        double values[6];
        bool ok = fields.size() == 6;
        for (int i = 0; ok && i < 6; ++i) {
            ok = readNumber(fields[i], values[i]);
        }
        if (!ok || values[0] != n || values[1] != m) {
            throw badFile(source, QStringLiteral("line %1 is not the coefficient row of degree %2 "
                                                 "and order %3")
                                      .arg(index + 1)
                                      .arg(n)
                                      .arg(m));
        }
        const int s = slot(n, m);
        model.m_g[s] = values[2];
        model.m_h[s] = values[3];
        model.m_gDot[s] = values[4];
        model.m_hDot[s] = values[5];
    }
    if (row != coefficientRows) {
        throw badFile(source, QStringLiteral("it has %1 coefficient rows instead of %2")
                                  .arg(row)
                                  .arg(coefficientRows));
    }
    checkClosing(lines, index, source);
    return model;
}

const MagneticModel& MagneticModel::shipped()
{
    static const MagneticModel model = [] {
        registerMagneticModelResource();
        const QString path = QStringLiteral(":/wmm/WMM2025.COF");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw badFile(path, file.errorString());
        }
        return fromText(file.readAll(), path);
    }();
    return model;
}

QDate MagneticModel::firstDate() const
{
    return QDate(int(std::floor(m_epoch)), 1, 1);
}

QDate MagneticModel::lastDate() const
{
    return QDate(int(std::floor(m_epoch)) + 4, 12, 31);
}

double MagneticModel::decimalYear(const QDate& date)
{
    return date.year() + double(date.dayOfYear() - 1) / double(date.daysInYear());
}

Error MagneticModel::outsideModel(const QString& when, bool later) const
{
    QString text =
        QStringLiteral("No magnetic variation for %1: the magnetic model %2 holds from "
                       "%3 to %4")
            .arg(when, m_name, firstDate().toString(Qt::ISODate), lastDate().toString(Qt::ISODate));
    if (later) {
        text += QStringLiteral("; a later date needs the next model");
    }
    return Error(ErrorNumber::NoMagneticModelValue, text);
}

void MagneticModel::checkYear(double year) const
{
    if (!std::isfinite(year)) {
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("The date is not a number"));
    }
    if (year < m_epoch || year >= m_epoch + 5.0) {
        throw outsideModel(QString::number(year, 'f', 3), year >= m_epoch + 5.0);
    }
}

MagneticModel::Field MagneticModel::field(double latitude, double longitude, double heightKm,
                                          double year) const
{
    checkPosition(latitude, longitude, heightKm);
    checkYear(year);

    // Geodetic to geocentric: radius and the sine and cosine of the geocentric latitude.
    const double phi = latitude * degreesToRadians;
    const double lambda = longitude * degreesToRadians;
    const auto [r, sinPhiC, cosPhiC] = geocentric(phi, heightKm);

    const Legendre legendre(cosPhiC, sinPhiC);
    const double dt = year - m_epoch;

    // cos and sin of m * longitude by the angle sum, one pair of calls in all.
    std::array<double, maxDegree + 1> cosM{};
    std::array<double, maxDegree + 1> sinM{};
    cosM[0] = 1.0;
    sinM[0] = 0.0;
    const double cosL = std::cos(lambda);
    const double sinL = std::sin(lambda);
    for (int m = 1; m <= maxDegree; ++m) {
        cosM[m] = cosM[m - 1] * cosL - sinM[m - 1] * sinL;
        sinM[m] = sinM[m - 1] * cosL + cosM[m - 1] * sinL;
    }

    // The field as minus the gradient of the potential, in geocentric north, east and down.
    double north = 0;
    double east = 0;
    double down = 0;
    double ratio = referenceRadius / r;
    double power = ratio * ratio; // (a / r) ^ (n + 2), from n = 1
    for (int n = 1; n <= maxDegree; ++n) {
        power *= ratio;
        double sumNorth = 0;
        double sumEast = 0;
        double sumDown = 0;
        for (int m = 0; m <= n; ++m) {
            const int s = slot(n, m);
            const double g = m_g[s] + dt * m_gDot[s];
            const double h = m_h[s] + dt * m_hDot[s];
            const double cosTerm = g * cosM[m] + h * sinM[m];
            sumNorth += cosTerm * legendre.dp[s];
            sumEast += m * (g * sinM[m] - h * cosM[m]) * legendre.p[s];
            sumDown += cosTerm * legendre.p[s];
        }
        north -= power * sumNorth;
        east += power * sumEast;
        down -= (n + 1) * power * sumDown;
    }
    east /= cosPhiC;

    // Back to geodetic axes: a rotation about east by the difference of the two latitudes.
    const double tilt = std::asin(sinPhiC) - phi;
    Field f;
    f.north = north * std::cos(tilt) - down * std::sin(tilt);
    f.east = east;
    f.down = north * std::sin(tilt) + down * std::cos(tilt);
    return f;
}

double MagneticModel::declination(double latitude, double longitude, double heightKm,
                                  double year) const
{
    const Field f = field(latitude, longitude, heightKm, year);
    return std::atan2(f.east, f.north) / degreesToRadians;
}

void MagneticModel::checkDate(const QDate& date) const
{
    if (!date.isValid()) {
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("The date is not a valid date"));
    }
    if (date < firstDate() || date > lastDate()) {
        throw outsideModel(date.toString(Qt::ISODate), date > lastDate());
    }
}

double MagneticModel::declination(double latitude, double longitude, const QDate& date) const
{
    checkDate(date);
    return declination(latitude, longitude, 0.0, decimalYear(date));
}

} // namespace corvane
