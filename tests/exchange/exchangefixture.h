// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reference rows the exchange tests export and import, and the helpers they share. The
// expected files in tests/data/exchange were written by hand from these rows.
#include "base/progress.h"
#include "db/navdatabase.h"
#include "exchange/exportdatabase.h"
#include "exchange/importfile.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

namespace corvane::test {

inline QString exchangeData(const QString& name)
{
    // CORVANE_TEST_DATA has to be a string literal, since the compiler joins it to the directory
    // name here.
    return QStringLiteral(CORVANE_TEST_DATA "/exchange/") + name;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The marker takes the place of the contents, so a comparison in the calling test fails
        // and shows the path.
        return QByteArray("<cannot read ") + path.toUtf8() + '>';
    }
    return f.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An existing file is truncated. A failed open or a short write ends the whole test program,
    // since results from half an input file would mislead.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

inline Record wp(const QVariantList& v)
{
    // Names and values pair up by position, so a caller passes 14 values in this order; a shorter
    // list runs past its end at v.at(i). The values keep their QVariant types, which lets one row
    // mix numbers, text and null.
    static const char* names[] = {
        "wp_name", "wp_fir",        "icao_name", "Type",     "latitude", "longitude", "elevation",
        "Var",     "nav_aid_ident", "freq",      "tran_alt", "MSA",      "taxi_out",  "other_info"};
    Record r;
    for (int i = 0; i < 14; ++i) {
        r.append({QString::fromLatin1(names[i]), v.at(i)});
    }
    return r;
}

inline void fillReferenceTables(NavDatabase& db)
{
    const QString na = QStringLiteral("N/A");
    // Tests rely on the order of the waypoint rows: the replace prompts expect LAKESIDE as record
    // 1 and MARSH as record 3 of an export. They also rely on two rows having FIR ZZZZ and one
    // YYYY.
    Transaction tx(db);
    db.insert(QStringLiteral("wpdata"),
              wp({QStringLiteral("LAKESIDE"), QStringLiteral("ZZZZ"), QStringLiteral("ZZAB"),
                  QStringLiteral("AD"), 4512.5, -1230.75, 179, -2, na, na, 5000, na, 5, na}));
    // The line break inside the last field makes an export deal with text that would otherwise
    // split its record over two lines.
    db.insert(QStringLiteral("wpdata"),
              wp({QStringLiteral("HILLTOP"), QStringLiteral("ZZZZ"), QStringLiteral("ZZHT"),
                  QStringLiteral("Rep"), 2510.1, 1015, 0, 0, na, na, 0, na, 0,
                  QStringLiteral("Call tower\r\nPPR")}));
    // MARSH has an elevation written with more digits than a double can hold, and a null last
    // field where LAKESIDE has the text N/A.
    db.insert(
        QStringLiteral("wpdata"),
        wp({QStringLiteral("MARSH"), QStringLiteral("YYYY"), QStringLiteral("YYMA"),
            QStringLiteral("Nav"), -3330.5, 14512.75, 1234.56789012345678, 7, QStringLiteral("MAR"),
            QStringLiteral("112.30"), 4500, QStringLiteral("2300"), 0.5, QVariant()}));

    // One value per column of acdata, in table order, because the names are read from the database
    // below. A column added to the table needs a value at the matching place here, or ac.at(i)
    // runs past the end.
    const QVariantList ac{QStringLiteral("XXABC"),
                          QStringLiteral("C172"),
                          QStringLiteral("SDFGRY"),
                          QStringLiteral("Sample aircraft\r\nnot for navigation"),
                          1650,
                          2450,
                          2450,
                          2300,
                          QStringLiteral("Lbs"),
                          700,
                          75,
                          120,
                          110,
                          120,
                          500,
                          2,
                          13,
                          9,
                          8,
                          6,
                          QStringLiteral("AVGAS"),
                          26,
                          26,
                          0,
                          0,
                          3,
                          QStringLiteral("Gallons"),
                          1234.567,
                          37,
                          73,
                          0.95,
                          0,
                          0,
                          95,
                          123.4,
                          0,
                          0,
                          48,
                          48,
                          0,
                          0,
                          QStringLiteral("inches"),
                          0.1 + 0.2,
                          1500,
                          2.5e-5,
                          -1};
    Record aircraft;
    const QList<ColumnInfo> columns = db.columns(QStringLiteral("acdata"));
    for (int i = 0; i < columns.size(); ++i) {
        aircraft.append({columns.at(i).name, ac.at(i)});
    }
    db.insert(QStringLiteral("acdata"), aircraft);
    // The columns not named here are left to the table. With XXABC this makes the two aircraft
    // that the export test finds in its total line.
    db.insert(QStringLiteral("acdata"), {{QStringLiteral("registration"), QStringLiteral("XXNUL")},
                                         {QStringLiteral("Type"), QStringLiteral("PA28")}});

    // ZZAB has two entries and YYMA one. QQXX matches no icao_name inserted above, so LOST1 is a
    // SID without a waypoint row.
    const QList<std::tuple<const char*, const char*, double>> sids{{"ZZAB", "NORTH1A", 35},
                                                                   {"ZZAB", "EAST2B", 12.5},
                                                                   {"YYMA", "WEST1C", 40},
                                                                   {"QQXX", "LOST1", 7}};
    for (const auto& [ad, name, length] : sids) {
        db.insert(QStringLiteral("SID"), {{QStringLiteral("AD"), QString::fromLatin1(ad)},
                                          {QStringLiteral("name"), QString::fromLatin1(name)},
                                          {QStringLiteral("length"), length}});
    }
    tx.commit();
}

// The rows that belong to the aircraft XXABC of fillReferenceTables(): a numeric envelope and its
// flight plan fields, some of them empty.
inline void fillAircraftRows(NavDatabase& db)
{
    Transaction tx(db);
    // The points go up at 35, across at 2450 and down at 47.3, and the first is not repeated at
    // the end. Their index, 0 to 4, is stored with them, so their order can be read back.
    const QList<std::pair<double, double>> envelope{
        {35, 1500}, {35, 1950}, {39.5, 2450}, {47.3, 2450}, {47.3, 1500}};
    for (qsizetype i = 0; i < envelope.size(); ++i) {
        db.execute(QStringLiteral("INSERT INTO acenvelope VALUES ('XXABC', ?, ?, ?)"),
                   {qlonglong(i), envelope[i].first, envelope[i].second});
    }
    db.execute(QStringLiteral("INSERT INTO acflightplan (registration, wake, pbn, com, sur, code, "
                              "per, colour) VALUES ('XXABC', 'L', 'B2D2', 'SDFGRY', 'S', "
                              "'3C4D1A', 'A', 'WHITE RED')"));
    tx.commit();
}

inline ExportOptions fixedExportOptions(const QLocale& regional = QLocale::c())
{
    // Name and date are constants so that an exported header comes out the same on any day and can
    // be compared byte for byte; the locale is left to the caller.
    return {QStringLiteral("Corvane v1.0"), QDate(1997, 12, 14), regional};
}

inline QString integrity(NavDatabase& db)
{
    // SQLite answers with a single row "ok" when it finds nothing wrong, and otherwise with
    // descriptions of the problems, of which the first is returned.
    return db.query(QStringLiteral("PRAGMA integrity_check")).first().value(0).toString();
}

inline int rowCount(NavDatabase& db, const QString& table)
{
    // A table name cannot be a bound parameter, so it is quoted into the statement text.
    return db.query(QStringLiteral("SELECT count(*) FROM ") + NavDatabase::quoteIdentifier(table))
        .first()
        .value(0)
        .toInt();
}

} // namespace corvane::test
