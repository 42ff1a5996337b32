// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ui/selectall.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace corvane {

namespace {

// In a document, paragraphs are one position apart, as the line breaks of its plain text are.
QTextCursor selectedToEnd(QTextCursor cursor, const QString& text)
{
    const int start = cursor.selectionStart();
    const int end = cursor.document()->characterCount() - 1;
    cursor.setPosition(start);
    cursor.setPosition(std::min(start + int(text.size()), end), QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

// Lives as a child of its field, so a selection still queued when the field goes is dropped.
class SelectAllOnFocusFilter : public QObject {
    Q_OBJECT

public:
    explicit SelectAllOnFocusFilter(QWidget* field) : QObject(field), m_field(field) {}

    Q_INVOKABLE void selectNow() { SelectAllText(m_field); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Queued: the field's own focus handling runs after this filter (a masked line edit
        // moves its caret to the first blank) and would undo the selection.
        if (event->type() == QEvent::FocusIn) {
            QMetaObject::invokeMethod(this, "selectNow", Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* m_field;
};

void SelectAllText(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // The displayed text: with an input mask it includes the prompt characters.
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        line->setSelection(start, int(line->displayText().size()));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        plain->setTextCursor(selectedToEnd(plain->textCursor(), plain->toPlainText()));
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        rich->setTextCursor(selectedToEnd(rich->textCursor(), rich->toPlainText()));
    }
}

void selectAllOnFocus(QWidget* field)
{
    field->installEventFilter(new SelectAllOnFocusFilter(field));
}

} // namespace corvane

#include "selectall.moc"
