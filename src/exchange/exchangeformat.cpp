// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exchangeformat.h"

#include "base/error.h"

#include <QRegularExpression>

namespace corvane {

const QList<ExchangeTable>& exchangeTables()
{
    static const QList<ExchangeTable> tables{
        {ExchangeDatabase::Waypoints, QStringLiteral("Waypoint Database"),
         QStringLiteral("waypoints"), QStringLiteral("wpdata"), 1, 2},
        {ExchangeDatabase::Aircraft, QStringLiteral("Aircraft Database"),
         QStringLiteral("aircraft"), QStringLiteral("acdata"), 0, 1},
        {ExchangeDatabase::SIDs, QStringLiteral("SID Database"), QStringLiteral("sids"),
         QStringLiteral("SID"), 0, 1},
        {ExchangeDatabase::STARs, QStringLiteral("STAR Database"), QStringLiteral("stars"),
         QStringLiteral("STAR"), 0, 1},
    };
    return tables;
}

const QList<Schema::AircraftTable>& dependentTables(ExchangeDatabase database)
{
    static const QList<Schema::AircraftTable> none;
    return database == ExchangeDatabase::Aircraft ? Schema::aircraftTables() : none;
}

const ExchangeTable& exchangeTable(ExchangeDatabase database)
{
    for (const ExchangeTable& t : exchangeTables()) {
        if (t.database == database) {
            return t;
        }
    }
    throw Error(ErrorNumber::InvalidArgument, QStringLiteral("Unknown database"));
}

std::optional<ExchangeDatabase> databaseByCommandName(const QString& name)
{
    for (const ExchangeTable& t : exchangeTables()) {
        if (t.commandName == name) {
            return t.database;
        }
    }
    return std::nullopt;
}

namespace ExchangeFile {

QString separatorLine(const QString& decimalSeparator)
{
    return QStringLiteral("# This file uses a '") + decimalSeparator +
           QStringLiteral("' as decimal separator");
}

std::optional<QString> separatorOfLine(const QString& line)
{
    static const QRegularExpression form(
        QStringLiteral("^#\\s*This file uses a '([^;0-9]{1,3})' as decimal separator\\s*$"));
    const auto m = form.match(line);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return m.captured(1);
}

} // namespace ExchangeFile

QString decodeWindows1252(QByteArrayView bytes)
{
    // 0x80..0x9F; the five bytes the code page leaves unassigned keep their Latin-1 meaning.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

} // namespace corvane
