// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace corvane {

// What a recalculation leaves beside the rows for the flight log: texts of numbers as the route
// editor's hidden and shown boxes hold them, and the window's two 16-bit values. Named as the
// boxes are, since the flight log reads them by those names. Numbers are written in the C locale
// ("2.08333333333333"), whatever the user's locale; txtTotTime is "h:mm" with hours past 24.
struct RouteResults {
    QString txtSTARdist = QStringLiteral("0");
    QString txtSTARtime;
    QString txtALTdct;
    QString txtALT;
    QString txtAltTime;
    QString txtAltBurn;
    QString txtTotDist;
    QString txtTotTime;
    QString txtTotITime;
    std::int16_t Alt2dct = 0;
    std::int16_t Alt2dist = 0;

    bool operator==(const RouteResults&) const = default;
};

} // namespace corvane
