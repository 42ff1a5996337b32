// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/databasedump.h"

#include "db/navdatabase.h"

namespace corvane::test {

namespace {
QString kindOf(const QVariant& v)
{
    if (v.isNull()) {
        return QStringLiteral("null");
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QStringLiteral("i:") + v.toString();
    case QMetaType::Double:
        return QStringLiteral("r:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("b:") + QString::fromLatin1(v.toByteArray().toHex());
    default:
        return QStringLiteral("t:") + v.toString();
    }
}
} // namespace

QStringList tableDump(NavDatabase& db, const QString& table)
{
    QStringList lines;
    for (const Row& r :
         db.query(QStringLiteral("SELECT * FROM %1").arg(NavDatabase::quoteIdentifier(table)))) {
        QStringList values;
        for (const QVariant& v : r.values()) {
            values << kindOf(v);
        }
        lines << values.join(QStringLiteral(" | "));
    }
    return lines;
}

QStringList databaseDump(NavDatabase& db)
{
    QStringList lines;
    QStringList tables;
    for (const Row& r :
         db.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"))) {
        lines << r.text(QStringLiteral("type")) + QLatin1Char(' ') +
                     r.text(QStringLiteral("name")) + QStringLiteral(": ") +
                     r.text(QStringLiteral("sql"));
        if (r.text(QStringLiteral("type")) == QLatin1String("table")) {
            tables << r.text(QStringLiteral("name"));
        }
    }
    for (const QString& t : tables) {
        lines << QStringLiteral("-- ") + t;
        lines << tableDump(db, t);
    }
    return lines;
}

} // namespace corvane::test
