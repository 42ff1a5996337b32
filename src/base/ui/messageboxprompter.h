#pragma once

#include "base/prompter.h"

class QMessageBox;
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

// Window managers cut a caption wider than its window ("Start…Route"): the box is kept at least
// as wide as its caption in bold, plus room for the title bar's icon and buttons.
inline constexpr int CaptionAllowance = 160;
void fitCaption(QMessageBox& box);

} // namespace corvane
