// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

class Settings;

// The in-memory copies of the preferences: texts as typed or picked, never validated here.
struct Preferences {
    QString defFIR = QStringLiteral("EFES");
    QString defTaxi = QStringLiteral("5");
    QString defAC = QStringLiteral("XXABC");
    QString defFL = QStringLiteral("50");
    QString defCruise = QStringLiteral("High Power");
    // For aerodromes imported from files that hold none (OurAirports), in feet.
    QString defTransAlt = QStringLiteral("5000");

    // Stored values, with the defaults above for absent keys.
    static Preferences load(const Settings& settings);
    // Stores the keys in their order: DefFIR, DefTaxi, DefAC, DefFL, DefCruise, DefTransAlt.
    void save(Settings& settings) const;

    bool operator==(const Preferences&) const = default;
};

} // namespace corvane
