// The real keychain, in the private D-Bus session and keyring that test.sh starts: the
// installation step stores the password there, the start reads it back, and the password is in
// no file.
#include "app/startup.h"
#include "base/error.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/schemaupgrade.h"
#include "support/noprogress.h"
#include "support/testenv.h"

#include <QDirIterator>
#include <QProcess>
#include <QUuid>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

QStringList filesContaining(const QString& root, const QByteArray& needle)
{
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle)) {
            hits << f.fileName();
        }
    }
    return hits;
}
} // namespace

class tst_Keychain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void installThenStart();
    void silentKeychainDoesNotHangTheStart();
};

void tst_Keychain::init()
{
    if (qEnvironmentVariableIsEmpty("CORVANE_KEYRING_HOME")) {
        QSKIP("needs the private keyring that test.sh starts");
    }
}

void tst_Keychain::installThenStart()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);

    QProcess setup;
    setup.start(QStringLiteral(CORVANE_BINARY_DIR "/corvane-setup"),
                {QStringLiteral("--password"), password, env.dir()});
    QVERIFY(setup.waitForFinished(60000));
    QVERIFY2(setup.exitCode() == 0, setup.readAllStandardError().constData());
    QVERIFY(setup.readAllStandardOutput().contains("not for navigation"));

    // A second installation into the same folder is refused and leaves the database alone.
    QProcess again;
    again.start(QStringLiteral(CORVANE_BINARY_DIR "/corvane-setup"),
                {QStringLiteral("--password"), QStringLiteral("other"), env.dir()});
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitCode(), 1);
    QVERIFY(again.readAllStandardError().contains("not overwritten"));

    KeychainSecretStore keychain;
    QCOMPARE(keychain.read(SettingKey::DBPassword), password);
    NoProgress progress;
    Session session = startSession(env.dir(), keychain, env.settings, progress);
    QVERIFY(session.db);
    QCOMPARE(session.db->query(QStringLiteral("SELECT * FROM Parameters"))
                 .first()
                 .text(QStringLiteral("Version")),
             QStringLiteral("1.1"));
    for (const char* picture : {"blank.bmp", "XXABC.BMP"}) {
        QVERIFY2(QFile::exists(env.path(QString::fromLatin1(picture))), picture);
    }

    // Neither the keyring's files nor the working folder hold the password in the clear.
    const QString keyringHome = qEnvironmentVariable("CORVANE_KEYRING_HOME");
    QTRY_VERIFY(!QDir(keyringHome + QStringLiteral("/.local/share/keyrings"))
                     .entryList(QDir::Files)
                     .isEmpty());
    QCOMPARE(filesContaining(keyringHome, password.toUtf8()), QStringList());
    QCOMPARE(filesContaining(env.dir(), password.toUtf8()), QStringList());
}

void tst_Keychain::silentKeychainDoesNotHangTheStart()
{
    // With no time to answer, the keychain counts as silent: the read fails with a description
    // that says so, instead of waiting.
    KeychainSecretStore impatient(0);
    try {
        impatient.read(SettingKey::DBPassword);
        QFAIL("the keychain answered in no time");
    } catch (const Error& e) {
        QCOMPARE(e.number(), ErrorNumber::SecretUnavailable);
        QVERIFY2(e.description().startsWith(QStringLiteral("The keychain did not answer within")),
                 qPrintable(e.description()));
    }
}

QTEST_GUILESS_MAIN(tst_Keychain)
#include "tst_keychain.moc"
