#include "refdata/ui/selectall.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace corvane
{

namespace
{

// In a document, paragraphs are one position apart, as the line breaks of its plain text are.
QTextCursor selectedToEnd(QTextCursor cursor, const QString& text)
{
    const int start = cursor.selectionStart();
    const int end = cursor.document()->characterCount() - 1;
    cursor.setPosition(start);
    cursor.setPosition(std::min(start + int(text.size()), end), QTextCursor::KeepAnchor);
    return cursor;
}

class SelectAllOnFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Queued: the field's own focus handling runs after this filter (a masked line edit
            // moves its caret to the first blank) and would undo the selection.
            auto* field = static_cast<QWidget*>(watched);
            QMetaObject::invokeMethod(
                field, [field] { SelectAllText(field); }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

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
    field->installEventFilter(new SelectAllOnFocus(field));
}

} // namespace corvane
