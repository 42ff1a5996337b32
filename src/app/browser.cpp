// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/browser.h"

#include "base/programlauncher.h"
#include "base/settings.h"

namespace corvane {

QString defaultBrowser()
{
#if defined(Q_OS_WIN)
    // Explorer hands an address to the default browser.
    return QStringLiteral("explorer");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

QString browserProgram(const Settings& settings)
{
    return settings.value(SettingKey::Browser, defaultBrowser());
}

bool startBrowser(const QString& program, ProgramLauncher& launcher)
{
    return launcher.startDetached(program, {MakerWebPageAddress});
}

bool startBrowser(const Settings& settings, ProgramLauncher& launcher)
{
    return startBrowser(browserProgram(settings), launcher);
}

} // namespace corvane
