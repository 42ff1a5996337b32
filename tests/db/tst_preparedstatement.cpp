// SPDX-License-Identifier: GPL-3.0-or-later
// Statements prepared once and run for many records, and cursors that stream a query's rows:
// both must keep the adapter's conversion and refusal rules.
#include "base/error.h"
#include "db/navdatabase.h"
#include "support/testenv.h"
#include "support/thrown.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace corvane;
using namespace corvane::test;

class tst_PreparedStatement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void insertConvertsEveryRunAndRefusesWhole();
    void updateConvertsColumnsButNotWhereValues();
    void updateLeavesMatchedKeysUnwrittenButChecked();
    void existsFindsByBoundKeys();
    void bindsEachKindAsGivenRunAfterRun();
    void convertsAsASingleInsertDoes();
    void insertOrIgnoreSaysWhenItLeftARowOut();
    void cursorStreamsRowsAsQueryGivesThem();
};

namespace {
QVariantList procedure(const QVariant& ad, const QVariant& name, const QVariant& length)
{
    return {ad, name, length};
}
} // namespace

void tst_PreparedStatement::insertConvertsEveryRunAndRefusesWhole()
{
    QLocale::setDefault(QLocale::c());
    TestEnvironment env;
    PreparedStatement insert = env.db().prepareInsert(QStringLiteral("SID"));
    Transaction tx(env.db());
    for (int i = 0; i < 300; ++i) {
        QCOMPARE(insert.execute(procedure(QStringLiteral("ZZAB"), QStringLiteral("P%1").arg(i),
                                          QStringLiteral("%1.5").arg(i))),
                 1);
    }
    // A text longer than its column and a length that is not a number: refused, nothing kept,
    // and the statement still runs afterwards.
    QCOMPARE(thrownErrorNumber([&] {
                 insert.execute(procedure(QString(21, QLatin1Char('A')), QStringLiteral("X"), 1));
             }),
             ErrorNumber::FieldTooSmall);
    QCOMPARE(thrownErrorNumber([&] {
                 insert.execute(
                     procedure(QStringLiteral("ZZAB"), QStringLiteral("Y"), QStringLiteral("ten")));
             }),
             ErrorNumber::TypeConversion);
    QCOMPARE(insert.execute(procedure(QStringLiteral("ZZCD"), QStringLiteral("Z"), QVariant())), 1);
    tx.commit();

    const RowSet rows = env.db().query(QStringLiteral(
        "SELECT count(*) AS n, sum(length) AS total, max(typeof(length)) AS kind FROM SID"));
    QCOMPARE(rows.first().value(QStringLiteral("n")).toInt(), 301);
    // 0.5 + 1.5 + ... + 299.5 = 300 * 149.5 + 150
    QCOMPARE(rows.first().value(QStringLiteral("total")).toDouble(), 45000.0);
    QCOMPARE(rows.first().text(QStringLiteral("kind")), QStringLiteral("real"));
}

void tst_PreparedStatement::updateConvertsColumnsButNotWhereValues()
{
    QLocale::setDefault(QLocale::c());
    TestEnvironment env;
    env.db().insert(QStringLiteral("STAR"), {{QStringLiteral("AD"), QStringLiteral("ZZAB")},
                                             {QStringLiteral("name"), QStringLiteral("S1")},
                                             {QStringLiteral("length"), 10}});
    PreparedStatement update = env.db().prepareUpdate(
        QStringLiteral("STAR"), {QStringLiteral("AD"), QStringLiteral("name")});
    // The key "12" stays a text where a converted value would have been a number.
    QCOMPARE(update.execute({QStringLiteral("ZZAB"), QStringLiteral("S1"), QStringLiteral("22"),
                             QStringLiteral("ZZAB"), QStringLiteral("S1")}),
             1);
    QCOMPARE(update.execute({QStringLiteral("ZZAB"), QStringLiteral("S1"), QStringLiteral("23"),
                             QStringLiteral("ZZAB"), QStringLiteral("nothing")}),
             0);
    QCOMPARE(env.db().query(QStringLiteral("SELECT length FROM STAR")).first().value(0), 22.0);
}

// A key compared byte for byte is not rewritten (the trigger sees which columns an update sets);
// one whose comparison ignores letter case still takes the case it is given, and a key too long
// for its column is refused as when it was written.
void tst_PreparedStatement::updateLeavesMatchedKeysUnwrittenButChecked()
{
    QLocale::setDefault(QLocale::c());
    TestEnvironment env;
    NavDatabase& db = env.db();
    db.execute(QStringLiteral("CREATE TABLE keyset (what TEXT)"));
    db.execute(QStringLiteral("CREATE TRIGGER star_key AFTER UPDATE OF AD, name ON STAR BEGIN "
                              "INSERT INTO keyset VALUES ('STAR'); END"));
    db.insert(QStringLiteral("STAR"), {{QStringLiteral("AD"), QStringLiteral("ZZAB")},
                                       {QStringLiteral("name"), QStringLiteral("S1")},
                                       {QStringLiteral("length"), 10}});
    PreparedStatement star =
        db.prepareUpdate(QStringLiteral("STAR"), {QStringLiteral("AD"), QStringLiteral("name")});
    QCOMPARE(star.execute({QStringLiteral("ZZAB"), QStringLiteral("S1"), 12, QStringLiteral("ZZAB"),
                           QStringLiteral("S1")}),
             1);
    QCOMPARE(db.update(QStringLiteral("STAR"),
                       {{QStringLiteral("AD"), QStringLiteral("ZZAB")},
                        {QStringLiteral("name"), QStringLiteral("S1")},
                        {QStringLiteral("length"), 13}},
                       QStringLiteral("AD=? AND name=?"),
                       {QStringLiteral("ZZAB"), QStringLiteral("S1")},
                       {QStringLiteral("AD"), QStringLiteral("name")}),
             1);
    QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM keyset")).first().value(0), 0);
    QCOMPARE(db.query(QStringLiteral("SELECT length FROM STAR")).first().value(0), 13.0);

    const QString tooLong(60, QLatin1Char('N'));
    db.execute(QStringLiteral("INSERT INTO STAR VALUES ('ZZAB', ?, 1)"), {tooLong});
    QCOMPARE(
        thrown([&] {
            star.execute({QStringLiteral("ZZAB"), tooLong, 2, QStringLiteral("ZZAB"), tooLong});
        }).number(),
        ErrorNumber::FieldTooSmall);
    QCOMPARE(thrown([&] {
                 db.update(QStringLiteral("STAR"),
                           {{QStringLiteral("name"), tooLong}, {QStringLiteral("length"), 2}},
                           QStringLiteral("name=?"), {tooLong}, {QStringLiteral("name")});
             }).number(),
             ErrorNumber::FieldTooSmall);

    db.execute(QStringLiteral("CREATE TABLE folded (k TEXT(10) COLLATE NOCASE, n INTEGER, "
                              "v TEXT)"));
    db.execute(QStringLiteral("INSERT INTO folded VALUES ('abc', 7, 'old')"));
    PreparedStatement folded =
        db.prepareUpdate(QStringLiteral("folded"), {QStringLiteral("k"), QStringLiteral("n")});
    QCOMPARE(folded.execute({QStringLiteral("ABC"), QStringLiteral("07"), QStringLiteral("new"),
                             QStringLiteral("ABC"), QStringLiteral("07")}),
             1);
    const Row row = db.query(QStringLiteral("SELECT k, typeof(n), v FROM folded")).first();
    QCOMPARE(row.value(0), QVariant(QStringLiteral("ABC")));
    QCOMPARE(row.value(1), QVariant(QStringLiteral("integer")));
    QCOMPARE(row.value(2), QVariant(QStringLiteral("new")));
}

void tst_PreparedStatement::existsFindsByBoundKeys()
{
    TestEnvironment env;
    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("ZZAB")));
    PreparedStatement find =
        env.db().prepare(QStringLiteral("SELECT 1 FROM wpdata WHERE wp_fir=? AND icao_name=?"));
    QVERIFY(find.exists({QStringLiteral("ZZZZ"), QStringLiteral("ZZAB")}));
    QVERIFY(!find.exists({QStringLiteral("ZZZZ"), QStringLiteral("zzab")}));
    QVERIFY(!find.exists({QStringLiteral("ZZZZ"), QStringLiteral("ZZAB' OR '1'='1")}));
    QVERIFY(find.exists({QStringLiteral("ZZZZ"), QStringLiteral("ZZAB")}));
}

void tst_PreparedStatement::bindsEachKindAsGivenRunAfterRun()
{
    TestEnvironment env;
    env.db().execute(QStringLiteral("CREATE TABLE kinds (n INTEGER, a, b, c, d)"));
    PreparedStatement insert =
        env.db().prepare(QStringLiteral("INSERT INTO kinds VALUES (?, ?, ?, ?, ?)"));
    // Texts beyond ASCII (one outside the 16-bit plane), a blob holding a zero byte, empty and
    // null texts (both stored empty, as a QVariant holding either is not null), numbers: each run
    // replaces every value of the one before.
    const QString wide = QStringLiteral("Z\u00fcrich \u2708 ") + QString::fromUcs4(U"\U0001D11E");
    insert.execute({1, QStringLiteral("plain"), wide, QByteArray("a\0b", 3), QStringLiteral("")});
    insert.execute({2, wide, QString(), 2.5, QByteArray("", 0)});
    insert.execute({3, true, QStringLiteral("ascii"), qint64(1) << 40, QDate(2026, 6, 1)});

    const RowSet rows = env.db().query(
        QStringLiteral("SELECT typeof(a) || ':' || hex(a), typeof(b) || ':' || hex(b), "
                       "typeof(c) || ':' || hex(c), typeof(d) || ':' || hex(d) FROM kinds "
                       "ORDER BY n"));
    const auto hex = [](const QString& text) {
        return QString::fromLatin1(text.toUtf8().toHex().toUpper());
    };
    const QStringList expected[] = {
        {QStringLiteral("text:") + hex(QStringLiteral("plain")),
         QStringLiteral("text:") + hex(wide), QStringLiteral("blob:610062"),
         QStringLiteral("text:")},
        {QStringLiteral("text:") + hex(wide), QStringLiteral("text:"),
         QStringLiteral("real:") + hex(QStringLiteral("2.5")), QStringLiteral("blob:")},
        {QStringLiteral("integer:31"), QStringLiteral("text:") + hex(QStringLiteral("ascii")),
         QStringLiteral("integer:") + hex(QStringLiteral("1099511627776")),
         QStringLiteral("text:") + hex(QStringLiteral("2026-06-01"))},
    };
    QCOMPARE(rows.size(), 3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(rows.at(r).value(c).toString(), expected[r].at(c));
        }
    }
}

// A run binds the common values without converting them first: each must be stored, or refused,
// exactly as the insert that converts every value.
void tst_PreparedStatement::convertsAsASingleInsertDoes()
{
    QLocale::setDefault(QLocale::c());
    TestEnvironment env;
    NavDatabase& db = env.db();
    db.execute(QStringLiteral("CREATE TABLE conv (t TEXT(5), s SMALLINT, f FLOAT, d DOUBLE, "
                              "y YESNO, o BLOB)"));
    const QStringList columns{QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("f"),
                              QStringLiteral("d"), QStringLiteral("y"), QStringLiteral("o")};
    const double inf = std::numeric_limits<double>::infinity();
    const QVariantList values{QStringLiteral("abc"),
                              QStringLiteral("abcdef"),
                              QStringLiteral(""),
                              QString(),
                              QVariant(),
                              42,
                              40000,
                              -32768,
                              -32769,
                              2.5,
                              3.5,
                              0.1,
                              1.5f,
                              1e39,
                              -inf,
                              std::nan(""),
                              qlonglong(1) << 50,
                              true,
                              QStringLiteral("12"),
                              QStringLiteral("yes"),
                              QByteArray("a\0b", 3)};
    PreparedStatement insert = db.prepareInsert(QStringLiteral("conv"));
    Transaction tx(db); // one commit, not hundreds
    const auto stored = [&](const QString& column) {
        const RowSet rows = db.query(QStringLiteral("SELECT typeof(%1) || ' ' || quote(%1) FROM "
                                                    "conv")
                                         .arg(column));
        db.execute(QStringLiteral("DELETE FROM conv"));
        return rows.size() == 1 ? rows.first().value(0).toString() : QString();
    };
    for (int c = 0; c < columns.size(); ++c) {
        for (const QVariant& value : values) {
            const int bySingle = thrownErrorNumber([&] {
                db.insert(QStringLiteral("conv"), {{columns[c], value}});
            });
            const QString single = stored(columns[c]);
            QVariantList row(columns.size());
            row[c] = value;
            const int byPrepared = thrownErrorNumber([&] { insert.execute(row); });
            const QString prepared = stored(columns[c]);
            const QByteArray what = (columns[c] + QStringLiteral(" <- ") + value.toString() +
                                     QStringLiteral(" (") + value.typeName() + QLatin1Char(')'))
                                        .toUtf8();
            QVERIFY2(byPrepared == bySingle, what.constData());
            QVERIFY2(prepared == single, (what + ": " + prepared.toUtf8()).constData());
        }
    }
}

void tst_PreparedStatement::insertOrIgnoreSaysWhenItLeftARowOut()
{
    TestEnvironment env;
    PreparedStatement insert = env.db().prepareInsertOrIgnore(QStringLiteral("wpdata"));
    auto values = [](const QString& ident, const QString& name) {
        QVariantList v;
        for (const auto& field : waypointRecord(QStringLiteral("ZZZZ"), ident)) {
            v << field.second;
        }
        v[0] = name;
        return v;
    };
    QCOMPARE(insert.execute(values(QStringLiteral("ZZAB"), QStringLiteral("First"))), 1);
    QCOMPARE(insert.execute(values(QStringLiteral("ZZAB"), QStringLiteral("Second"))), 0);
    // Values the columns refuse are still refused, not left out.
    QCOMPARE(thrownErrorNumber([&] {
                 insert.execute(values(QStringLiteral("ZZAB"), QString(300, QLatin1Char('N'))));
             }),
             ErrorNumber::FieldTooSmall);
    QCOMPARE(insert.execute(values(QStringLiteral("ZZCD"), QStringLiteral("Third"))), 1);
    const RowSet rows =
        env.db().query(QStringLiteral("SELECT wp_name FROM wpdata ORDER BY icao_name"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).text(QStringLiteral("wp_name")), QStringLiteral("First"));
    QCOMPARE(rows.at(1).text(QStringLiteral("wp_name")), QStringLiteral("Third"));
}

void tst_PreparedStatement::cursorStreamsRowsAsQueryGivesThem()
{
    TestEnvironment env;
    Record r = waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("ZZAB"), QStringLiteral("AD"),
                              4512.5, -1230.75);
    r[0].second = QStringLiteral("Zürich\r\nnote");
    r[6].second = QVariant(); // elevation null
    env.db().insert(QStringLiteral("wpdata"), r);
    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("ZZCD")));

    const QString sql = QStringLiteral("SELECT * FROM wpdata ORDER BY icao_name");
    const RowSet expected = env.db().query(sql);
    Cursor cursor = env.db().cursor(sql);
    QCOMPARE(cursor.columnNames(), expected.columnNames());
    int row = 0;
    while (cursor.next()) {
        for (int i = 0; i < cursor.columnCount(); ++i) {
            QCOMPARE(cursor.value(i), expected.at(row).value(i));
        }
        ++row;
    }
    QCOMPARE(row, 2);

    Cursor first = env.db().cursor(sql);
    QVERIFY(first.next());
    QCOMPARE(first.kind(0), Cursor::Kind::Text);
    QCOMPARE(QString::fromUtf8(first.utf8(0)), QStringLiteral("Zürich\r\nnote"));
    QCOMPARE(first.kind(4), Cursor::Kind::Real);
    QCOMPARE(first.real(4), 4512.5);
    QCOMPARE(first.kind(6), Cursor::Kind::Null);
    QCOMPARE(thrownErrorNumber([&] { first.value(14); }), ErrorNumber::UnknownField);
}

QTEST_GUILESS_MAIN(tst_PreparedStatement)
#include "tst_preparedstatement.moc"
