// SPDX-License-Identifier: GPL-3.0-or-later
// The real keychain, in the private D-Bus session and keyring that test.sh starts: the
// installation step stores the password there, changes it or stores a brought one, the start
// reads it back, and the password is in no file and no process's arguments.
#include "app/startup.h"
#include "base/error.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/schemaupgrade.h"
#include "installation.h"
#include "support/noprogress.h"
#include "support/testenv.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#include <utility>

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

// Every process on the machine whose arguments show one of the texts.
QStringList argumentsShowing(const QStringList& texts)
{
    QStringList hits;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray args = f.readAll();
        for (const QString& t : texts) {
            if (args.contains(t.toUtf8())) {
                hits << pid;
            }
        }
    }
    return hits;
}

QString newPassword()
{
    return QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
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

struct SetupRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QStringList leaks; // processes whose arguments showed a password
};

// Runs corvane-setup with `input` on its standard input and a home folder of its own; the
// machine's process arguments are searched for the passwords while it waits for that input.
SetupRun runSetup(const QStringList& args, const QString& input, const QStringList& passwords,
                  const QString& home)
{
    QProcess setup;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    setup.setProcessEnvironment(environment);
    setup.start(QStringLiteral(CORVANE_BINARY_DIR "/corvane-setup"), args);
    SetupRun run;
    if (!setup.waitForStarted()) {
        return run;
    }
    run.leaks = argumentsShowing(passwords);
    setup.write(input.toUtf8() + '\n');
    setup.closeWriteChannel();
    run.leaks += argumentsShowing(passwords);
    if (!setup.waitForFinished(60000)) {
        setup.kill();
        setup.waitForFinished();
        return run;
    }
    run.exitCode = setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
    run.out = setup.readAllStandardOutput();
    run.err = setup.readAllStandardError();
    return run;
}

} // namespace

class tst_Keychain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void installThenStart();
    void changePasswordThenRestart();
    void storePasswordOnlyWhenItOpens();
    void asksOnTheTerminalWithoutEcho();
    void silentKeychainDoesNotHangTheStart();

private:
    // A home folder for corvane-setup, searched for passwords afterwards.
    QTemporaryDir m_home;
    int m_lastExit = -1;
    QByteArray m_lastError;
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
    const QString password = newPassword();

    const SetupRun setup = runSetup({QStringLiteral("--password-stdin"),
                                     QStringLiteral("--replace-keychain-password"), env.dir()},
                                    password, {password}, m_home.path());
    QVERIFY2(setup.exitCode == 0, setup.err.constData());
    QVERIFY(setup.out.contains("not for navigation"));
    QCOMPARE(setup.leaks, QStringList());

    // A second installation into the same folder is refused and leaves the database alone.
    const SetupRun again = runSetup({QStringLiteral("--password-stdin"), env.dir()},
                                    QStringLiteral("other"), {}, m_home.path());
    QCOMPARE(again.exitCode, 1);
    QVERIFY(again.err.contains("not overwritten"));

    // The password no longer goes in the arguments.
    const SetupRun inArguments = runSetup(
        {QStringLiteral("--password"), QStringLiteral("x"), env.dir()}, {}, {}, m_home.path());
    QCOMPARE(inArguments.exitCode, 2); // a usage error
    QVERIFY(inArguments.err.contains("--password-stdin"));

    KeychainSecretStore keychain;
    QCOMPARE(keychain.read(SettingKey::DBPassword), password);
    NoProgress progress;
    Session session = startSession(env.dir(), keychain, env.settings, progress);
    QVERIFY(session.db);
    QCOMPARE(session.db->query(QStringLiteral("SELECT * FROM Parameters"))
                 .first()
                 .text(QStringLiteral("Version")),
             QStringLiteral("1.2"));
    for (const char* picture : {"blank.bmp", "XXABC.BMP"}) {
        QVERIFY2(QFile::exists(env.path(QString::fromLatin1(picture))), picture);
    }

    // Neither the keyring's files, setup's home nor the working folder hold the password in the
    // clear.
    const QString keyringHome = qEnvironmentVariable("CORVANE_KEYRING_HOME");
    QTRY_VERIFY(!QDir(keyringHome + QStringLiteral("/.local/share/keyrings"))
                     .entryList(QDir::Files)
                     .isEmpty());
    for (const QString& root : {keyringHome, m_home.path(), env.dir()}) {
        QCOMPARE(filesContaining(root, password.toUtf8()), QStringList());
    }
}

void tst_Keychain::changePasswordThenRestart()
{
    TestEnvironment env(TestEnvironment::Content::Empty);
    const QString oldPassword = newPassword();
    const QString changed = newPassword();
    QCOMPARE(runSetup({QStringLiteral("--password-stdin"),
                       QStringLiteral("--replace-keychain-password"), env.dir()},
                      oldPassword, {}, m_home.path())
                 .exitCode,
             0);

    const SetupRun change = runSetup({QStringLiteral("--change-password"), env.dir()}, changed,
                                     {oldPassword, changed}, m_home.path());
    QVERIFY2(change.exitCode == 0, change.err.constData());
    QCOMPARE(change.leaks, QStringList());

    // A restart opens the database with the new password from the keychain; the old one fails.
    KeychainSecretStore keychain;
    QCOMPARE(keychain.read(SettingKey::DBPassword), changed);
    // The pending entry that carried the change through is gone.
    try {
        keychain.read(SettingKey::DBPasswordPending);
        QFAIL("DBPasswordPending is still in the keychain");
    } catch (const Error& e) {
        QCOMPARE(e.number(), ErrorNumber::SecretNotFound);
    }
    NoProgress progress;
    Session session = startSession(env.dir(), keychain, env.settings, progress);
    QVERIFY(session.db);
    session.db.reset();
    QVERIFY(!opensWith(env.databasePath(), oldPassword));

    const QString keyringHome = qEnvironmentVariable("CORVANE_KEYRING_HOME");
    for (const QString& root : {keyringHome, m_home.path(), env.dir()}) {
        for (const QString& p : {oldPassword, changed}) {
            QCOMPARE(filesContaining(root, p.toUtf8()), QStringList());
        }
    }
}

void tst_Keychain::storePasswordOnlyWhenItOpens()
{
    // A database brought from another machine, whose password this keychain does not hold.
    TestEnvironment env(TestEnvironment::Content::Empty);
    const QString brought = newPassword();
    {
        MemorySecretStore otherMachine;
        install(env.dir(), brought, otherMachine);
    }
    KeychainSecretStore keychain;
    keychain.write(SettingKey::DBPassword, newPassword()); // another folder's
    const QString before = keychain.read(SettingKey::DBPassword);

    const SetupRun wrong =
        runSetup({QStringLiteral("--store-password"), QStringLiteral("--replace-keychain-password"),
                  env.dir()},
                 QStringLiteral("a guess"), {QStringLiteral("a guess")}, m_home.path());
    QCOMPARE(wrong.exitCode, 1);
    QVERIFY2(wrong.err.contains("Nothing was stored."), wrong.err.constData());
    QCOMPARE(keychain.read(SettingKey::DBPassword), before);

    // The password opens this folder's database: stored whatever the keychain held.
    const SetupRun stored = runSetup({QStringLiteral("--store-password"), env.dir()}, brought,
                                     {brought}, m_home.path());
    QVERIFY2(stored.exitCode == 0, stored.err.constData());
    QCOMPARE(stored.leaks, QStringList());
    QCOMPARE(keychain.read(SettingKey::DBPassword), brought);
    NoProgress progress;
    QVERIFY(startSession(env.dir(), keychain, env.settings, progress).db);
}

void tst_Keychain::asksOnTheTerminalWithoutEcho()
{
    // Standard input is a terminal: setup asks twice, and what is typed is not echoed.
    int master = -1;
    int slave = -1;
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    const auto closeBoth = qScopeGuard([&] {
        ::close(master);
        ::close(slave);
    });
    const QString terminal = QString::fromLocal8Bit(ptsname(master));
    const QString password = newPassword();

    const auto install = [&](const QString& dir, const QString& second) {
        QProcess setup;
        setup.setStandardInputFile(terminal);
        setup.start(QStringLiteral(CORVANE_BINARY_DIR "/corvane-setup"),
                    {QStringLiteral("--password-stdin"),
                     QStringLiteral("--replace-keychain-password"), dir});
        // Each answer is typed only once its question is on the screen: the terminal echoes what
        // arrives, and setup turns echo off just before it asks.
        QByteArray err;
        for (const auto& [question, answer] :
             {std::pair{QByteArray("Password of the new database: "), password},
              std::pair{QByteArray("Type it again: "), second}}) {
            QTRY_VERIFY_WITH_TIMEOUT((err += setup.readAllStandardError()).contains(question),
                                     30000);
            const QByteArray line = answer.toUtf8() + '\n';
            QCOMPARE(::write(master, line.constData(), line.size()), line.size());
        }
        QVERIFY(setup.waitForFinished(60000));
        err += setup.readAllStandardError();
        m_lastExit = setup.exitCode();
        m_lastError = err;
    };

    TestEnvironment differ(TestEnvironment::Content::Empty);
    install(differ.dir(), QStringLiteral("something else"));
    QCOMPARE(m_lastExit, 1);
    QVERIFY2(m_lastError.contains("The two passwords differ"), m_lastError.constData());
    QVERIFY(!QFile::exists(differ.databasePath()));

    TestEnvironment env(TestEnvironment::Content::Empty);
    install(env.dir(), password);
    QVERIFY2(m_lastExit == 0, m_lastError.constData());
    QCOMPARE(KeychainSecretStore().read(SettingKey::DBPassword), password);

    // Everything the terminal showed: the answers' line ends, never the password.
    QByteArray shown(4096, '\0');
    const int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    const ssize_t n = ::read(master, shown.data(), shown.size());
    shown.truncate(n > 0 ? n : 0);
    QVERIFY2(!shown.contains(password.toUtf8()), shown.constData());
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
