// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

struct FuelPlan;
struct LogLeg;
struct PrintSources;

inline const QString CrLf = QStringLiteral("\r\n");

// The column header of the legs, as the first page prints it and continuation pages repeat it.
inline const QString NavLogColumns =
    QStringLiteral("AWY  CHECKPOINT     MT  DST  ETE  ETO   RETO/ATO TIME              FUEL TOTAL");

// The alternates as the sheets show them: one, or two joined by slashes.
struct AltTexts {
    QString names;
    QString levels;
    QString distances;
    QString directs;
};
AltTexts altTexts(const PrintSources& sources);

// A leg's checkpoint as the log names it: a navaid by ident and frequency, the first leg's
// aerodrome by identifier and MSA, anything else by its identifier.
QString checkpointField(const LogLeg& leg, bool firstLeg);

// The navigation log, CR LF line ends, for a fixed-pitch font. Advances the plan's running
// values as the fuel block is written. dateText is today's date as the sheet shows it.
QString buildNavigationLog(const PrintSources& sources, FuelPlan& plan, const QString& dateText);

} // namespace corvane
