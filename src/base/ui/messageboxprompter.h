// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/prompter.h"

class QApplication;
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
// The width a window needs for its whole caption: the caption in bold plus the allowance.
int captionWidth(const QWidget& window);
// Every other window of the program (dialogs, main windows) is widened to its caption when it is
// shown narrower, keeping its centre; a window of fixed width is left alone.
void installCaptionFit(QApplication& app);

} // namespace corvane
