// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keyloss.h"

#include "db/navdatabase.h"

namespace corvane {

QString keyLossMessage()
{
    return NavDatabase::keyLostText() + QStringLiteral("\n\nCorvane closes now.");
}

void KeyLossPrompter::watch(NavDatabase& db, std::function<void()> end)
{
    db.setKeyLostHandler([this, end = std::move(end)] {
        if (m_silent) {
            return;
        }
        m_inner.message(keyLossMessage(), MessageIcon::Error, MessageButtons::Ok, QString());
        m_silent = true;
        end();
    });
}

Answer KeyLossPrompter::message(const QString& text, MessageIcon icon, MessageButtons buttons,
                                const QString& title)
{
    if (!m_silent) {
        return m_inner.message(text, icon, buttons, title);
    }
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkHelp:
        return Answer::Ok;
    case MessageButtons::YesNo:
        return Answer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        break;
    }
    return Answer::Cancel;
}

std::optional<QString> KeyLossPrompter::input(const QString& prompt, const QString& title,
                                              const QString& defaultText)
{
    if (m_silent) {
        return std::nullopt;
    }
    return m_inner.input(prompt, title, defaultText);
}

} // namespace corvane
