// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/secretstore.h"

#include "base/error.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace corvane {

namespace {

const QString kService = QStringLiteral("Corvane");

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs a keychain job and waits for it with a local event loop, at most timeoutMs. On a timeout
// the job is left to finish and delete itself; its late answer goes nowhere.
std::shared_ptr<JobOutcome> runJob(QKeychain::Job* job, int timeoutMs)
{
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job* j) {
        outcome->finished = true;
        outcome->error = j->error();
        outcome->errorString = j->errorString();
        if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j)) {
            outcome->text = r->textData();
        }
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    QObject::disconnect(job, nullptr, &loop, nullptr);
    return outcome;
}

QString timeoutText(int timeoutMs)
{
    return QStringLiteral("The keychain did not answer within %1 seconds").arg(timeoutMs / 1000.0);
}

} // namespace

QString KeychainSecretStore::read(const QString& key)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    const auto outcome = runJob(job, m_timeoutMs);
    if (!outcome->finished) {
        throw Error(ErrorNumber::SecretUnavailable,
                    timeoutText(m_timeoutMs) + QStringLiteral(" when asked for ") + key);
    }
    if (outcome->error == QKeychain::EntryNotFound) {
        throw Error(ErrorNumber::SecretNotFound,
                    QStringLiteral("No %1 is stored in the keychain for Corvane").arg(key));
    }
    if (outcome->error != QKeychain::NoError) {
        throw Error(
            ErrorNumber::SecretUnavailable,
            QStringLiteral("The keychain could not give %1: %2").arg(key, outcome->errorString));
    }
    return outcome->text;
}

void KeychainSecretStore::write(const QString& key, const QString& value)
{
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(value);
    const auto outcome = runJob(job, m_timeoutMs);
    if (!outcome->finished) {
        throw Error(ErrorNumber::SecretUnavailable,
                    timeoutText(m_timeoutMs) + QStringLiteral(" when storing ") + key);
    }
    if (outcome->error != QKeychain::NoError) {
        throw Error(
            ErrorNumber::SecretUnavailable,
            QStringLiteral("The keychain could not store %1: %2").arg(key, outcome->errorString));
    }
}

void KeychainSecretStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    const auto outcome = runJob(job, m_timeoutMs);
    if (!outcome->finished) {
        throw Error(ErrorNumber::SecretUnavailable,
                    timeoutText(m_timeoutMs) + QStringLiteral(" when removing ") + key);
    }
    if (outcome->error != QKeychain::NoError && outcome->error != QKeychain::EntryNotFound) {
        throw Error(
            ErrorNumber::SecretUnavailable,
            QStringLiteral("The keychain could not remove %1: %2").arg(key, outcome->errorString));
    }
}

QString MemorySecretStore::read(const QString& key)
{
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        throw Error(ErrorNumber::SecretNotFound,
                    QStringLiteral("No %1 is stored in the keychain for Corvane").arg(key));
    }
    return it->second;
}

} // namespace corvane
