// SPDX-License-Identifier: GPL-3.0-or-later
// The first-start offer of the launcher: it refuses passwords that differ, reports a failing
// installation step with its reason, and with the real step installs the database with the
// password handed over on standard input and kept in the keychain only.
#include "setupoffer.h"

#include "base/secretstore.h"
#include "base/settings.h"

#include <QApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <qt6keychain/keychain.h>

using namespace corvane;

class tst_Launcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusedPasswords_data();
    void refusedPasswords();
    void failingSetupIsReported();
    void installsWithTheRealSetup();
};

namespace {

void typePasswords(frmSetupOffer& offer, const QString& first, const QString& second)
{
    QTest::keyClicks(offer.findChild<QLineEdit*>(QStringLiteral("txtPassword")), first);
    QTest::keyClicks(offer.findChild<QLineEdit*>(QStringLiteral("txtRepeat")), second);
    QTest::mouseClick(offer.findChild<QPushButton*>(QStringLiteral("btnInstall")), Qt::LeftButton);
}

QString problem(const frmSetupOffer& offer)
{
    const auto* label = offer.findChild<QLabel*>(QStringLiteral("lblProblem"));
    return label->isVisible() ? label->text() : QString();
}

} // namespace

void tst_Launcher::refusedPasswords_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << ""
                           << "Please choose a password for the database.";
    QTest::newRow("differ") << "secret"
                            << "secreT"
                            << "The two passwords differ. Please type the same password twice.";
}

void tst_Launcher::refusedPasswords()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QTemporaryDir home;
    // A step that would fail loudly if it were started at all.
    frmSetupOffer offer(home.path() + QStringLiteral("/Corvane"), QStringLiteral("/nonexistent"));
    offer.show();
    typePasswords(offer, first, second);
    QCOMPARE(problem(offer), message);
    QCOMPARE(offer.result(), int(QDialog::Rejected));
    QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/Corvane")));
}

void tst_Launcher::failingSetupIsReported()
{
    QTemporaryDir home;
    const QString script = home.filePath(QStringLiteral("setup.sh"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho 'corvane-setup: the keychain holds another password' >&2\nexit 1\n");
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));

    frmSetupOffer offer(home.filePath(QStringLiteral("Corvane")), script);
    offer.show();
    typePasswords(offer, QStringLiteral("pw"), QStringLiteral("pw"));
    QTRY_VERIFY(!problem(offer).isEmpty());
    QCOMPARE(problem(offer), QStringLiteral("The database could not be installed:\n"
                                            "corvane-setup: the keychain holds another password"));
    QCOMPARE(offer.result(), int(QDialog::Rejected));
    QVERIFY(offer.findChild<QPushButton*>(QStringLiteral("btnInstall"))->isEnabled());
    // The typed password is not kept in the window once handed over.
    QVERIFY(offer.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text().isEmpty());
}

void tst_Launcher::installsWithTheRealSetup()
{
    if (qEnvironmentVariableIsEmpty("CORVANE_KEYRING_HOME")) {
        QSKIP("needs the private keyring that test.sh starts");
    }
    // The test's keyring may hold another test's password, which setup rightly refuses to
    // replace; a first installation finds the entry empty.
    {
        auto* job = new QKeychain::DeletePasswordJob(QStringLiteral("Corvane"));
        job->setKey(SettingKey::DBPassword);
        QEventLoop loop;
        connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job->start();
        loop.exec();
    }
    QTemporaryDir home;
    const QString work = home.filePath(QStringLiteral("Corvane"));
    const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
    frmSetupOffer offer(work, QStringLiteral(CORVANE_BINARY_DIR "/corvane-setup"));
    offer.show();
    typePasswords(offer, password, password);
    QTRY_VERIFY_WITH_TIMEOUT(offer.result() == QDialog::Accepted || !problem(offer).isEmpty(),
                             60000);
    QVERIFY2(problem(offer).isEmpty(), qPrintable(problem(offer)));
    QVERIFY(QFileInfo(work + QStringLiteral("/corvane.mdb")).size() > 0);
    QDirIterator it(work, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(password.toUtf8()), qPrintable(file.fileName()));
    }
    QCOMPARE(KeychainSecretStore().read(SettingKey::DBPassword), password);

    // A second folder with another password would lock the first one out: the offer says so in
    // words a menu user can act on, and the first folder's password then serves the second too.
    const QString secondWork = home.filePath(QStringLiteral("Second"));
    frmSetupOffer second(secondWork, QStringLiteral(CORVANE_BINARY_DIR "/corvane-setup"));
    second.show();
    typePasswords(second, QStringLiteral("other"), QStringLiteral("other"));
    QTRY_VERIFY_WITH_TIMEOUT(!problem(second).isEmpty(), 60000);
    QVERIFY2(problem(second).startsWith(QStringLiteral(
                 "Your keyring already holds the password of another Corvane database")),
             qPrintable(problem(second)));
    QVERIFY2(!problem(second).contains(QStringLiteral("--")), qPrintable(problem(second)));
    // The window grows for the message instead of squeezing the explanation out of sight.
    QApplication::processEvents();
    const auto* intro = second.findChild<QLabel*>(QStringLiteral("lblIntro"));
    QVERIFY2(intro->height() >= intro->heightForWidth(intro->width()),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(intro->height())
                            .arg(intro->heightForWidth(intro->width()))));
    QVERIFY(!QFileInfo::exists(secondWork + QStringLiteral("/corvane.mdb")));
    QCOMPARE(KeychainSecretStore().read(SettingKey::DBPassword), password);
    typePasswords(second, password, password);
    QTRY_VERIFY_WITH_TIMEOUT(second.result() == QDialog::Accepted, 60000);
    QVERIFY(QFileInfo(secondWork + QStringLiteral("/corvane.mdb")).size() > 0);
}

QTEST_MAIN(tst_Launcher)
#include "tst_launcher.moc"
