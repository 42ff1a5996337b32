// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/frmsidstardata.h"

#include "base/appcontext.h"
#include "base/ui/controls.h"
#include "base/ui/digitsonly.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/uppercase.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace corvane {

frmSIDSTARdata::frmSIDSTARdata(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_txtAD(lineEdit("txtAD", this)), m_cmbType(new QComboBox(this)),
      m_txtName(lineEdit("txtName", this)), m_txtLength(lineEdit("txtLength", this)),
      m_btnOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_btnClose(new QPushButton(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("frmSIDSTARdata"));
    setModal(true);
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    m_cmbType->addItems({QStringLiteral("STAR"), QStringLiteral("SID")});
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnOK->setDefault(true);
    m_txtAD->setEnabled(false);
    typeInUpperCase(m_txtName);
    typeDigitsOnly(m_txtLength);

    // Room for a long procedure name; the length takes at most five digits in the list.
    const QFontMetrics fm(m_txtName->font());
    m_txtName->setMinimumWidth(fm.horizontalAdvance(QString(20, QLatin1Char('W'))));
    m_txtLength->setMaximumWidth(fm.horizontalAdvance(QString(8, QLatin1Char('9'))) + 12);

    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char* labelName, const char* caption, QWidget* field) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, Qt::AlignLeft);
        ++row;
    };
    addRow("lblAD", "Name of AD", m_txtAD);
    addRow("lblType", "Type of Procedure", m_cmbType);
    addRow("lblName", "Name of Procedure", m_txtName);
    addRow("lblLength", "Length of Procedure", m_txtLength);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_txtName, &QLineEdit::textChanged, this, &frmSIDSTARdata::updateOk);
    connect(m_txtLength, &QLineEdit::textChanged, this, &frmSIDSTARdata::updateOk);
    connect(m_btnOK, &QPushButton::clicked, this, &frmSIDSTARdata::okClicked);
    // Esc reaches QDialog::reject() as this button does.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    HelpWindow::setPageFor(this, QStringLiteral("sidstar"));

    setNewProcedure(QString());
}

void frmSIDSTARdata::setNewProcedure(const QString& aerodrome)
{
    setWindowTitle(QStringLiteral("Enter Data For New Procedure"));
    m_btnOK->setText(QStringLiteral("&OK"));
    m_txtAD->setText(aerodrome);
    m_cmbType->setCurrentIndex(m_cmbType->findText(QStringLiteral("SID")));
    m_cmbType->setEnabled(true);
    m_txtName->setEnabled(true);
    m_txtName->clear();
    m_txtLength->clear();
    m_btnOK->setEnabled(false);
    // SID is proposed: the pilot starts with the name.
    m_txtName->setFocus();
}

void frmSIDSTARdata::setStoredProcedure(const ProcedureKey& key, const QString& length)
{
    const QString type = procedureTypeName(key.type);
    setWindowTitle(QStringLiteral("Modify data for ") + type + QLatin1Char(' ') + key.name);
    m_btnOK->setText(QStringLiteral("&Modify"));
    m_txtAD->setText(key.aerodrome);
    m_cmbType->setCurrentIndex(m_cmbType->findText(type));
    m_txtName->setText(key.name);
    // The type and name are the row's key: shown, never changed here.
    m_cmbType->setEnabled(false);
    m_txtName->setEnabled(false);
    // A stored length the field cannot hold as typed digits (an imported fraction) is left for
    // the pilot to type again rather than shown with its digits run together.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString shown = length.trimmed();
    m_txtLength->setText(digits.match(shown).hasMatch() ? shown : QString());
    m_txtLength->setFocus();
    m_txtLength->selectAll();
    updateOk();
}

void frmSIDSTARdata::updateOk()
{
    m_btnOK->setEnabled(!m_txtName->text().isEmpty() && !m_txtLength->text().isEmpty());
}

void frmSIDSTARdata::okClicked()
{
    const ProcedureKey key{m_cmbType->currentText() == QLatin1String("STAR") ? ProcedureType::STAR
                                                                             : ProcedureType::SID,
                           m_txtAD->text(), m_txtName->text()};
    bool saved = false;
    guarded(m_ctx.prompter,
            [&] { saved = saveProcedure(m_ctx.db, m_ctx.prompter, key, m_txtLength->text()); });
    if (saved) {
        accept();
    }
}

} // namespace corvane
