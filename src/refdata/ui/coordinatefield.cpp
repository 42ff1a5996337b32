// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/coordinatefield.h"

#include <QKeyEvent>

namespace corvane {

namespace {

// Qt's "a" takes one letter and "0" one digit, both optional so that a partly typed field keeps
// its text; "#" is avoided because it also takes a sign.
QString maskFor(CoordinateField::Kind kind)
{
    switch (kind) {
    case CoordinateField::Kind::Latitude:
        return QStringLiteral(">a00 00.00;_");
    case CoordinateField::Kind::Longitude:
        return QStringLiteral(">a000 00.00;_");
    case CoordinateField::Kind::Variation:
        return QStringLiteral(">a000;_");
    }
    return {};
}

QString nameFor(CoordinateField::Kind kind)
{
    switch (kind) {
    case CoordinateField::Kind::Latitude:
        return QStringLiteral("mskLat");
    case CoordinateField::Kind::Longitude:
        return QStringLiteral("mskLon");
    case CoordinateField::Kind::Variation:
        return QStringLiteral("mskVar");
    }
    return {};
}

} // namespace

CoordinateField::CoordinateField(Kind kind, QWidget* parent) : QLineEdit(parent), m_kind(kind)
{
    setObjectName(nameFor(kind));
    setInputMask(maskFor(kind));
}

QString CoordinateField::maskedText() const
{
    // text() drops the prompt characters; the parse functions rely on them to stop reading.
    return displayText();
}

QString CoordinateField::formatHint(Kind kind)
{
    switch (kind) {
    case Kind::Latitude:
        return QStringLiteral("Format: Hxx xx.xx (H=N/S e.g. N60 25.25)");
    case Kind::Longitude:
        return QStringLiteral("Format: Hxxx xx.xx (H=E/W e.g.E025 10.10)");
    case Kind::Variation:
        return QStringLiteral("Format: Hxxx (H=E or W e.g. E007)");
    }
    return {};
}

void CoordinateField::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed != QLatin1String("+") && typed != QLatin1String("-")) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool plus = typed == QLatin1String("+");
    const char letter = m_kind == Kind::Latitude ? (plus ? 'N' : 'S') : (plus ? 'E' : 'W');
    QKeyEvent translated(event->type(), letter, event->modifiers(), QString(QLatin1Char(letter)),
                         event->isAutoRepeat(), event->count());
    QLineEdit::keyPressEvent(&translated);
    event->setAccepted(translated.isAccepted());
}

} // namespace corvane
