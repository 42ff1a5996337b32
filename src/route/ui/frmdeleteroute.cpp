// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/frmdeleteroute.h"

#include "base/appcontext.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "route/routestorage.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
// Keeps at most one delete dialog open through showFor and deletes the route picked in it. The
// pointer becomes null by itself when the dialog is destroyed after closing, so the next showFor
// builds a new one; while it is still open, showFor lists the routes again and brings it forward.
// A click on Delete and a double click both go to deleteSelected, which closes the dialog only
// when deleteRoute reports a deletion.
QPointer<frmDeleteRoute> s_open;
}

frmDeleteRoute::frmDeleteRoute(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_lstRoutes(new QListWidget(this)),
      m_btnDelete(new QPushButton(QStringLiteral("&Delete"), this)),
      m_btnClose(new QPushButton(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("frmDeleteRoute"));
    setWindowTitle(QStringLiteral("Select Route to be Deleted"));
    setModal(false);
    m_lstRoutes->setObjectName(QStringLiteral("lstRoutes"));
    m_lstRoutes->setSelectionMode(QAbstractItemView::SingleSelection);
    // The names stay in the order savedRouteNames gives them.
    m_lstRoutes->setSortingEnabled(false);
    m_lstRoutes->setMinimumWidth(m_lstRoutes->fontMetrics().averageCharWidth() * 32);
    m_btnDelete->setObjectName(QStringLiteral("btnDelete"));
    m_btnDelete->setAutoDefault(false);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    // Neither button is a default one, so Enter pressed in the list does not start a deletion.
    m_btnClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnDelete);
    buttons->addWidget(m_btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lstRoutes);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_lstRoutes, &QListWidget::itemSelectionChanged, this,
            [this] { m_btnDelete->setEnabled(!m_lstRoutes->selectedItems().isEmpty()); });
    connect(m_lstRoutes, &QListWidget::itemDoubleClicked, this, &frmDeleteRoute::deleteSelected);
    connect(m_btnDelete, &QPushButton::clicked, this, &frmDeleteRoute::deleteSelected);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);
    HelpWindow::setPageFor(this, QStringLiteral("routes"));
    refill();
}

void frmDeleteRoute::refill()
{
    m_lstRoutes->clear();
    // Clearing the list resets its model without an itemSelectionChanged signal, so the button has
    // to be disabled here by hand.
    m_btnDelete->setEnabled(false);
    guarded(m_ctx.prompter, [&] { m_lstRoutes->addItems(savedRouteNames(m_ctx.db)); });
}

void frmDeleteRoute::deleteSelected()
{
    const QList<QListWidgetItem*> picked = m_lstRoutes->selectedItems();
    if (picked.isEmpty()) {
        return;
    }
    // The name is copied out of the item first: the dialog is not modal, and a refill while the
    // question is open would destroy the item.
    const QString name = picked.first()->text();
    bool deleted = false;
    guarded(m_ctx.prompter, [&] { deleted = deleteRoute(m_ctx.db, m_ctx.prompter, name); });
    if (deleted) {
        close();
    }
}

frmDeleteRoute* frmDeleteRoute::showFor(AppContext& ctx, QWidget* parent)
{
    if (!s_open) {
        // The constructor already lists the routes, so only the other branch refills. An open
        // dialog keeps its first parent, whatever `parent` a later call passes.
        s_open = new frmDeleteRoute(ctx, parent);
        s_open->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        s_open->refill();
    }
    s_open->show();
    s_open->raise();
    s_open->activateWindow();
    return s_open.data();
}

} // namespace corvane
