#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <array>

namespace corvane {

struct FuelPlan;
struct PrintSources;

inline const QString InsufficientCapacityWarning =
    QStringLiteral("WARNING ! Insufficient fuel capacity for flight ");

// The planned ramp fuel shared over the tanks that exist, the first tanks filled up to their
// capacity and the excess passed on to the next.
struct FuelDistribution {
    std::array<qint16, 4> load{};
    bool fits = true;
};
FuelDistribution distributeFuel(qint16 rampFuel, const std::array<qint16, 4>& capacity);

struct WeightBalance {
    QString text; // CR LF line ends; ends with the warning line when the fuel does not fit
    float centreOfGravity = 0;
    bool insufficientCapacity = false;
};

// The weight and balance sheet. altNames as the navigation log shows them; dateText is today's
// date as the sheet shows it.
WeightBalance buildWeightBalance(const PrintSources& sources, const FuelPlan& plan,
                                 const QString& altNames, const QString& dateText);

// The aircraft's envelope picture (registration + ".BMP" in workDir) in a box of the picture
// box's size, with the two red lines from (centre of gravity, take-off weight) to the ends of
// the envelope's axes. A missing picture, a registration that is not a plain file name or an
// axis of zero throws.
QImage drawCgPlot(const QString& workDir, const PrintSources& sources, float centreOfGravity,
                  qint16 tow, const QColor& background);

} // namespace corvane
