#pragma once

#include "base/prompter.h"

class QWidget;

namespace corvane {

// The program's prompter: message boxes and one-line prompts over the active window.
class MessageBoxPrompter : public Prompter {
public:
    Answer message(const QString& text, MessageIcon icon, MessageButtons buttons,
                   const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
};

} // namespace corvane
