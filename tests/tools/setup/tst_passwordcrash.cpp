// SPDX-License-Identifier: GPL-3.0-or-later
// A change of the database password survives the program being killed at any moment: setup runs
// it in a child process killed just before or just after each write, sync, truncation or deletion
// of a database file and each keychain call, one moment per run. After each kill the keychain
// must open the database, as every program opens it, and the data must be whole and unchanged.
#include "base/error.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/workingdatabase.h"
#include "installation.h"
#include "support/databasedump.h"
#include "support/killingfilesystem.h"
#include "support/testenv.h"

#include <QFile>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString OldPassword = QStringLiteral("old password");
const QString NewPassword = QStringLiteral("new password");

// The keychain is a process of its own: what the child stores there outlives the child's kill.
// Each call is a moment to be killed at, and each change reaches the parent as it is made.
class KeychainBeyondTheChild : public SecretStore {
public:
    explicit KeychainBeyondTheChild(MemorySecretStore held) : m_held(std::move(held)) {}
    QString read(const QString& key) override
    {
        killMoment();
        QString value = m_held.read(key);
        killMoment();
        return value;
    }
    void write(const QString& key, const QString& value) override
    {
        killMoment();
        m_held.write(key, value);
        tellParent("write\n" + key.toUtf8() + '\n' + value.toUtf8());
        killMoment();
    }
    void remove(const QString& key) override
    {
        killMoment();
        m_held.remove(key);
        tellParent("remove\n" + key.toUtf8());
        killMoment();
    }

private:
    MemorySecretStore m_held;
};

// The keychain as the child left it: its start with the changes it made.
MemorySecretStore keychainAfter(MemorySecretStore keychain, const QList<QByteArray>& changes)
{
    for (const QByteArray& change : changes) {
        const QList<QByteArray> parts = change.split('\n');
        if (parts.at(0) == "write") {
            keychain.write(QString::fromUtf8(parts.at(1)), QString::fromUtf8(parts.at(2)));
        } else {
            keychain.remove(QString::fromUtf8(parts.at(1)));
        }
    }
    return keychain;
}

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

class tst_PasswordCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keychainOpensTheDatabaseAfterAKillAtAnyMoment();
};

void tst_PasswordCrash::keychainOpensTheDatabaseAfterAKillAtAnyMoment()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    MemorySecretStore installed;
    install(env.dir(), OldPassword, installed);
    const QString path = env.databasePath();
    QStringList data;
    {
        auto db = NavDatabase::open(path, OldPassword);
        data = databaseDump(*db);
    }
    QVERIFY(data.size() > 20);
    QFile::copy(path, env.path(QStringLiteral("pristine.mdb")));
    // Read in the loop below; the analyzer loses the path through the exception check before it.
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores)
    const auto restore = [&] {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        QVERIFY(QFile::copy(env.path(QStringLiteral("pristine.mdb")), path));
    };
    const auto change = [&] {
        KeychainBeyondTheChild keychain(installed);
        changePassword(env.dir(), NewPassword, keychain);
    };

    const KilledRun whole = runKilledAt(0, change);
    QCOMPARE(whole.exitCode, 0);
    MemorySecretStore finished = keychainAfter(installed, whole.messages);
    QCOMPARE(finished.read(SettingKey::DBPassword), NewPassword);
    QVERIFY_THROWS_EXCEPTION(Error, finished.read(SettingKey::DBPasswordPending));
    QVERIFY(opensWith(path, NewPassword));

    int old = 0;
    int changed = 0;
    for (long n = 1; n <= whole.moments; ++n) {
        restore();
        const KilledRun end = runKilledAt(n, change);
        QVERIFY2(end.killed, qPrintable(QStringLiteral("not killed at moment %1").arg(n)));
        MemorySecretStore keychain = keychainAfter(installed, end.messages);
        // The next start opens the database with what the keychain holds...
        KeyedDatabase opened;
        try {
            opened = openWithStoredPassword(path, keychain);
        } catch (const Error& e) {
            QFAIL(qPrintable(QStringLiteral("the keychain does not open the database after a kill "
                                            "at moment %1: %2")
                                 .arg(n)
                                 .arg(e.description())));
        }
        QCOMPARE(opened.db->query(QStringLiteral("PRAGMA integrity_check")).first().value(0),
                 QVariant(QStringLiteral("ok")));
        QCOMPARE(databaseDump(*opened.db), data);
        // ...and leaves the password that opened it as DBPassword.
        QCOMPARE(keychain.read(SettingKey::DBPassword), opened.password);
        ++(opened.password == NewPassword ? changed : old);
    }
    QVERIFY(old > 0);
    QVERIFY(changed > 0);
    qInfo("%ld moments killed: %d left the old password, %d the new one; the keychain opened the "
          "database after every kill",
          whole.moments, old, changed);
}

QTEST_GUILESS_MAIN(tst_PasswordCrash)
#include "tst_passwordcrash.moc"
