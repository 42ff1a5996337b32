// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/frmalt.h"

#include "base/appcontext.h"
#include "base/ui/controls.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "route/ui/aerodromelist.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// Edits the data of either alternate, with one class serving both dialogs: the Alternate value
// passed in picks the captions, the object names, the note and whether "None" is offered. The
// constructor builds the widgets first and then fills them from the database. OK hands the texts,
// as typed, to saveAlternate, which does the checking and reports whether it stored them; the
// dialog closes only on a yes.
AlternateDialog::AlternateDialog(AppContext& ctx, Alternate which, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_which(which), m_cmbAlt(new QComboBox(this)), m_txtFL(lineEdit("txtFL", this)),
      m_txtDist(lineEdit("txtDist", this)), m_txtALTwd(lineEdit("txtALTwd", this)),
      m_txtALTws(lineEdit("txtALTws", this)), m_btnOK(button("btnOK", "&OK", this)),
      m_btnCancel(button("btnCancel", "Cancel", this))
{
    const bool first = which == Alternate::First;
    const QString to = first ? QStringLiteral("ALT") : QStringLiteral("ALT2");
    setObjectName(first ? QStringLiteral("frmAlt") : QStringLiteral("frmSAlt"));
    setWindowTitle(first ? QStringLiteral("Give data for Alternate Destination")
                         : QStringLiteral("Enter Data for Second Alternate"));
    setModal(true);

    m_cmbAlt->setObjectName(QStringLiteral("cmbAlt"));
    m_cmbAlt->setEditable(false);
    // Not kept in a member: the key handler makes the combo box its parent and is destroyed with
    // it. Its "None" choice must match the one in the fill below, because the Insert key refills
    // the list with it.
    new AerodromeListKeys(ctx, m_cmbAlt, !first);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Select Alternate"), m_cmbAlt);
    fields->addRow(QStringLiteral("Flight level to ") + to, m_txtFL);
    fields->addRow(QStringLiteral("Extra Distance to ") + to, m_txtDist);
    fields->addRow(QStringLiteral("Wind direction to ") + to, m_txtALTwd);
    fields->addRow(QStringLiteral("Wind Speed to ") + to, m_txtALTws);
    auto* note = new QLabel(
        first ? QStringLiteral("Extra distance is added to the direct distance from destination "
                               "to alternate. Wind is computed according to direct track from "
                               "DEST to ALT.")
              : QStringLiteral("Extra distance is added to the direct distance from first "
                               "alternate to second alternate. Wind is computed according to "
                               "direct track from ALT1 to ALT2. If you don't need a second "
                               "alternate select \"None\""),
        this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    // Wide enough that the note keeps to a few lines.
    note->setMinimumWidth(note->fontMetrics().averageCharWidth() * 48);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized, so the note's minimum width
    // above also sets how wide the dialog gets.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_btnOK->setDefault(true);
    m_btnOK->setAutoDefault(true);
    // With no auto-default on Cancel, Enter presses OK wherever the focus is, and Esc still
    // rejects.
    m_btnCancel->setAutoDefault(false);
    connect(m_btnOK, &QPushButton::clicked, this, &AlternateDialog::okClicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    HelpWindow::setPageFor(this, QStringLiteral("preliminaries"));

    // The list is filled before the entry is selected: filling leaves nothing selected, and
    // selectEntry can find only what is listed. A stored aerodrome missing from the list leaves
    // the selection empty while its other figures are still shown.
    guarded(ctx.prompter, [&] {
        FillAerodromeList(m_cmbAlt, ctx, !first);
        const AlternateFields stored = readAlternate(ctx.db, which);
        selectEntry(m_cmbAlt, stored.entry);
        m_txtFL->setText(stored.fl);
        m_txtDist->setText(stored.dist);
        m_txtALTwd->setText(stored.wd);
        m_txtALTws->setText(stored.ws);
    });
}

void AlternateDialog::okClicked()
{
    bool stored = false;
    guarded(m_ctx.prompter, [&] {
        // The braces fill the argument by position, so the order of the texts matters. No
        // selection goes in as an empty string, whereas "None" goes in as its own text.
        stored = saveAlternate(m_ctx.db, m_ctx.prompter, m_which,
                               {m_cmbAlt->currentIndex() < 0 ? QString() : m_cmbAlt->currentText(),
                                m_txtFL->text(), m_txtDist->text(), m_txtALTwd->text(),
                                m_txtALTws->text()});
    });
    if (stored) {
        accept();
    }
}

} // namespace corvane
