// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/frmopenroute.h"

#include "base/appcontext.h"
#include "base/ui/helpwindow.h"
#include "route/routestorage.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// Lets the pilot choose one name from a list of saved routes. The dialog itself only gets the
// names; choose() reads them from the database, runs the dialog modally and returns the selected
// name, or an empty one when there is nothing to return. Opening the route is left to the caller.
frmOpenRoute::frmOpenRoute(const QStringList& routes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_lstRoutes(new QListWidget(this)), m_btnOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmOpenRoute"));
    setWindowTitle(QStringLiteral("Open Existing route"));
    setModal(true);
    m_lstRoutes->setObjectName(QStringLiteral("lstRoutes"));
    m_lstRoutes->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstRoutes->setSortingEnabled(false);
    m_lstRoutes->addItems(routes);
    m_lstRoutes->setMinimumWidth(m_lstRoutes->fontMetrics().averageCharWidth() * 32);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    // Disabled until the selection handler connected below enables it. That connection has to be
    // made before the first row is chosen at the end of the constructor, or OK would stay disabled
    // with a route already selected.
    m_btnOK->setEnabled(false);
    m_btnOK->setDefault(true);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lstRoutes);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_lstRoutes, &QListWidget::itemSelectionChanged, this,
            [this] { m_btnOK->setEnabled(!m_lstRoutes->selectedItems().isEmpty()); });
    connect(m_lstRoutes, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &frmOpenRoute::cancel);
    HelpWindow::setPageFor(this, QStringLiteral("routes"));

    // The keyboard works at once: the list has the focus and the first route is chosen, so the
    // arrows pick another and Enter opens it.
    if (m_lstRoutes->count() > 0) {
        m_lstRoutes->setCurrentRow(0);
    }
    m_lstRoutes->setFocus();
}

QString frmOpenRoute::selectedRoute() const
{
    const QList<QListWidgetItem*> picked = m_lstRoutes->selectedItems();
    return picked.isEmpty() ? QString() : picked.first()->text();
}

void frmOpenRoute::cancel()
{
    // Makes selectedRoute() empty after Cancel. Esc goes straight to reject() and keeps the
    // selection, which is why choose() looks at the result of exec() as well.
    m_lstRoutes->clearSelection();
    reject();
}

QString frmOpenRoute::choose(AppContext& ctx, QWidget* parent)
{
    // Not guarded here: a failure to read the names passes on to the caller.
    const QStringList routes = savedRouteNames(ctx.db);
    if (routes.isEmpty()) {
        return {};
    }
    frmOpenRoute dialog(routes, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedRoute();
}

} // namespace corvane
