// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <map>

namespace corvane {

// Where the database password lives. Every call throws Error(SecretUnavailable) with a
// description that never contains the secret; read() throws Error(SecretNotFound) for a key never
// stored. Removing a key that is not there is no failure.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QString read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// The platform's protected storage through QtKeychain (Secret Service or KWallet on Linux),
// service "Corvane". Never falls back to plain-text storage. A keychain that does not answer
// within the timeout is reported as a failure rather than waited for.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 5000) : m_timeoutMs(timeoutMs) {}
    QString read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    int m_timeoutMs;
};

// corvane-setup's exit status when the keychain already holds a different database password
// (another working folder's), so that the first-start offer can explain it in its own words.
constexpr int SetupExitKeychainConflict = 4;

// Secrets held in memory only: for tests.
class MemorySecretStore : public SecretStore {
public:
    QString read(const QString& key) override;
    void write(const QString& key, const QString& value) override { m_values[key] = value; }
    void remove(const QString& key) override { m_values.erase(key); }

private:
    std::map<QString, QString> m_values;
};

} // namespace corvane
