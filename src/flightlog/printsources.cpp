// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/printsources.h"

#include "base/error.h"
#include "base/typednumber.h"
#include "nav/rounding.h"

#include <QLocale>

namespace corvane {

namespace {

// Collects the flight log's input from the database and turns stored fields into numbers,
// strictly: what is absent or unreadable becomes an Error and not a default. loadPrintSources
// reads the editor row first, because its fields hold the keys for the aerodromes and the
// aircraft, and then the legs, each with its waypoint. The number helpers all end in numberOf or
// readStoredNumber, so null and malformed text are treated alike in them.
Error notANumber(const QString& name)
{
    return Error(ErrorNumber::TypeConversion,
                 QStringLiteral("%1 does not hold a number").arg(name));
}

// Rows after the first are ignored, and what serves only to name the missing item in the message.
Row firstRow(NavDatabase& db, const QString& sql, const QVariantList& params, const QString& what)
{
    const RowSet rows = db.query(sql, params);
    if (rows.isEmpty()) {
        throw Error(ErrorNumber::NoCurrentRecord, QStringLiteral("%1 was not found").arg(what));
    }
    return rows.first();
}

Row waypoint(NavDatabase& db, const QString& fir, const QString& ident)
{
    return firstRow(db, QStringLiteral("SELECT * FROM wpdata WHERE wp_fir = ? AND icao_name = ?"),
                    {fir, ident}, QStringLiteral("Waypoint %1 %2").arg(fir, ident));
}

} // namespace

double numberOf(const Row& row, const QString& column)
{
    const QVariant v = row.value(column);
    if (v.isNull()) {
        throw notANumber(column);
    }
    // A column may hold its number as text; such values go through readStoredNumber and not
    // through the variant's own conversion.
    if (v.typeId() == QMetaType::QString) {
        const auto n = readStoredNumber(v.toString());
        if (!n) {
            throw notANumber(column);
        }
        return *n;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        throw notANumber(column);
    }
    return d;
}

qint16 int16Of(const Row& row, const QString& column)
{
    return toInt16(numberOf(row, column));
}

float floatOf(const Row& row, const QString& column)
{
    return static_cast<float>(numberOf(row, column));
}

double resultNumber(const QString& text, const QString& name)
{
    const auto n = readStoredNumber(text);
    if (!n) {
        throw notANumber(name);
    }
    return *n;
}

// The sum is formed in double and checked on the way back: 20000 + 20000 gives 40000, which is
// above 32767 and throws where a plain cast would wrap.
qint16 add16(int a, int b)
{
    return toInt16(double(a) + double(b));
}

PrintSources loadPrintSources(NavDatabase& db, const RouteResults& results)
{
    PrintSources s;
    s.results = results;
    s.info = firstRow(db, QStringLiteral("SELECT * FROM route_info WHERE route_name = 'editor'"),
                      {}, QStringLiteral("The edited route"));
    s.departure = waypoint(db, s.info.text(QStringLiteral("departure_fir")),
                           s.info.text(QStringLiteral("departure_AD")));
    s.destination = waypoint(db, s.info.text(QStringLiteral("destination_fir")),
                             s.info.text(QStringLiteral("destination_AD")));
    // Looked up by the registration alone: an empty one finds nothing.
    s.aircraft = firstRow(db, QStringLiteral("SELECT * FROM acdata WHERE registration = ?"),
                          {s.info.text(QStringLiteral("ac"))},
                          QStringLiteral("Aircraft %1").arg(s.info.text(QStringLiteral("ac"))));

    // SQL promises no order without ORDER BY, and the elapsed times depend on the legs' sequence.
    const RowSet rows = db.query(QStringLiteral("SELECT * FROM route_editor ORDER BY Line"));
    for (const Row& r : rows) {
        LogLeg leg{.ete = int16Of(r, QStringLiteral("ETE")),
                   .fir = r.text(QStringLiteral("FIR")),
                   .checkPoint = r.text(QStringLiteral("CheckPoint")),
                   .awy = r.text(QStringLiteral("AWY")),
                   .mt = int16Of(r, QStringLiteral("MT")),
                   .dist = int16Of(r, QStringLiteral("dist"))};
        // One checkpoint without a waypoint row stops the whole load, since the log needs its
        // type, frequency and MSA.
        leg.waypoint = waypoint(db, leg.fir, leg.checkPoint);
        s.legs.push_back(std::move(leg));
    }
    // buildNavigationLog takes the first leg without asking whether there is one, so an empty list
    // must not get past here.
    if (s.legs.empty()) {
        throw Error(ErrorNumber::NoCurrentRecord, QStringLiteral("The route has no legs"));
    }
    return s;
}

} // namespace corvane
