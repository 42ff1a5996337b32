// SPDX-License-Identifier: GPL-3.0-or-later
// The installation step without the real keychain: what it writes, what it refuses, and that a
// failure leaves no half-made database behind.
#include "base/error.h"
#include "base/instancelock.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/navdatabase.h"
#include "db/workingdatabase.h"
#include "installation.h"
#include "refdata/aircraftenvelope.h"
#include "refdata/envelopescale.h"
#include "support/testenv.h"

#include <QDir>
#include <QImage>
#include <QtTest>
#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {
// A keychain that gives what it holds but refuses to store anything, as a locked one does.
class LockedSecretStore : public MemorySecretStore {
public:
    // Only storing is replaced. Reading still comes from MemorySecretStore, so a test can put a
    // value in first by naming the base class's write, which goes past this override.
    void write(const QString&, const QString&) override
    {
        throw Error(ErrorNumber::SecretUnavailable, QStringLiteral("locked"));
    }
};

// A keychain that refuses to store one key: locked between two calls of the same run.
class RefusingSecretStore : public MemorySecretStore {
public:
    // Compared with each key written later, so a test passes the exact setting key whose storing
    // has to fail.
    explicit RefusingSecretStore(QString key) : refused(std::move(key)) {}
    void write(const QString& key, const QString& value) override
    {
        // Only an exact match is refused. Once refused has been cleared, writes of the named
        // setting keys all go through, which is how a test unlocks the store halfway.
        if (key == refused) {
            throw Error(ErrorNumber::SecretUnavailable, QStringLiteral("locked"));
        }
        MemorySecretStore::write(key, value);
    }
    // Public and not const because changePasswordFailures clears it between two openings that use
    // the same store.
    QString refused;
};

// Turns an expected Error into its text, so a test can check the whole message or just its fixed
// start or end. A step that does not throw yields a text that matches none of the expected ones,
// so a missing refusal fails the comparison. Exceptions of other types pass through.
QString failureOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Error& e) {
        return e.description();
    }
    return QStringLiteral("(no failure)");
}

// The password is tried by really opening the database, and the result is dropped at once so that
// no handle stays behind. Every Error counts as "no", whatever its cause, so a false result says
// little alone: the tests pair it with a password that does open the same file.
bool opensWith(const QString& path, const QString& password)
{
    try {
        NavDatabase::open(path, password);
        return true;
    } catch (const Error&) {
        return false;
    }
}
} // namespace

// Each slot makes its own folder and in-memory keychains, so the slots do not depend on their
// order and do not touch the user's keychain. The folders start as Content::Empty because install
// refuses one that already has a database.
class tst_Installation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installsDatabasePicturesAndPassword();
    void sampleEnvelopeNumbersLieOnItsPicture();
    void refusesAnExistingDatabase();
    void failureLeavesNothingHalfMade();
    void removesUnfinishedDatabasesOfEarlierRuns();
    void keepsAnotherFoldersPasswordInTheKeychain();
    void changePasswordReencryptsAndStores();
    void changePasswordFailures();
    void storePasswordOnlyWhenItOpens();
};

void tst_Installation::installsDatabasePicturesAndPassword()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    MemorySecretStore secrets;
    install(env.dir(), QStringLiteral("s3cret"), secrets);

    QCOMPARE(secrets.read(SettingKey::DBPassword), QStringLiteral("s3cret"));
    // Opening with the literal password, not the one read back, checks the file's encryption
    // separately from what the keychain holds.
    auto db = NavDatabase::open(env.databasePath(), QStringLiteral("s3cret"));
    QCOMPARE(db->query(QStringLiteral("SELECT * FROM Parameters"))
                 .first()
                 .text(QStringLiteral("Version")),
             QStringLiteral("1.2"));
    QVERIFY(
        !db->query(QStringLiteral("SELECT * FROM acdata WHERE registration='XXABC'")).isEmpty());
    // Both pictures are the picture box's size; the envelope differs from the blank paper.
    const QImage blank(env.path(QStringLiteral("blank.bmp")), "BMP");
    const QImage envelope(env.path(QStringLiteral("XXABC.BMP")), "BMP");
    // A picture that is missing or cannot be decoded gives a null QImage of size 0 x 0, so these
    // size checks also catch a file that was not written.
    QCOMPARE(blank.size(), envelopePicturePixels());
    QCOMPARE(envelope.size(), envelopePicturePixels());
    QVERIFY(blank != envelope);
    // Three files: the database and the two pictures. Hidden files are counted too because the
    // unfinished database has a name starting with a dot and would otherwise be overlooked.
    QCOMPARE(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// The delivered envelope of XXABC is the outline its picture shows: each vertex, and the middle
// of each edge, mapped with the scale of its acdata row, falls on a black pixel of XXABC.BMP.
void tst_Installation::sampleEnvelopeNumbersLieOnItsPicture()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    MemorySecretStore secrets;
    install(env.dir(), QStringLiteral("s3cret"), secrets);
    auto db = NavDatabase::open(env.databasePath(), QStringLiteral("s3cret"));
    // The vertices in drawing order, without repeating the first one at the end. The comparison
    // below is sensitive to that order.
    const QList<EnvelopePoint> expected{
        {2.05, 700}, {2.05, 885}, {2.18, 1157}, {2.37, 1157}, {2.37, 700}};
    const QList<EnvelopePoint> envelope = readEnvelope(*db, QStringLiteral("XXABC"));
    QCOMPARE(envelope, expected);
    QCOMPARE(envelopeProblem(envelope), QString());

    // The columns are read by position below, so their order here and the order of the values
    // given to EnvelopeScale have to change together.
    const Row row = db->query(QStringLiteral("SELECT cg_Xorigo, cg_Yorigo, cg_Xaxis, cg_Yaxis "
                                             "FROM acdata WHERE registration='XXABC'"))
                        .first();
    const EnvelopeScale scale{row.value(0).toDouble(), row.value(1).toDouble(),
                              row.value(2).toDouble(), row.value(3).toDouble()};
    const QImage picture(env.path(QStringLiteral("XXABC.BMP")), "BMP");
    // Accepts a black pixel anywhere in the 3 x 3 block around the mapped point, because int()
    // cuts off the fraction and a drawn line may be rounded the other way. For example, an x of
    // 10.7 becomes 10, and columns 9, 10 and 11 are searched.
    auto blackNear = [&](const EnvelopePoint& p) {
        const QPointF at = scale.toPicture({p.cg, p.weight}, QSizeF(picture.size()));
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const QPoint pixel(int(at.x()) + dx, int(at.y()) + dy);
                // valid() comes first because a neighbour of a point on the border can lie outside
                // the picture, where pixel() has no meaningful result. The mask drops the alpha
                // byte, so opaque black, 0xff000000, compares equal to 0.
                if (picture.valid(pixel) && (picture.pixel(pixel) & 0xffffff) == 0) {
                    return true;
                }
            }
        }
        return false;
    };
    for (qsizetype i = 0; i < envelope.size(); ++i) {
        const EnvelopePoint& a = envelope[i];
        // The remainder closes the outline: with five vertices, i = 4 gives 5 % 5 = 0, so the last
        // edge runs from {2.37, 700} back to {2.05, 700}.
        const EnvelopePoint& b = envelope[(i + 1) % envelope.size()];
        QVERIFY2(blackNear(a), qPrintable(QString::number(i + 1)));
        // The midpoint shows that the right vertices are joined, which black corners alone would
        // not. For the second edge it is cg (2.05 + 2.18) / 2 = 2.115 and weight (885 + 1157) / 2
        // = 1021. A failure prints the edge's number, counted from 1.
        QVERIFY2(blackNear({(a.cg + b.cg) / 2, (a.weight + b.weight) / 2}),
                 qPrintable(QString::number(i + 1)));
    }
    // Away from the outline the picture is graph paper.
    QVERIFY(!blackNear({2.2, 900}));
}

void tst_Installation::refusesAnExistingDatabase()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    MemorySecretStore secrets;
    install(env.dir(), QStringLiteral("first"), secrets);
    try {
        install(env.dir(), QStringLiteral("second"), secrets);
        QFAIL("an existing database was overwritten");
    } catch (const Error& e) {
        QVERIFY2(e.description().contains(QStringLiteral("not overwritten")),
                 qPrintable(e.description()));
    }
    // The refused call must not have reached the keychain: storing "second" there would lock the
    // user out of the database that was kept.
    QCOMPARE(secrets.read(SettingKey::DBPassword), QStringLiteral("first"));
    // Needs no check around it, since open throws when the password does not fit and an uncaught
    // exception fails the test.
    NavDatabase::open(env.databasePath(), QStringLiteral("first"));
}

void tst_Installation::failureLeavesNothingHalfMade()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    LockedSecretStore locked;
    // The keychain refuses the password, so install has to fail and clear away the database files
    // it made for this run.
    QVERIFY_THROWS_EXCEPTION(Error, install(env.dir(), QStringLiteral("pw"), locked));
    QVERIFY(!QFile::exists(env.databasePath()));
    // The trailing star also finds files such as a "-journal" beside a database, and QDir::Hidden
    // finds names that start with a dot.
    const QStringList left =
        QDir(env.dir()).entryList({QStringLiteral("*.mdb*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList());
    // A later installation succeeds.
    MemorySecretStore secrets;
    install(env.dir(), QStringLiteral("pw"), secrets);
    QVERIFY(QFile::exists(env.databasePath()));
}

void tst_Installation::removesUnfinishedDatabasesOfEarlierRuns()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    // Two unfinished runs with different suffixes, one of them with its journal, so the clean-up
    // has to go by the name's pattern and not by one known file.
    const QStringList leftovers = {QStringLiteral(".corvane-setup-1f2e.mdb"),
                                   QStringLiteral(".corvane-setup-1f2e.mdb-journal"),
                                   QStringLiteral(".corvane-setup-77.mdb")};
    for (const QString& name : leftovers) {
        QFile f(env.path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("half made");
    }
    // A database file of the user's own, without the setup prefix, which the clean-up must leave
    // alone.
    QFile mine(env.path(QStringLiteral("notes.mdb")));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();

    MemorySecretStore secrets;
    install(env.dir(), QStringLiteral("pw"), secrets);
    // entryList sorts by name unless told otherwise, so the expected list has to be in
    // alphabetical order.
    QCOMPARE(QDir(env.dir()).entryList({QStringLiteral("*.mdb*")}, QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("corvane.mdb"), QStringLiteral("notes.mdb")}));
}

void tst_Installation::keepsAnotherFoldersPasswordInTheKeychain()
{
    TestEnvironment first(TestEnvironment::Content::Empty);
    TestEnvironment second(TestEnvironment::Content::Empty);
    MemorySecretStore secrets;
    install(first.dir(), QStringLiteral("first"), secrets);

    // Both folders share the one DBPassword entry, so storing "second" would overwrite the only
    // stored password of the first folder's database.
    const QString refusal =
        failureOf([&] { install(second.dir(), QStringLiteral("second"), secrets); });
    QVERIFY2(refusal.startsWith(QStringLiteral("The keychain already holds a different Corvane "
                                               "database password")),
             qPrintable(refusal));
    QVERIFY(refusal.contains(QStringLiteral("--replace-keychain-password")));
    // The refusal must also leave no database here, or the next installation into this folder
    // would be refused for that reason instead.
    QVERIFY(!QFile::exists(second.databasePath()));
    QCOMPARE(secrets.read(SettingKey::DBPassword), QStringLiteral("first"));

    // The same password is no conflict; replacing is possible when asked for.
    install(second.dir(), QStringLiteral("first"), secrets);
    TestEnvironment third(TestEnvironment::Content::Empty);
    // The last argument permits the replacement. From here on the keychain's password fits the
    // third folder only, as the other two databases were made with "first".
    install(third.dir(), QStringLiteral("third"), secrets, true);
    QCOMPARE(secrets.read(SettingKey::DBPassword), QStringLiteral("third"));
}

void tst_Installation::changePasswordReencryptsAndStores()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    MemorySecretStore secrets;
    install(env.dir(), QStringLiteral("old"), secrets);
    auto db = NavDatabase::open(env.databasePath(), QStringLiteral("old"));
    const int waypoints =
        db->query(QStringLiteral("SELECT count(*) AS n FROM wpdata")).first().value(0).toInt();
    // The handle has to go before the change, because a connection opened with the old password
    // cannot read the file afterwards.
    db.reset();

    // The accented letters and the space check that the password is encoded the same way when the
    // file is re-encrypted, when it is stored and when it is opened again.
    changePassword(env.dir(), QStringLiteral("n\u00e9w p\u00e4ss"), secrets);
    QCOMPARE(secrets.read(SettingKey::DBPassword), QStringLiteral("n\u00e9w p\u00e4ss"));
    QVERIFY(!opensWith(env.databasePath(), QStringLiteral("old")));
    db = NavDatabase::open(env.databasePath(), QStringLiteral("n\u00e9w p\u00e4ss"));
    QCOMPARE(db->query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0).toInt(),
             waypoints);
    // Without this, two empty tables would compare equal and the check above would prove nothing.
    QVERIFY(waypoints > 0);
}

void tst_Installation::changePasswordFailures()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    MemorySecretStore installed;
    install(env.dir(), QStringLiteral("old"), installed);

    // A keychain that refuses the new password: the database is put back to the old one.
    LockedSecretStore locked;
    // Calls the base class by name because the override would throw. changePassword needs the
    // current password in the keychain before it gets as far as storing the new one.
    locked.MemorySecretStore::write(SettingKey::DBPassword, QStringLiteral("old"));
    const QString refused =
        failureOf([&] { changePassword(env.dir(), QStringLiteral("new"), locked); });
    QCOMPARE(refused, QStringLiteral("locked. The database keeps its old password."));
    QVERIFY(opensWith(env.databasePath(), QStringLiteral("old")));
    QVERIFY(!opensWith(env.databasePath(), QStringLiteral("new")));

    // The keychain takes the pending password, then refuses DBPassword: the database keeps its
    // new password, which every program finds as the pending one.
    RefusingSecretStore late(SettingKey::DBPassword);
    late.MemorySecretStore::write(SettingKey::DBPassword, QStringLiteral("old"));
    QVERIFY(failureOf([&] { changePassword(env.dir(), QStringLiteral("new"), late); })
                .startsWith(QStringLiteral("locked. The database has its new password, which the "
                                           "keychain keeps as DBPasswordPending")));
    // The three places now disagree on purpose: the file takes "new", DBPasswordPending holds
    // "new" and DBPassword still holds "old".
    QVERIFY(opensWith(env.databasePath(), QStringLiteral("new")));
    QCOMPARE(late.read(SettingKey::DBPasswordPending), QStringLiteral("new"));
    // DBPassword is still refused at this point, so the opening has to succeed with the pending
    // password even though it cannot be moved to its proper place.
    QCOMPARE(openWithStoredPassword(env.databasePath(), late).password, QStringLiteral("new"));
    // Once the keychain takes it, the next opening stores it as DBPassword.
    late.refused.clear();
    QCOMPARE(openWithStoredPassword(env.databasePath(), late).password, QStringLiteral("new"));
    QCOMPARE(late.read(SettingKey::DBPassword), QStringLiteral("new"));
    // read throws for a key that is not there, so the exception shows that the pending entry was
    // removed.
    QVERIFY_THROWS_EXCEPTION(Error, late.read(SettingKey::DBPasswordPending));
    // Besides checking a change after a recovery, this brings the file back to "old", which the
    // store named installed still holds. The cases below rely on the two agreeing.
    changePassword(env.dir(), QStringLiteral("old"), late);
    QVERIFY(opensWith(env.databasePath(), QStringLiteral("old")));
    QVERIFY_THROWS_EXCEPTION(Error, late.read(SettingKey::DBPasswordPending));

    // Another program has the folder open: refused, naming it, before anything changes.
    {
        // The test process plays the other program by holding the folder's lock itself, hence its
        // own name and process number in the message. The lock ends with the block, so the later
        // cases are not refused because of it.
        const InstanceLock planner(env.dir());
        QCOMPARE(failureOf([&] { changePassword(env.dir(), QStringLiteral("new"), installed); }),
                 QStringLiteral("Tst_installation (process %1) has the folder '%2' open. Close "
                                "it, then change the password: a program that has the database "
                                "open cannot read it any more once its password has changed. "
                                "Nothing was changed.")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QDir(env.dir()).absolutePath()));
    }
    QVERIFY(opensWith(env.databasePath(), QStringLiteral("old")));

    // Nothing stored, a stored password that does not open it, an empty new one: no change.
    MemorySecretStore empty;
    QVERIFY(failureOf([&] {
                changePassword(env.dir(), QStringLiteral("new"), empty);
            }).endsWith(QStringLiteral("first with --store-password.")));
    MemorySecretStore wrong;
    wrong.write(SettingKey::DBPassword, QStringLiteral("not it"));
    QVERIFY(failureOf([&] {
                changePassword(env.dir(), QStringLiteral("new"), wrong);
            }).startsWith(QStringLiteral("The password in the keychain does not open '")));
    // A stored password that does not fit may belong to another folder's database, so the failed
    // change has to leave it in place.
    QCOMPARE(wrong.read(SettingKey::DBPassword), QStringLiteral("not it"));
    QCOMPARE(failureOf([&] { changePassword(env.dir(), QString(), installed); }),
             QStringLiteral("The database password is empty"));
    QVERIFY(opensWith(env.databasePath(), QStringLiteral("old")));
    QCOMPARE(installed.read(SettingKey::DBPassword), QStringLiteral("old"));
}

void tst_Installation::storePasswordOnlyWhenItOpens()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    {
        // This keychain is gone after the block. What remains is a database whose password the
        // store below has never seen, like a folder brought from another computer.
        MemorySecretStore elsewhere;
        install(env.dir(), QStringLiteral("brought"), elsewhere);
    }
    MemorySecretStore secrets;
    QVERIFY(failureOf([&] {
                storePassword(env.dir(), QStringLiteral("guess"), secrets);
            }).endsWith(QStringLiteral("Nothing was stored.")));
    QVERIFY_THROWS_EXCEPTION(Error, secrets.read(SettingKey::DBPassword));

    // The result tells whether the keychain had to be changed: true the first time, false below
    // when the same password is already there.
    QVERIFY(storePassword(env.dir(), QStringLiteral("brought"), secrets));
    QCOMPARE(secrets.read(SettingKey::DBPassword), QStringLiteral("brought"));
    QVERIFY(!storePassword(env.dir(), QStringLiteral("brought"), secrets));

    // Whatever the keychain holds (another folder's password, or one this database had before a
    // change cut short), a password that opens this database is stored, and a pending one goes.
    MemorySecretStore other;
    other.write(SettingKey::DBPassword, QStringLiteral("theirs"));
    other.write(SettingKey::DBPasswordPending, QStringLiteral("half-changed"));
    // Returns true although DBPassword already had a value, because the value that opens this
    // database differs from it.
    QVERIFY(storePassword(env.dir(), QStringLiteral("brought"), other));
    QCOMPARE(other.read(SettingKey::DBPassword), QStringLiteral("brought"));
    QVERIFY_THROWS_EXCEPTION(Error, other.read(SettingKey::DBPasswordPending));
}

QTEST_GUILESS_MAIN(tst_Installation)
#include "tst_installation.moc"
