// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ui/frmreplace.h"

#include "base/ui/helpwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// Asks what to do with an imported record that already exists, and returns one of four choices.
// The static call runs the dialog on the stack; a button stores its choice in m_choice and
// accepts, which ends exec(), and the value is read back afterwards. This dialog can also be
// closed without a button, and then the initial value of m_choice is the answer.
frmReplace::frmReplace(const QString& first, const QString& second, int record, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmReplace"));
    setWindowTitle(QStringLiteral("Do you want to replace records"));
    setModal(true);
    HelpWindow::setPageFor(this, ImportHelpTopic);

    auto* question = new QLabel(
        QStringLiteral("Do you want to replace a record that already exists in the database"),
        this);
    question->setObjectName(QStringLiteral("lblQuestion"));
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    question->setWordWrap(true);
    auto* details = new QLabel(QStringLiteral("Record name: ") + first + QLatin1Char(' ') + second +
                                   QLatin1Char('\n') + QStringLiteral("Record number:") +
                                   QString::number(record),
                               this);
    details->setObjectName(QStringLiteral("lblDetails"));
    // Plain text keeps names from the file literal; by default a QLabel may take text that looks
    // like markup as formatting.
    details->setTextFormat(Qt::PlainText);

    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, std::pair<const char*, ReplaceChoice>> entries[] = {
        {"btnKeepThis", {"&Keep This", ReplaceChoice::KeepThis}},
        {"btnKeepAll", {"K&eep All", ReplaceChoice::KeepAll}},
        {"btnReplace", {"&Replace", ReplaceChoice::Replace}},
        {"btnReplaceAll", {"Replace &All", ReplaceChoice::ReplaceAll}},
    };
    for (const auto& [name, entry] : entries) {
        auto* b = new QPushButton(QString::fromLatin1(entry.first), this);
        b->setObjectName(QString::fromLatin1(name));
        // A copy for the lambda, which runs long after this pass of the loop; C++17 also does not
        // let a lambda capture a structured binding.
        const ReplaceChoice choice = entry.second;
        connect(b, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            accept();
        });
        buttons->addWidget(b);
        // Enter therefore keeps the existing record, so a hasty key press replaces nothing.
        if (choice == ReplaceChoice::KeepThis) {
            b->setDefault(true);
            b->setFocus();
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(details);
    layout->addLayout(buttons);
}

ReplaceChoice frmReplace::ask(const QString& first, const QString& second, int record,
                              QWidget* parent)
{
    frmReplace prompt(first, second, record, parent);
    prompt.exec();
    return prompt.choice();
}

} // namespace corvane
