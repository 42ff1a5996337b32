// SPDX-License-Identifier: GPL-3.0-or-later
// The procedure list's lines and their read-back, and storing, replacing and deleting SIDs and
// STARs.
#include "refdata/procedures.h"
#include "support/testenv.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString EFHK = QStringLiteral("EFHK");
const QString EFTU = QStringLiteral("EFTU");

// Every procedure of both tables as "TYPE AD NAME LENGTH", to show what a change touched.
QStringList allProcedures(NavDatabase& db)
{
    QStringList rows;
    for (const char* table : {"SID", "STAR"}) {
        for (const Row& r : db.query(QStringLiteral("SELECT * FROM %1 ORDER BY AD, name")
                                         .arg(QString::fromLatin1(table)))) {
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(QString::fromLatin1(table), r.text(QStringLiteral("AD")),
                             r.text(QStringLiteral("name")),
                             procedureLengthText(r.value(QStringLiteral("length"))));
        }
    }
    return rows;
}

ProcedureKey sid(const QString& ad, const char* name)
{
    return {ProcedureType::SID, ad, QString::fromLatin1(name)};
}
ProcedureKey star(const QString& ad, const char* name)
{
    return {ProcedureType::STAR, ad, QString::fromLatin1(name)};
}

} // namespace

class tst_Procedures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listLine_data();
    void listLine();
    void header();
    void listingAndAerodromes();
    void saveReplaceAndDelete();
    void lengthRefused_data();
    void lengthRefused();
    void failedReplaceKeepsTheOldProcedure();
};

void tst_Procedures::listLine_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("line");
    // Type in 7, name in 15, 16 blanks, length right-aligned in 5.
    QTest::newRow("short name, 1 digit") << "SID"
                                         << "HYV 1A"
                                         << "7"
                                         << "SID    HYV 1A                             7";
    QTest::newRow("STAR, 2 digits") << "STAR"
                                    << "X"
                                    << "22"
                                    << "STAR   X                                 22";
    QTest::newRow("exactly 15, 3 digits") << "SID"
                                          << "ABCDEFGHIJKLMNO"
                                          << "123"
                                          << "SID    ABCDEFGHIJKLMNO                  123";
    QTest::newRow("16 characters, 4 digits") << "STAR"
                                             << "ABCDEFGHIJKLMNOP"
                                             << "1234"
                                             << "STAR   ABCDEFGHIJKLMNOP                 1234";
    QTest::newRow("long name, 5 digits") << "SID"
                                         << "RIVER VISUAL DEPARTURE 2"
                                         << "32767"
                                         << "SID    RIVER VISUAL DEPARTURE 2                32767";
    QTest::newRow("length 0") << "SID"
                              << "A 1"
                              << "0"
                              << "SID    A 1                                0";
}

void tst_Procedures::listLine()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, length);
    QFETCH(QString, line);
    const QString made = procedureListLine(type, name, length);
    QCOMPARE(made, line);
    if (name.size() <= 15) {
        QCOMPARE(made.size(), 43);
    }
}

void tst_Procedures::header()
{
    QCOMPARE(procedureListHeader(),
             QStringLiteral("Type    Name                         Length NM"));
}

void tst_Procedures::listingAndAerodromes()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    for (const auto& [fir, ident, type] :
         {std::tuple{"EFES", "EFTU", "AD"}, std::tuple{"EFES", "HEL", "Nav"},
          std::tuple{"ESAA", "EFHK", "AD"}, std::tuple{"EFES", "EFHK", "AD"},
          std::tuple{"EFES", "O'KE", "AD"}}) {
        db.insert(QStringLiteral("wpdata"),
                  waypointRecord(QString::fromLatin1(fir), QString::fromLatin1(ident),
                                 QString::fromLatin1(type)));
    }
    // Aerodromes only, by identifier; one of the same identifier in two FIRs shows twice.
    QCOMPARE(listAerodromes(db), (QStringList{"EFHK", "EFHK", "EFTU", "O'KE"}));

    QVERIFY(ListProcedures(db, EFHK).empty());
    QVERIFY(saveProcedure(db, env.prompter, star(EFHK, "HYV 1H"), QStringLiteral("22")));
    QVERIFY(saveProcedure(db, env.prompter, sid(EFHK, "HYV 1A"), QStringLiteral("14")));
    QVERIFY(saveProcedure(db, env.prompter, sid(EFHK, "SAL 1B"), QStringLiteral("18")));
    QVERIFY(saveProcedure(db, env.prompter, sid(EFTU, "SAL 1T"), QStringLiteral("12")));
    // An aerodrome with a quote in its identifier is a value like any other.
    QVERIFY(
        saveProcedure(db, env.prompter, star(QStringLiteral("O'KE"), "K 1"), QStringLiteral("5")));

    // SIDs first, then STARs, each line with the procedure it shows.
    QStringList lines;
    for (const ProcedureListEntry& e : ListProcedures(db, EFHK)) {
        lines << e.line;
        QCOMPARE(procedureListLine(procedureTypeName(e.type), e.name, e.length), e.line);
    }
    QCOMPARE(lines, (QStringList{procedureListLine("SID", "HYV 1A", "14"),
                                 procedureListLine("SID", "SAL 1B", "18"),
                                 procedureListLine("STAR", "HYV 1H", "22")}));
    QCOMPARE(ListProcedures(db, QStringLiteral("O'KE")).size(), std::size_t(1));
    QCOMPARE(procedureNames(db, ProcedureType::SID, EFHK), (QStringList{"HYV 1A", "SAL 1B"}));
    QCOMPARE(procedureLength(db, star(EFHK, "HYV 1H")), QStringLiteral("22"));
    QCOMPARE(procedureLength(db, sid(EFHK, "HYV 1H")), QString());
    QVERIFY(env.prompter.shown.isEmpty());

    // A length stored with decimals (an imported one) is listed as it is.
    db.insert(QStringLiteral("SID"), {{QStringLiteral("AD"), EFTU},
                                      {QStringLiteral("name"), QStringLiteral("X")},
                                      {QStringLiteral("length"), 12.5}});
    QCOMPARE(procedureLength(db, sid(EFTU, "X")), QStringLiteral("12.5"));
}

void tst_Procedures::saveReplaceAndDelete()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    Prompter& p = env.prompter;
    // A SID and a STAR of one name at one aerodrome, and the same name at another aerodrome.
    QVERIFY(saveProcedure(db, p, sid(EFHK, "SAL 1A"), QStringLiteral("18")));
    QVERIFY(saveProcedure(db, p, star(EFHK, "SAL 1A"), QStringLiteral("20")));
    QVERIFY(saveProcedure(db, p, sid(EFTU, "SAL 1A"), QStringLiteral("9")));
    QCOMPARE(allProcedures(db),
             (QStringList{"SID EFHK SAL 1A 18", "SID EFTU SAL 1A 9", "STAR EFHK SAL 1A 20"}));

    // Saving an existing type, aerodrome and name replaces its length without a question; the
    // STAR of the same name and the SID of the other aerodrome stay as they were.
    QVERIFY(saveProcedure(db, p, sid(EFHK, "SAL 1A"), QStringLiteral("25")));
    // Editing a STAR changes the STAR and creates no SID.
    QVERIFY(saveProcedure(db, p, star(EFHK, "SAL 1A"), QStringLiteral("00030")));
    QCOMPARE(allProcedures(db),
             (QStringList{"SID EFHK SAL 1A 25", "SID EFTU SAL 1A 9", "STAR EFHK SAL 1A 30"}));
    QVERIFY(env.prompter.shown.isEmpty());

    // Cancel deletes nothing; OK deletes only that type at that aerodrome.
    env.prompter.answer(Answer::Cancel);
    QVERIFY(!confirmAndDeleteProcedure(db, p, sid(EFHK, "SAL 1A")));
    QCOMPARE(allProcedures(db).size(), 3);
    QVERIFY(confirmAndDeleteProcedure(db, p, sid(EFHK, "SAL 1A")));
    QCOMPARE(allProcedures(db), (QStringList{"SID EFTU SAL 1A 9", "STAR EFHK SAL 1A 30"}));
    QCOMPARE(env.prompter.shown.size(), 2);
    const auto& asked = env.prompter.shown.at(1);
    QCOMPARE(asked.text, QStringLiteral("Delete procedure SAL 1A, are you sure"));
    QCOMPARE(asked.icon, MessageIcon::Question);
    QCOMPARE(asked.buttons, MessageButtons::OkCancel);
    QCOMPARE(asked.title, QStringLiteral("Corvane"));
}

void tst_Procedures::lengthRefused_data()
{
    QTest::addColumn<QString>("length");
    QTest::newRow("beyond a leg distance") << "32768";
    QTest::newRow("five nines") << "99999";
    QTest::newRow("many digits") << "123456789012345678901";
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "  ";
    QTest::newRow("letters") << "12a";
    QTest::newRow("negative") << "-5";
    QTest::newRow("decimals") << "1.5";
}

void tst_Procedures::lengthRefused()
{
    QFETCH(QString, length);
    TestEnvironment env;
    NavDatabase& db = env.db();
    QVERIFY(saveProcedure(db, env.prompter, sid(EFHK, "HYV 1A"), QStringLiteral("14")));
    const QStringList before = allProcedures(db);

    // Neither a replacement nor a new procedure is written.
    QVERIFY(!saveProcedure(db, env.prompter, sid(EFHK, "HYV 1A"), length));
    QVERIFY(!saveProcedure(db, env.prompter, star(EFHK, "NEW 1"), length));
    QCOMPARE(allProcedures(db), before);
    QCOMPARE(env.prompter.shown.size(), 2);
    QCOMPARE(env.prompter.shown.at(0).text,
             QStringLiteral("Length of Procedure must be a whole number of NM from 0 to 32767. "
                            "Nothing has been saved."));
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Exclamation);
}

void tst_Procedures::failedReplaceKeepsTheOldProcedure()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    QVERIFY(saveProcedure(db, env.prompter, sid(EFHK, "HYV 1A"), QStringLiteral("14")));
    // The new row is refused after the old one has gone: the old one must come back.
    db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SID "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    QVERIFY(!saveProcedure(db, env.prompter, sid(EFHK, "HYV 1A"), QStringLiteral("20")));
    QCOMPARE(allProcedures(db), QStringList{"SID EFHK HYV 1A 14"});
    QCOMPARE(env.prompter.texts(),
             QStringList{"The procedure could not be saved: disk full\r\nNothing has been "
                         "changed."});

    // A name longer than its column is refused the same way.
    db.execute(QStringLiteral("DROP TRIGGER refuse"));
    env.prompter.clear();
    QVERIFY(saveProcedure(db, env.prompter, sid(EFHK, "HYV 1A"), QStringLiteral("20")));
    QVERIFY(!saveProcedure(db, env.prompter, sid(EFHK, QByteArray(51, 'N').constData()),
                           QStringLiteral("20")));
    QCOMPARE(allProcedures(db), QStringList{"SID EFHK HYV 1A 20"});
    QCOMPARE(env.prompter.shown.size(), 1);
    QVERIFY(env.prompter.shown.at(0).text.startsWith(
        QStringLiteral("The procedure could not be saved: The field 'name' is too small")));
}

QTEST_GUILESS_MAIN(tst_Procedures)
#include "tst_procedures.moc"
