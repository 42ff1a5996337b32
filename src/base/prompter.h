// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace corvane {

enum class MessageIcon { None, Information, Exclamation, Question, Error };
// OkHelp: the Help button answers Help, and the caller opens its help topic.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, OkHelp };
enum class Answer { Ok, Cancel, Yes, No, Retry, Help };

// Every message box, question and one-line prompt of the program goes through this, so that the
// core can ask and tell without a screen and tests can script the answers.
class Prompter {
public:
    virtual ~Prompter() = default;

    // An empty title shows the application's title, "Corvane".
    virtual Answer message(const QString& text, MessageIcon icon = MessageIcon::None,
                           MessageButtons buttons = MessageButtons::Ok,
                           const QString& title = {}) = 0;

    // One line of text; nothing when the user cancels.
    virtual std::optional<QString> input(const QString& prompt, const QString& title = {},
                                         const QString& defaultText = {}) = 0;
};

inline QString applicationTitle()
{
    return QStringLiteral("Corvane");
}

} // namespace corvane
