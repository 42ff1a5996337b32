// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/frmvarcheck.h"

#include "base/appcontext.h"
#include "base/prompter.h"
#include "base/ui/controls.h"
#include "base/ui/guard.h"
#include "base/ui/monospace.h"
#include "refdata/ui/frmwpdata.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

frmVarCheck::frmVarCheck(AppContext& ctx, VariationCheck check, const QDate& date, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_date(date), m_lblSummary(new QLabel(this)),
      m_lstVarCheck(new QListWidget(this)), m_btnEdit(button("btnEdit", "&Edit", this)),
      m_btnClose(button("btnClose", "Close", this))
{
    setObjectName(QStringLiteral("frmVarCheck"));
    setWindowTitle(QStringLiteral("Variation Check"));
    setModal(true);

    const QFont fixed = monospaceFont();
    m_lblSummary->setObjectName(QStringLiteral("lblSummary"));
    m_lblSummary->setWordWrap(true);
    auto* header = new QLabel(variationCheckHeader(), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    header->setFont(fixed);
    header->setContentsMargins(m_lstVarCheck->frameWidth() + 2, 0, 0, 0);
    m_lstVarCheck->setObjectName(QStringLiteral("lstVarCheck"));
    m_lstVarCheck->setFont(fixed);
    m_lstVarCheck->setSelectionMode(QAbstractItemView::SingleSelection);
    const QFontMetrics fm(fixed);
    m_lstVarCheck->setMinimumSize(fm.horizontalAdvance(QString(40, QLatin1Char('M'))) + 40,
                                  fm.lineSpacing() * 12);
    m_btnEdit->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnEdit);
    buttons->addWidget(m_btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblSummary);
    layout->addWidget(header);
    layout->addWidget(m_lstVarCheck, 1);
    layout->addLayout(buttons);

    connect(m_lstVarCheck, &QListWidget::currentRowChanged, this,
            [this](int row) { m_btnEdit->setEnabled(row >= 0); });
    connect(m_lstVarCheck, &QListWidget::itemDoubleClicked, this, [this] { editWaypoint(); });
    connect(m_btnEdit, &QPushButton::clicked, this, &frmVarCheck::editWaypoint);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);

    showCheck(std::move(check));
}

void frmVarCheck::showCheck(VariationCheck check)
{
    m_check = std::move(check);
    m_lblSummary->setText(variationCheckSummary(m_check, m_date).join(QLatin1Char('\n')));
    m_lstVarCheck->clear();
    for (const VariationMismatch& m : m_check.mismatches) {
        m_lstVarCheck->addItem(variationCheckLine(m));
    }
    m_lstVarCheck->setCurrentRow(-1);
    m_btnEdit->setEnabled(false);
}

void frmVarCheck::editWaypoint()
{
    const int row = m_lstVarCheck->currentRow();
    if (row < 0 || row >= int(m_check.mismatches.size())) {
        return;
    }
    const WaypointKey key = m_check.mismatches[std::size_t(row)].key;
    guarded(m_ctx.prompter, [&] {
        const WaypointFields stored = readWaypoint(m_ctx.db, key);
        frmWPdata dialog(m_ctx, this);
        dialog.setModelDate(m_date);
        dialog.setStoredWaypoint(key, stored);
        dialog.exec();
    });
    guarded(m_ctx.prompter, [this] { showCheck(checkWaypointVariations(m_ctx.db, m_date)); });
}

void runVariationCheck(AppContext& ctx, const QDate& date, QWidget* parent)
{
    guarded(ctx.prompter, [&] {
        VariationCheck check = checkWaypointVariations(ctx.db, date);
        if (check.mismatches.empty()) {
            ctx.prompter.message(variationCheckSummary(check, date).join(QLatin1Char('\n')),
                                 MessageIcon::Information, MessageButtons::Ok,
                                 QStringLiteral("Variation Check"));
            return;
        }
        frmVarCheck window(ctx, std::move(check), date, parent);
        window.exec();
    });
}

} // namespace corvane
