#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QtGlobal>

namespace corvane {

struct PrintSources;

// The aircraft's envelope picture (registration + ".BMP" in workDir) in a box of the picture
// box's size, with the two red lines from (centre of gravity, take-off weight) to the ends of
// the envelope's axes. A missing picture, a registration that is not a plain file name or an
// axis of zero throws.
QImage drawCgPlot(const QString& workDir, const PrintSources& sources, float centreOfGravity,
                  qint16 tow, const QColor& background);

} // namespace corvane
