// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ui/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace corvane {

void fitOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // The frame (title bar, borders) is known once the window manager has framed the window;
    // before that it is the difference the platform reports, often none.
    const QRect frame = window->frameGeometry();
    const QSize decoration = frame.size() - window->size();
    QSize size = window->size().boundedTo(area.size() - decoration);
    size = size.expandedTo(window->minimumSize());
    if (size != window->size()) {
        window->resize(size);
    }
    const QSize outer = size + decoration;
    QPoint topLeft = frame.topLeft();
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - outer.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - outer.height())));
    if (topLeft != frame.topLeft()) {
        window->move(topLeft);
    }
}

namespace {

class ScreenFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
                type != Qt::SplashScreen) {
                fitOnScreen(w);
                // Again once framed: the title bar may push the bottom out of the area.
                QTimer::singleShot(0, w, [w] { fitOnScreen(w); });
            }
        }
        return false;
    }
};

} // namespace

void keepWindowsOnScreen(QApplication& app)
{
    app.installEventFilter(new ScreenFitter(&app));
}

} // namespace corvane
