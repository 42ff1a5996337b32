// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

namespace corvane {

// The per-user settings store: application "Corvane", section "Preferences". Tests point it at a
// file of their own.
class Settings {
public:
    Settings();                             // the user's real store
    explicit Settings(const QString& file); // an INI file, for tests and tools
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    bool contains(const QString& key) const;
    QString value(const QString& key, const QString& defaultValue = {}) const;
    void setValue(const QString& key, const QString& value);
    void sync();

private:
    std::unique_ptr<QSettings> m_store;
};

// Read access to the machine-wide settings (what the About box asks for). Values of any type come
// back as text: a string up to its first NUL character, a number as its digits.
class MachineSettings {
public:
    MachineSettings();                             // the system-wide store
    explicit MachineSettings(const QString& file); // an INI file, for tests
    ~MachineSettings();
    MachineSettings(const MachineSettings&) = delete;
    MachineSettings& operator=(const MachineSettings&) = delete;

    // Nothing when the key is absent.
    std::optional<QString> text(const QString& key) const;

private:
    std::unique_ptr<QSettings> m_store;
};

// Names of the keys under "Preferences".
namespace SettingKey {
inline const QString DefFIR = QStringLiteral("DefFIR");
inline const QString DefTaxi = QStringLiteral("DefTaxi");
inline const QString DefAC = QStringLiteral("DefAC");
inline const QString DefFL = QStringLiteral("DefFL");
inline const QString DefCruise = QStringLiteral("DefCruise");
inline const QString DefTransAlt = QStringLiteral("DefTransAlt");
inline const QString Browser = QStringLiteral("Browser");
inline const QString WorkDIR = QStringLiteral("WorkDIR");
// The program that edits envelope pictures; absent means the platform's opener for the file.
inline const QString PaintProgram = QStringLiteral("PaintProgram");
inline const QString DBPassword = QStringLiteral("DBPassword"); // kept in the SecretStore only
// A new database password while a change is under way: the database may already have it when the
// change is cut short before DBPassword follows. Kept in the SecretStore only.
inline const QString DBPasswordPending = QStringLiteral("DBPasswordPending");
} // namespace SettingKey

} // namespace corvane
