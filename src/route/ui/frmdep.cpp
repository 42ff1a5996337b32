// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/frmdep.h"

#include "base/appcontext.h"
#include "base/ui/controls.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "route/ui/aerodromelist.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// Edits the aerodrome and QNH of one end of the route, departure or destination, with the RouteEnd
// value choosing the titles and object names. The constructor builds the widgets and then fills
// them from the database; OK passes both texts to saveRouteEnd and closes the dialog only when
// that returns true.
RouteEndDialog::RouteEndDialog(AppContext& ctx, RouteEnd end, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_end(end), m_cmbAD(new QComboBox(this)), m_txtQNH(new QLineEdit(this)),
      m_btnOK(button("btnOK", "&OK", this)), m_btnCancel(button("btnCancel", "Cancel", this))
{
    const bool departure = end == RouteEnd::Departure;
    setObjectName(departure ? QStringLiteral("frmDep") : QStringLiteral("frmArr"));
    setWindowTitle(departure ? QStringLiteral("Departure From") : QStringLiteral("Arrival at"));
    setModal(true);

    m_cmbAD->setObjectName(departure ? QStringLiteral("cmbDepAD") : QStringLiteral("cmbArrAD"));
    m_cmbAD->setEditable(false);
    m_txtQNH->setObjectName(QStringLiteral("txtQNH"));
    // Stands until the stored QNH replaces it at the end of the fill, and so remains when reading
    // the list or the stored fields throws.
    m_txtQNH->setText(QStringLiteral("1013"));
    // Owned by the combo box, so no member holds it. Its false, like the fill's below, keeps
    // "None" out of the list, also after the Insert key has refilled it.
    new AerodromeListKeys(ctx, m_cmbAD, false);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Select Aerodrome"), m_cmbAD);
    fields->addRow(QStringLiteral("Insert QNH"), m_txtQNH);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_btnOK->setDefault(true);
    m_btnOK->setAutoDefault(true);
    m_btnCancel->setAutoDefault(false);
    connect(m_btnOK, &QPushButton::clicked, this, &RouteEndDialog::okClicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    HelpWindow::setPageFor(this, QStringLiteral("preliminaries"));

    guarded(ctx.prompter, [&] {
        // Has to come before selectEntry, which searches the listed entries; the fill itself
        // clears the selection.
        FillAerodromeList(m_cmbAD, ctx, false);
        const RouteEndFields stored = readRouteEnd(ctx.db, end);
        selectEntry(m_cmbAD, stored.entry);
        // The stored QNH is shown even when its aerodrome is no longer listed.
        m_txtQNH->setText(stored.qnh);
    });
}

void RouteEndDialog::okClicked()
{
    // Stays false when saving is refused or throws, which leaves the dialog open with what was
    // typed.
    bool stored = false;
    guarded(m_ctx.prompter, [&] {
        stored = saveRouteEnd(
            m_ctx.db, m_ctx.prompter, m_end,
            {m_cmbAD->currentIndex() < 0 ? QString() : m_cmbAD->currentText(), m_txtQNH->text()});
    });
    if (stored) {
        accept();
    }
}

} // namespace corvane
