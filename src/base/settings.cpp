// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/settings.h"

#include <QSettings>

namespace corvane {

namespace {
const QString kGroup = QStringLiteral("Preferences");
const QString kOrganisation = QStringLiteral("Corvane");
const QString kApplication = QStringLiteral("Corvane");

QString key(const QString& name)
{
    return kGroup + QLatin1Char('/') + name;
}
} // namespace

Settings::Settings() : m_store(std::make_unique<QSettings>(kOrganisation, kApplication)) {}

Settings::Settings(const QString& file)
    : m_store(std::make_unique<QSettings>(file, QSettings::IniFormat))
{
}

Settings::~Settings() = default;

bool Settings::contains(const QString& name) const
{
    return m_store->contains(key(name));
}

QString Settings::value(const QString& name, const QString& defaultValue) const
{
    return m_store->value(key(name), defaultValue).toString();
}

void Settings::setValue(const QString& name, const QString& value)
{
    m_store->setValue(key(name), value);
}

void Settings::sync()
{
    m_store->sync();
}

MachineSettings::MachineSettings()
    : m_store(std::make_unique<QSettings>(QSettings::SystemScope, kOrganisation, kApplication))
{
}

MachineSettings::MachineSettings(const QString& file)
    : m_store(std::make_unique<QSettings>(file, QSettings::IniFormat))
{
}

MachineSettings::~MachineSettings() = default;

std::optional<QString> MachineSettings::text(const QString& name) const
{
    const QVariant v = m_store->value(name);
    if (!v.isValid() || v.isNull()) {
        return std::nullopt;
    }
    QString s = v.toString();
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        s.truncate(nul);
    }
    return s;
}

} // namespace corvane
