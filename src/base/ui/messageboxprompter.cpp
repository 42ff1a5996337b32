// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ui/messageboxprompter.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QInputDialog>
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

int captionWidth(const QWidget& window)
{
    QFont font = window.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + CaptionAllowance;
}

namespace {

class CaptionFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) {
            return false;
        }
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        // Message boxes are fitted through their layout, which also fixes their width.
        if (!window->isWindow() || (type != Qt::Dialog && type != Qt::Window) ||
            qobject_cast<QMessageBox*>(window)) {
            return false;
        }
        const QRect now = window->geometry();
        const int wanted = captionWidth(*window);
        if (now.width() >= wanted) {
            return false;
        }
        QLayout* layout = window->layout();
        if (window->maximumWidth() >= wanted) {
            window->resize(wanted, now.height());
        } else if (layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
            // The layout sets the window's size: it gets a strut as wide as the caption needs.
            const QMargins margins = layout->contentsMargins();
            widen(layout, wanted - margins.left() - margins.right());
            layout->activate();
        }
        // A window placed already keeps its centre; a dialog not yet placed is placed after
        // this, at its new width.
        const QRect grown = window->geometry();
        if (window->testAttribute(Qt::WA_Moved) && grown.width() > now.width()) {
            window->setGeometry(now.x() - (grown.width() - now.width()) / 2, grown.y(),
                                grown.width(), grown.height());
        }
        return false;
    }

private:
    static void widen(QLayout* layout, int width)
    {
        if (auto* box = qobject_cast<QBoxLayout*>(layout);
            box && (box->direction() == QBoxLayout::TopToBottom ||
                    box->direction() == QBoxLayout::BottomToTop)) {
            box->addStrut(width);
        } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
        } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            form->addItem(new QSpacerItem(width, 0));
        }
    }
};

} // namespace

void installCaptionFit(QApplication& app)
{
    app.installEventFilter(new CaptionFit(&app));
}

void fitCaption(QMessageBox& box)
{
    const int wanted = captionWidth(box);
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
