// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ui/frmcriteria.h"

#include "base/ui/uppercase.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// Puts one question to the user in a modal prompt and hands the answer back as a trimmed string.
// The static call builds the dialog on the stack, blocks in exec() and reads the field before the
// dialog goes. The title bar has no close button and reject() does nothing, so Escape leaves the
// prompt open and accept() from the button ends it.
frmCriteria::frmCriteria(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_txtCriteria(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmCriteria"));
    setWindowTitle(QStringLiteral("Do you want to set criteria for export"));
    setModal(true);

    auto* text = new QLabel(QStringLiteral("You can choose to export Waypoints,SIDs or STARs of a "
                                           "specific FIR if you want to. Leave the entry blank if "
                                           "you want to export everything"),
                            this);
    text->setObjectName(QStringLiteral("lblText"));
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    text->setWordWrap(true);

    m_txtCriteria->setObjectName(QStringLiteral("txtCriteria"));
    typeInUpperCase(m_txtCriteria);
    auto* btnContinue = new QPushButton(QStringLiteral("&Continue"), this);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnContinue->setDefault(true);
    connect(btnContinue, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("FIR to export"), m_txtCriteria);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(btnContinue, 0, Qt::AlignRight);
    setMinimumWidth(380);
}

QString frmCriteria::criterion() const
{
    // Trimming makes an entry of spaces equal to an untouched field, and " LFFF " becomes "LFFF".
    return m_txtCriteria->text().trimmed();
}

QString frmCriteria::ask(QWidget* parent)
{
    frmCriteria prompt(parent);
    // The result code is dropped: there is no cancel to tell apart, and an empty text is a valid
    // answer.
    prompt.exec();
    return prompt.criterion();
}

} // namespace corvane
