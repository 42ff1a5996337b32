// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/frmsidstar.h"

#include "base/appcontext.h"
#include "base/prompter.h"
#include "base/ui/controls.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/monospace.h"
#include "refdata/ui/frmsidstardata.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane {

frmSIDSTAR::frmSIDSTAR(AppContext& ctx, const QStringList& aerodromes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_cmbAD(new QComboBox(this)), m_lstProcedures(new QListWidget(this)),
      m_btnEdit(button("btnEdit", "&Edit", this)), m_btnNew(button("btnNew", "&New", this)),
      m_btnDelete(button("btnDelete", "&Delete", this)),
      m_btnCancel(button("btnCancel", "&Cancel", this))
{
    setObjectName(QStringLiteral("frmSIDSTAR"));
    setWindowTitle(QStringLiteral("SID and STAR DATABASE"));
    setModal(true);

    m_cmbAD->setObjectName(QStringLiteral("cmbAD"));
    m_cmbAD->addItems(aerodromes);
    m_cmbAD->setCurrentIndex(-1);
    m_cmbAD->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* adLabel = new QLabel(QStringLiteral("&Aerodrome"), this);
    adLabel->setObjectName(QStringLiteral("lblAD"));
    adLabel->setBuddy(m_cmbAD);

    QLabel* header = buildList();
    m_btnEdit->setDefault(true);

    auto* adRow = new QHBoxLayout;
    adRow->addWidget(adLabel);
    adRow->addWidget(m_cmbAD);
    adRow->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(adRow);
    left->addWidget(header);
    left->addWidget(m_lstProcedures, 1);

    auto* right = new QVBoxLayout;
    right->addSpacing(m_cmbAD->sizeHint().height() + header->sizeHint().height());
    right->addWidget(m_btnEdit);
    right->addWidget(m_btnNew);
    right->addWidget(m_btnDelete);
    right->addStretch();
    right->addWidget(m_btnCancel);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    connectSignals();
    HelpWindow::setPageFor(this, QStringLiteral("sidstar"));

    m_btnEdit->setEnabled(false);
    m_btnNew->setEnabled(false);
    m_btnDelete->setEnabled(false);
}

// The procedures' list under its column heading, wide enough for a name of 30 characters.
QLabel* frmSIDSTAR::buildList()
{
    const QFont fixed = monospaceFont();
    auto* header = new QLabel(procedureListHeader(), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    header->setFont(fixed);
    m_lstProcedures->setObjectName(QStringLiteral("lstProcedures"));
    m_lstProcedures->setFont(fixed);
    m_lstProcedures->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstProcedures->setTextElideMode(Qt::ElideNone);
    const QFontMetrics fm(fixed);
    // The header and a line with a name of 30 characters fit without scrolling.
    m_lstProcedures->setMinimumSize(
        fm.horizontalAdvance(QString(
            procedureListLine(QString(), QString(30, QLatin1Char('M')), QStringLiteral("99999"))
                .size(),
            QLatin1Char('M'))) +
            40,
        fm.lineSpacing() * 14);
    // Over the text of the lines: the list's frame plus the item's own text margin.
    const int textMargin =
        style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_lstProcedures) + 1;
    header->setContentsMargins(m_lstProcedures->frameWidth() + textMargin, 0, 0, 0);
    return header;
}

void frmSIDSTAR::connectSignals()
{
    connect(m_cmbAD, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            guarded(m_ctx.prompter, [this] { ListProcedures(); });
        }
    });
    connect(m_lstProcedures, &QListWidget::itemSelectionChanged, this,
            &frmSIDSTAR::selectionChanged);
    connect(m_lstProcedures, &QListWidget::itemDoubleClicked, this, [this] { editProcedure(); });
    connect(m_btnEdit, &QPushButton::clicked, this, &frmSIDSTAR::editProcedure);
    connect(m_btnNew, &QPushButton::clicked, this, &frmSIDSTAR::newProcedure);
    connect(m_btnDelete, &QPushButton::clicked, this, &frmSIDSTAR::deleteProcedure);
    // Esc reaches QDialog::reject() as this button does.
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmSIDSTAR::aerodrome() const
{
    return m_cmbAD->currentText();
}

void frmSIDSTAR::ListProcedures()
{
    m_lstProcedures->clear();
    m_entries.clear();
    m_btnEdit->setEnabled(false);
    m_btnDelete->setEnabled(false);
    m_entries = corvane::ListProcedures(m_ctx.db, aerodrome());
    for (const ProcedureListEntry& e : m_entries) {
        m_lstProcedures->addItem(e.line);
    }
    m_btnNew->setEnabled(true);
}

const ProcedureListEntry* frmSIDSTAR::selectedEntry() const
{
    const int row = m_lstProcedures->currentRow();
    if (row < 0 || !m_lstProcedures->item(row)->isSelected() ||
        row >= static_cast<int>(m_entries.size())) {
        return nullptr;
    }
    return &m_entries[static_cast<std::size_t>(row)];
}

void frmSIDSTAR::selectionChanged()
{
    const bool selected = selectedEntry() != nullptr;
    m_btnEdit->setEnabled(selected);
    m_btnDelete->setEnabled(selected);
}

void frmSIDSTAR::newProcedure()
{
    if (m_cmbAD->currentIndex() < 0) {
        return;
    }
    {
        frmSIDSTARdata dialog(m_ctx, this);
        dialog.setNewProcedure(aerodrome());
        dialog.exec();
    }
    guarded(m_ctx.prompter, [this] { ListProcedures(); });
}

void frmSIDSTAR::editProcedure()
{
    const ProcedureListEntry* selected = selectedEntry();
    if (!selected) {
        return;
    }
    const ProcedureKey key{selected->type, aerodrome(), selected->name};
    const QString length = selected->length;
    {
        frmSIDSTARdata dialog(m_ctx, this);
        dialog.setStoredProcedure(key, length);
        dialog.exec();
    }
    guarded(m_ctx.prompter, [this] { ListProcedures(); });
}

void frmSIDSTAR::deleteProcedure()
{
    const ProcedureListEntry* selected = selectedEntry();
    if (!selected) {
        return;
    }
    const ProcedureKey key{selected->type, aerodrome(), selected->name};
    guarded(m_ctx.prompter, [&] {
        if (confirmAndDeleteProcedure(m_ctx.db, m_ctx.prompter, key)) {
            ListProcedures();
        }
    });
}

void openProcedureDatabase(AppContext& ctx, QWidget* parent)
{
    guarded(ctx.prompter, [&] {
        const QStringList aerodromes = listAerodromes(ctx.db);
        if (aerodromes.isEmpty()) {
            ctx.prompter.message(QStringLiteral("You have not defined any aerodromes"),
                                 MessageIcon::Information);
            return;
        }
        frmSIDSTAR window(ctx, aerodromes, parent);
        window.exec();
    });
}

} // namespace corvane
