#include "flightlog/weightbalance.h"

#include "base/error.h"
#include "flightlog/fuelplan.h"
#include "flightlog/navlog.h"
#include "flightlog/printsources.h"
#include "flightlog/textmask.h"
#include "nav/performance.h"
#include "nav/rounding.h"
#include "refdata/envelopescale.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

QString col(const char* name)
{
    return QString::fromLatin1(name);
}

const QString WeightMask = QStringLiteral("          @@@@@@");
const QString MomentMask = QStringLiteral("           @@@@@@@");

// Arms are stored as 32-bit floats, so 2.3 comes back as 2.2999999523...; a moment a hair below
// a whole number would floor one unit low. Products are settled to a ten-thousandth first.
long long shownMoment(double moment)
{
    return static_cast<long long>(std::floor(std::round(moment * 1e4) / 1e4));
}

} // namespace

FuelDistribution distributeFuel(qint16 rampFuel, const std::array<qint16, 4>& capacity)
{
    int count = 0;
    for (const qint16 c : capacity) {
        if (c > 0) {
            ++count;
        }
    }
    if (count == 0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("The aircraft has no fuel tank"));
    }
    // Tanks 1 up to the count are the ones in use, whichever tanks the capacities belong to.
    FuelDistribution d;
    const qint16 share = toInt16(double(rampFuel) / count);
    for (int t = 0; t < 4; ++t) {
        d.load[t] = t < count ? share : qint16(0);
    }
    for (int t = 0; t < 3; ++t) {
        if (d.load[t] > capacity[t]) {
            d.load[t + 1] = add16(d.load[t + 1], d.load[t] - capacity[t]);
            d.load[t] = capacity[t];
        }
    }
    // Excess passed beyond the tanks in use is lost.
    for (int t = count; t < 4; ++t) {
        d.load[t] = 0;
    }
    // Whether the fuel fits is judged on the unrounded shares, run through the same overflow:
    // the rounded loads of 85 over two tanks (42 + 42) or 100 over three (33 x 3) fall one short
    // of the ramp fuel and would warn of a capacity the tanks plainly have.
    std::array<double, 4> exact{};
    for (int t = 0; t < count; ++t) {
        exact[t] = double(rampFuel) / count;
    }
    for (int t = 0; t < 3; ++t) {
        if (exact[t] > capacity[t]) {
            exact[t + 1] += exact[t] - capacity[t];
            exact[t] = capacity[t];
        }
    }
    double loaded = 0;
    for (int t = 0; t < count; ++t) {
        loaded += exact[t];
    }
    d.fits = loaded >= rampFuel - 1e-6;
    return d;
}

WeightBalance buildWeightBalance(const PrintSources& s, const FuelPlan& p, const QString& altNames,
                                 const QString& dateText)
{
    const Row& info = s.info;
    const Row& ac = s.aircraft;
    const QString blankLine = CrLf + CrLf;

    WeightBalance wb;
    float total = 0;
    QString lines;
    auto position = [&](const QString& label, qint16 weight, double arm, const QString& end) {
        const double moment = double(weight) * arm;
        total = static_cast<float>(double(total) + moment);
        lines += label + applyMask(weight, WeightMask) +
                 applyMask(shownMoment(moment), MomentMask) + end;
    };

    position(QStringLiteral("A/C Base"), int16Of(ac, col("ew")), numberOf(ac, col("base_moment")),
             CrLf);
    position(QStringLiteral("Crew    "), int16Of(info, col("row1")), numberOf(ac, col("seats_1")),
             CrLf);
    for (int n = 1; n <= 4; ++n) {
        position(QStringLiteral("PAX %1   ").arg(n),
                 int16Of(info, QStringLiteral("row%1").arg(n + 1)),
                 numberOf(ac, QStringLiteral("seats_%1").arg(n + 1)), CrLf);
    }
    for (int n = 1; n <= 4; ++n) {
        position(QStringLiteral("CARGO %1 ").arg(n),
                 int16Of(info, QStringLiteral("baggage%1").arg(n)),
                 numberOf(ac, QStringLiteral("baggage_%1").arg(n)), CrLf);
    }

    std::array<qint16, 4> capacity{};
    for (int t = 0; t < 4; ++t) {
        capacity[t] = int16Of(ac, QStringLiteral("fuel_capacity%1").arg(t + 1));
    }
    const FuelDistribution fuel = distributeFuel(p.ramp_fuel, capacity);
    std::array<qint16, 4> tankWeight{};
    for (int t = 0; t < 4; ++t) {
        tankWeight[t] = FuelWeight(fuel.load[t], ac.text(col("fuel_type")),
                                   ac.text(col("unit_fuel")), ac.text(col("unit_weights")));
    }
    for (int t = 0; t < 4; ++t) {
        position(QStringLiteral("FUEL %1  ").arg(t + 1), tankWeight[t],
                 numberOf(ac, QStringLiteral("fuel_moment_%1").arg(t + 1)),
                 t == 3 ? blankLine : CrLf);
    }

    if (p.tow == 0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    }
    wb.centreOfGravity = static_cast<float>(double(total) / p.tow);
    wb.insufficientCapacity = !fuel.fits;

    QString& t = wb.text;
    t += QStringLiteral("WEIGHT AND BALANCE") + blankLine;
    t += info.text(col("departure_AD")) + QLatin1Char('-') + info.text(col("destination_AD")) +
         QStringLiteral(" (-") + altNames + QStringLiteral(")   ") + info.text(col("ac")) +
         QStringLiteral("    ") + dateText + blankLine;
    t += QStringLiteral("POSITION          WEIGHT            MOMENT") + blankLine;
    t += lines;
    t += QStringLiteral("TOTALS  ") + applyMask(p.tow, WeightMask) +
         applyMask(static_cast<long long>(std::floor(double(total))), MomentMask) + blankLine;
    t += QStringLiteral("A/C Center of Gravity ") + threeDecimals(double(wb.centreOfGravity)) +
         CrLf + CrLf + CrLf + CrLf;
    if (wb.insufficientCapacity) {
        t += InsufficientCapacityWarning + CrLf;
    }
    return wb;
}

QImage drawCgPlot(const QString& workDir, const PrintSources& s, float centreOfGravity, qint16 tow,
                  const QColor& background)
{
    const Row& ac = s.aircraft;
    const QString registration = ac.text(col("registration"));
    // The registration names a file in the working folder and nothing else.
    if (registration.isEmpty() || registration.contains(QLatin1Char('/')) ||
        registration.contains(QLatin1Char('\\')) || registration.startsWith(QLatin1Char('.'))) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("%1 is not a plain file name").arg(registration));
    }
    const QDir dir(workDir);
    QImage picture;
    for (const char* ext : {".BMP", ".bmp"}) {
        if (picture.load(dir.filePath(registration + QLatin1String(ext)))) {
            break;
        }
    }
    if (picture.isNull()) {
        throw Error(
            ErrorNumber::FileError,
            QStringLiteral("The envelope picture %1.BMP could not be read").arg(registration));
    }

    const EnvelopeScale scale{.xOrigo = floatOf(ac, col("cg_Xorigo")),
                              .yOrigo = floatOf(ac, col("cg_Yorigo")),
                              .xAxis = floatOf(ac, col("cg_Xaxis")),
                              .yAxis = floatOf(ac, col("cg_Yaxis"))};
    if (scale.xAxis == 0.0 || scale.yAxis == 0.0) {
        throw Error(ErrorNumber::DivisionByZero,
                    QStringLiteral("The envelope of %1 has an axis of zero").arg(registration));
    }

    // The picture stands at the box's top left at its own size; the scale spans the box.
    QImage box(envelopePicturePixels(), QImage::Format_RGB32);
    box.fill(background);
    QPainter painter(&box);
    painter.drawImage(0, 0, picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    const QSizeF size = box.size();
    auto at = [&](double x, double y) {
        // Far-off points only need to stay far off: clipping does the rest.
        const QPointF f = scale.toPicture({x, y}, size);
        auto pixel = [](double v) {
            return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
        };
        return QPoint(pixel(f.x()), pixel(f.y()));
    };
    const QPoint loaded = at(centreOfGravity, tow);
    painter.drawLine(loaded, at(centreOfGravity, scale.yAxis));
    painter.drawLine(loaded, at(scale.xAxis, tow));
    painter.end();
    return box;
}

} // namespace corvane
