#include "base/ui/messageboxprompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace corvane {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::OkHelp:
        return QMessageBox::Ok | QMessageBox::Help;
    }
    return QMessageBox::Ok;
}

QString shownTitle(const QString& title)
{
    return title.isEmpty() ? applicationTitle() : title;
}

} // namespace

void fitCaption(QMessageBox& box)
{
    QFont font = box.font();
    font.setBold(true);
    const int wanted = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + CaptionAllowance;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

Answer MessageBoxPrompter::message(const QString& text, MessageIcon icon, MessageButtons buttons,
                                   const QString& title)
{
    QMessageBox box(boxIcon(icon), shownTitle(title), text, boxButtons(buttons),
                    QApplication::activeWindow());
    fitCaption(box);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    case QMessageBox::Help:
        return Answer::Help;
    default:
        // Closing a box with Esc or its close box gives its Cancel or No button, or OK when
        // that is the only one.
        return Answer::Ok;
    }
}

std::optional<QString> MessageBoxPrompter::input(const QString& prompt, const QString& title,
                                                 const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), shownTitle(title),
                                               prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

} // namespace corvane
