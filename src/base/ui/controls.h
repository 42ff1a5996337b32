// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace corvane {

// The windows' controls carry the system's control names as object names: key handling, help
// and the tests find them by it.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QPushButton* button(const char* name, const char* caption, QWidget* parent)
{
    return named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

inline QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    return named(new QLineEdit(parent), name);
}

} // namespace corvane
