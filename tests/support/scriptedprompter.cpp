// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scriptedprompter.h"

namespace corvane::test {

Answer ScriptedPrompter::message(const QString& text, MessageIcon icon, MessageButtons buttons,
                                 const QString& title)
{
    shown.append({text, icon, buttons, title.isEmpty() ? applicationTitle() : title});
    if (!m_answers.empty()) {
        const Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
    case MessageButtons::OkHelp:
        return Answer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return Answer::Yes;
    case MessageButtons::RetryCancel:
        return Answer::Retry;
    }
    return Answer::Ok;
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString&,
                                               const QString& defaultText)
{
    prompts.append(prompt);
    if (!m_inputs.empty()) {
        const InputAnswer a = m_inputs.front();
        m_inputs.pop_front();
        if (!a.given) {
            return std::nullopt;
        }
        return a.text;
    }
    return defaultText;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const auto& s : shown) {
        out << s.text;
    }
    return out;
}

} // namespace corvane::test
