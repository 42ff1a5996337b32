// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ui/digitsonly.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace corvane {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Keeps the digits of whatever reaches the text (paste, drop): the field never holds anything
// else.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        QString digits;
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            if (isDigit(input.at(i))) {
                digits.append(input.at(i));
            } else if (i < pos) {
                --newPos;
            }
        }
        input = digits;
        pos = newPos;
        return Acceptable;
    }
};

// A typed character other than a digit is discarded before it reaches the field, so it cannot
// replace a selection either.
class DigitKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            for (const QChar c : text) {
                if (c.isPrint() && !isDigit(c)) {
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void typeDigitsOnly(QLineEdit* edit)
{
    edit->setValidator(new DigitsValidator(edit));
    edit->installEventFilter(new DigitKeyFilter(edit));
}

} // namespace corvane
