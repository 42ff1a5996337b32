// The installation step without the real keychain: what it writes, what it refuses, and that a
// failure leaves no half-made database behind.
#include "base/error.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/navdatabase.h"
#include "installation.h"
#include "refdata/envelopescale.h"
#include "support/testenv.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {
// A keychain that refuses to store anything, as a locked one does.
class LockedSecretStore : public SecretStore {
public:
    QString read(const QString&) override { return {}; }
    void write(const QString&, const QString&) override
    {
        throw Error(ErrorNumber::SecretUnavailable, QStringLiteral("locked"));
    }
};
} // namespace

class tst_Installation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installsDatabasePicturesAndPassword();
    void refusesAnExistingDatabase();
    void failureLeavesNothingHalfMade();
};

void tst_Installation::installsDatabasePicturesAndPassword()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    MemorySecretStore secrets;
    install(env.dir(), QStringLiteral("s3cret"), secrets);

    QCOMPARE(secrets.read(SettingKey::DBPassword), QStringLiteral("s3cret"));
    auto db = NavDatabase::open(env.databasePath(), QStringLiteral("s3cret"));
    QCOMPARE(db->query(QStringLiteral("SELECT * FROM Parameters"))
                 .first()
                 .text(QStringLiteral("Version")),
             QStringLiteral("1.1"));
    QVERIFY(
        !db->query(QStringLiteral("SELECT * FROM acdata WHERE registration='XXABC'")).isEmpty());
    // Both pictures are the picture box's size; the envelope differs from the blank paper.
    const QImage blank(env.path(QStringLiteral("blank.bmp")), "BMP");
    const QImage envelope(env.path(QStringLiteral("XXABC.BMP")), "BMP");
    QCOMPARE(blank.size(), envelopePicturePixels());
    QCOMPARE(envelope.size(), envelopePicturePixels());
    QVERIFY(blank != envelope);
    QCOMPARE(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden).size(), 3);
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
    QCOMPARE(secrets.read(SettingKey::DBPassword), QStringLiteral("first"));
    NavDatabase::open(env.databasePath(), QStringLiteral("first"));
}

void tst_Installation::failureLeavesNothingHalfMade()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    LockedSecretStore locked;
    QVERIFY_THROWS_EXCEPTION(Error, install(env.dir(), QStringLiteral("pw"), locked));
    QVERIFY(!QFile::exists(env.databasePath()));
    const QStringList left =
        QDir(env.dir()).entryList({QStringLiteral("*.mdb*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList());
    // A later installation succeeds.
    MemorySecretStore secrets;
    install(env.dir(), QStringLiteral("pw"), secrets);
    QVERIFY(QFile::exists(env.databasePath()));
}

QTEST_GUILESS_MAIN(tst_Installation)
#include "tst_installation.moc"
