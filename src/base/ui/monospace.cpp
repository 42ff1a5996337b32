// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ui/monospace.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace corvane {

bool hasUniformAdvance(const QFont& font)
{
    const QFontMetricsF fm(font);
    const qreal width = fm.horizontalAdvance(QLatin1Char('M'));
    for (char c = ' '; c <= '~'; ++c) {
        if (!qFuzzyCompare(fm.horizontalAdvance(QLatin1Char(c)), width)) {
            return false;
        }
    }
    return width > 0;
}

QFont monospaceFont()
{
    static const QFont chosen = [] {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (hasUniformAdvance(system)) {
            return system;
        }
        for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono",
                                   "Noto Sans Mono", "Courier New", "FreeMono", "Courier"}) {
            QFont f(QString::fromLatin1(family), system.pointSize());
            if (hasUniformAdvance(f)) {
                return f;
            }
        }
        // Whatever the style hint finds; better than a proportional font by name.
        QFont f(system);
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
        return f;
    }();
    return chosen;
}

} // namespace corvane
