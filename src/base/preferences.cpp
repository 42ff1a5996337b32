// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/preferences.h"

#include "base/settings.h"

namespace corvane {

Preferences Preferences::load(const Settings& settings)
{
    const Preferences d;
    Preferences p;
    p.defFIR = settings.value(SettingKey::DefFIR, d.defFIR);
    p.defTaxi = settings.value(SettingKey::DefTaxi, d.defTaxi);
    p.defAC = settings.value(SettingKey::DefAC, d.defAC);
    p.defFL = settings.value(SettingKey::DefFL, d.defFL);
    p.defCruise = settings.value(SettingKey::DefCruise, d.defCruise);
    p.defTransAlt = settings.value(SettingKey::DefTransAlt, d.defTransAlt);
    return p;
}

void Preferences::save(Settings& settings) const
{
    settings.setValue(SettingKey::DefFIR, defFIR);
    settings.setValue(SettingKey::DefTaxi, defTaxi);
    settings.setValue(SettingKey::DefAC, defAC);
    settings.setValue(SettingKey::DefFL, defFL);
    settings.setValue(SettingKey::DefCruise, defCruise);
    settings.setValue(SettingKey::DefTransAlt, defTransAlt);
    settings.sync();
}

} // namespace corvane
