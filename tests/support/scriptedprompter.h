// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/prompter.h"

#include <QList>
#include <QString>
#include <deque>

namespace corvane::test {

// A prompter that records every message and answers from a queue. With the queue empty it gives
// the first button of the box (OK, Yes or Retry), as a user pressing Enter would.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
        QString title; // as the user sees it: "Corvane" when the caller gave none
    };

    Answer message(const QString& text, MessageIcon icon, MessageButtons buttons,
                   const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;

    void answer(Answer a) { m_answers.push_back(a); }
    // An answer to the next input prompt; cancelInput() for the Cancel button.
    void answerInput(const QString& text) { m_inputs.push_back({true, text}); }
    void cancelInput() { m_inputs.push_back({false, QString()}); }

    QList<Shown> shown;     // messages in the order they appeared
    QList<QString> prompts; // input prompts in order

    QStringList texts() const;
    void clear()
    {
        shown.clear();
        prompts.clear();
    }

private:
    std::deque<Answer> m_answers;
    struct InputAnswer {
        bool given;
        QString text;
    };
    std::deque<InputAnswer> m_inputs;
};

} // namespace corvane::test
