// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace corvane::test {

// Runs `act` on the modal window named `name` as soon as it shows, then closes it if it is still
// open, so a failed check cannot leave a test waiting. Returns a flag telling whether it showed.
inline std::shared_ptr<bool> onModal(const QString& name, std::function<void(QDialog*)> act)
{
    auto seen = std::make_shared<bool>(false);
    QTimer::singleShot(0, [name, seen, act = std::move(act)] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != name) {
            return;
        }
        *seen = true;
        act(d);
        if (d->isVisible()) {
            d->reject();
        }
    });
    return seen;
}

// The control of that name and kind; ends the test run at once when there is none.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) {
        qFatal("no control %s in %s", name, qPrintable(w->objectName()));
    }
    return c;
}

} // namespace corvane::test
