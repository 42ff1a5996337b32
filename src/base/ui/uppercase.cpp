// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ui/uppercase.h"

#include <QLineEdit>

namespace corvane {

void typeInUpperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) {
            return;
        }
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

} // namespace corvane
