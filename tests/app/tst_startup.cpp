// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start: the database opened with the stored password, the structure brought up to
// date, the preferences read, the working folder recorded; any failure ends in the start message.
#include "app/startup.h"
#include "app/ui/application.h"
#include "base/error.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "support/noprogress.h"
#include "support/testenv.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

// Prepares a working folder and a MemorySecretStore, starts the program on them, and judges the
// start by the returned Session, the messages shown and the settings. A failed start has no
// session.db and exactly one error message; a successful one has a usable connection and its
// preferences filled in. The connection that prepared the database is closed first, so the start
// has to open the file by itself with the password from the store. startFailures makes each fault
// from a situation word in its data row, while the other tests cover default and stored
// preferences and an old database structure.
class tst_Startup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startFailures_data();
    void startFailures();
    void startsWithDefaultPreferences();
    void startsWithStoredPreferences();
    void upgradesFirstStructureAtStart();
};

namespace {
// A folder nobody may write in. Root ignores permission bits, so for root the folder is made
// immutable instead; false when this machine allows neither.
bool setFolderWritable(const QString& dir, bool writable)
{
    if (geteuid() != 0) {
        // Replaces all permission bits: the owner can still enter and list the folder, and group
        // and others get nothing.
        return QFile::setPermissions(
            dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                     (writable ? QFileDevice::WriteOwner : QFileDevice::Permissions()));
    }
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"),
                 {writable ? QStringLiteral("-i") : QStringLiteral("+i"), dir});
    // False when chattr is not installed or does not finish, when it crashes, and when it reports
    // an error, for instance on a file system without the immutable flag.
    return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit &&
           chattr.exitCode() == 0;
}
} // namespace

void tst_Startup::startFailures_data()
{
    // A word that startFailures turns into a prepared fault; one it does not know would leave a
    // sound database and the right password.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("description"); // the part of the description that must be shown
    QTest::addColumn<bool>("storeHint");      // whether storing the right password would mend it
    QTest::newRow("no database") << "missing"
                                 << "Could not find file '" << false;
    QTest::newRow("wrong password") << "wrong"
                                    << "file is encrypted or is not a database" << true;
    // No entry and an empty entry are told apart by their texts, though both end with the advice
    // to store the password.
    QTest::newRow("no password stored") << "nopassword"
                                        << "No DBPassword is stored in the keychain" << true;
    QTest::newRow("empty password stored")
        << "emptypassword"
        << "The DBPassword stored in the keychain for Corvane is empty" << true;
    QTest::newRow("upgrade fails") << "brokenupgrade"
                                   << "duplicate column name: ALT2_fir" << false;
    // Expects the same text and hint as the wrong password, because the error does not tell the
    // two cases apart.
    QTest::newRow("not a database") << "garbage"
                                    << "file is encrypted or is not a database" << true;
    // The %1 here and the %2 in the next row are filled in by the test, as the paths exist only
    // once its environment does.
    QTest::newRow("0-byte database") << "emptyfile"
                                     << "The database file '%1' is empty (0 bytes)" << false;
    QTest::newRow("unwritable folder")
        << "readonlyfolder"
        << "The working folder '%2' cannot be written; Corvane needs to write the database's "
           "journal beside corvane.mdb."
        << false;
}

void tst_Startup::startFailures()
{
    QFETCH(QString, situation);
    QFETCH(QString, description);
    QFETCH(bool, storeHint);

    TestEnvironment env;
    description.replace(QStringLiteral("%1"), env.databasePath())
        .replace(QStringLiteral("%2"), env.dir());
    MemorySecretStore secrets;
    // Three cases: emptypassword stores an empty text, nopassword stores nothing, and the rest
    // store a password. Only wrong gets a false one, so in the remaining rows the failure comes
    // from the files and not from the password.
    if (situation == QLatin1String("emptypassword")) {
        secrets.write(SettingKey::DBPassword, QString());
    } else if (situation != QLatin1String("nopassword")) {
        secrets.write(SettingKey::DBPassword,
                      situation == QLatin1String("wrong") ? QStringLiteral("nope") : TestPassword);
    }
    if (situation == QLatin1String("missing")) {
        // The environment's own connection has to let go of the file before it is removed.
        env.closeDatabase();
        QFile::remove(env.databasePath());
    } else if (situation == QLatin1String("brokenupgrade")) {
        // A first-structure database that already has the first new column.
        env.db().execute(QStringLiteral("UPDATE Parameters SET Version='1.0'"));
    } else if (situation == QLatin1String("garbage") || situation == QLatin1String("emptyfile")) {
        env.closeDatabase();
        QFile f(env.databasePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Garbage becomes 4096 letters x. For emptyfile nothing is written, and the truncation
        // leaves a file that exists with 0 bytes.
        f.write(QByteArray(situation == QLatin1String("garbage") ? 4096 : 0, 'x'));
    }
    // Reached in every situation, a second time for those that closed the database above, so no
    // connection is left open when the program starts.
    env.closeDatabase();
    if (situation == QLatin1String("readonlyfolder")) {
        // The settings stay writable in their own subfolder; only the working folder is shut.
        if (!setFolderWritable(env.dir(), false)) {
            QSKIP("this machine cannot make a folder unwritable for this user");
        }
    }

    Session session = startProgram(env.dir(), secrets, env.settings, env.prompter);
    // Undone before any check of the start: a failing check leaves the function at once, and the
    // folder would stay shut when the environment is cleaned up.
    if (situation == QLatin1String("readonlyfolder")) {
        QVERIFY(setFolderWritable(env.dir(), true));
    }
    QVERIFY(!session.db);
    QCOMPARE(env.prompter.shown.size(), 1);
    const auto& m = env.prompter.shown.first();
    QCOMPARE(m.title, QStringLiteral("Cannot Start Corvane"));
    QCOMPARE(m.icon, MessageIcon::Error);
    QCOMPARE(m.buttons, MessageButtons::Ok);
    // The description needs to be only the beginning: the missing database's text, for one, is cut
    // off just before the path.
    QVERIFY2(m.text.startsWith(QStringLiteral("Error Message:") + description), qPrintable(m.text));
    const QString hint =
        QStringLiteral("\nTo store the database's password in this computer's keychain, run: "
                       "corvane-setup --store-password ") +
        QDir(env.dir()).absolutePath() + QStringLiteral("\nYou may need to re-install Corvane !");
    const QString advice = QStringLiteral("\nYou may need to re-install Corvane !");
    QVERIFY2(m.text.endsWith(storeHint ? hint : advice), qPrintable(m.text));
    // The advice brings one line break and the storing hint another, so the description itself
    // must fit on a single line.
    QCOMPARE(m.text.count(QLatin1Char('\n')), storeHint ? 2 : 1);
    QVERIFY(!m.text.contains(TestPassword));
    if (situation == QLatin1String("missing")) {
        // The failed start must not leave a new file behind: an empty one would make the next
        // start complain of 0 bytes instead of a missing file.
        QVERIFY(!QFile::exists(env.databasePath()));
    }
    if (situation == QLatin1String("emptyfile")) {
        // The empty file is reported but not filled with a new database.
        QCOMPARE(QFileInfo(env.databasePath()).size(), 0);
    }
    // Nothing was recorded for a start that failed before its end.
    QVERIFY(!env.settings.contains(SettingKey::WorkDIR));
}

void tst_Startup::startsWithDefaultPreferences()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    env.closeDatabase();
    MemorySecretStore secrets;
    secrets.write(SettingKey::DBPassword, TestPassword);

    Session session = startProgram(env.dir(), secrets, env.settings, env.prompter);
    QVERIFY(session.db);
    QVERIFY(env.prompter.shown.isEmpty());
    QCOMPARE(session.preferences, Preferences());
    // The comparison above would still pass if a default were changed, so the values are also
    // spelled out.
    QCOMPARE(session.preferences.defFIR, QStringLiteral("EFES"));
    QCOMPARE(session.preferences.defTaxi, QStringLiteral("5"));
    QCOMPARE(session.preferences.defAC, QStringLiteral("XXABC"));
    QCOMPARE(session.preferences.defFL, QStringLiteral("50"));
    QCOMPARE(session.preferences.defCruise, QStringLiteral("High Power"));
    // Recorded as an absolute path, so it does not depend on the folder the program was started
    // from.
    QCOMPARE(env.settings.value(SettingKey::WorkDIR), QDir(env.dir()).absolutePath());
    // The connection works.
    QCOMPARE(session.db->query(QStringLiteral("SELECT * FROM acdata"))
                 .first()
                 .text(QStringLiteral("registration")),
             QStringLiteral("XXABC"));
}

void tst_Startup::startsWithStoredPreferences()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    env.closeDatabase();
    MemorySecretStore secrets;
    secrets.write(SettingKey::DBPassword, TestPassword);
    // Five values are given; the transition altitude keeps its default. The aircraft is not added
    // to the database here, and its registration must still come back as stored.
    const Preferences stored{QStringLiteral("ESAA"), QStringLiteral("7"), QStringLiteral("OHXYZ"),
                             QStringLiteral("80"), QStringLiteral("Low Power")};
    stored.save(env.settings);

    NoProgress progress;
    Session session = startSession(env.dir(), secrets, env.settings, progress);
    QCOMPARE(session.preferences, stored);
}

void tst_Startup::upgradesFirstStructureAtStart()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    {
        // The inner block ends the life of db before the program opens the same file.
        auto db = NavDatabase::create(env.databasePath(), TestPassword);
        Schema::create(*db, QStringLiteral("1.0"));
        // A row that exists before the upgrade, so the check below can see what an added column
        // holds for old data: ALT2_name has to read None, not be empty.
        db->insert(QStringLiteral("route_info"),
                   {{QStringLiteral("route_name"), QStringLiteral("editor")}});
    }
    MemorySecretStore secrets;
    secrets.write(SettingKey::DBPassword, TestPassword);
    Session session = startProgram(env.dir(), secrets, env.settings, env.prompter);
    QVERIFY(session.db);
    // Counts the old and the added columns together, so one left out by the upgrade shows.
    QCOMPARE(session.db->columns(QStringLiteral("route_info")).size(), 41);
    QCOMPARE(session.db->query(QStringLiteral("SELECT * FROM route_info"))
                 .first()
                 .text(QStringLiteral("ALT2_name")),
             QStringLiteral("None"));
    // The progress window has closed again.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The window object may still exist; only a visible one counts as a failure.
        QVERIFY(!(w->objectName() == QLatin1String("frmDBUpdate") && w->isVisible()));
    }
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
