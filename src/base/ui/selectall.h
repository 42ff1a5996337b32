// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace corvane {

// Selects the field's text from where the selection (or the caret) starts, for the length of the
// whole text: with the caret at the start, as in a field entered afresh, typing replaces the text.
// Works for line edits, masked or not, and for QPlainTextEdit and QTextEdit; other widgets are left
// alone.
void SelectAllText(QWidget* field);

// Calls SelectAllText each time the field gets the focus.
void selectAllOnFocus(QWidget* field);

} // namespace corvane
