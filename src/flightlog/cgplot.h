// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QtGlobal>

namespace corvane {

struct LoadingChecks;
struct PrintSources;

// The aircraft's envelope picture (registration + ".BMP" in workDir) in a box of the picture
// box's size, with the two red lines from (centre of gravity, take-off weight) to the ends of
// the envelope's axes. A missing picture, a registration that is not a plain file name or an
// axis of zero throws.
// With `checks`, the loading is drawn under the red lines: the numeric envelope, the burn-off
// line and the zero fuel, take-off and landing points.
QImage drawCgPlot(const QString& workDir, const PrintSources& sources, float centreOfGravity,
                  qint16 tow, const QColor& background, const LoadingChecks* checks = nullptr);

// The same plot for the printed sheet, large enough to read at arm's length: the picture
// enlarged, the loading and the red lines drawn sharp over it, and axes with CG and weight
// scales around it, so that it reads without the picture's own lines. Printed at
// LoadingChartTwipsPerPixel.
QImage drawLoadingChart(const QString& workDir, const PrintSources& sources, float centreOfGravity,
                        qint16 tow, const LoadingChecks& checks);
constexpr double LoadingChartTwipsPerPixel = 5;

} // namespace corvane
