// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/frmacmenu.h"

#include "base/appcontext.h"
#include "base/ui/controls.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "refdata/aircraftsave.h"
#include "refdata/envelopefile.h"
#include "refdata/ui/frmacdata.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

frmAcmenu::frmAcmenu(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_lstAircraft(new QListWidget(this)), m_btnEdit(button("btnEdit", "&Edit", this)),
      m_btnNew(button("btnNew", "&New", this)), m_btnDelete(button("btnDelete", "&Delete", this)),
      m_btnCopy(button("btnCopy", "C&opy", this)), m_btnClose(button("btnClose", "&Close", this))
{
    setObjectName(QStringLiteral("frmAcmenu"));
    setWindowTitle(QStringLiteral("Select Aircraft"));
    setModal(true);
    m_lstAircraft->setObjectName(QStringLiteral("lstAircraft"));
    m_lstAircraft->setSelectionMode(QAbstractItemView::SingleSelection);
    const QFontMetrics fm(m_lstAircraft->font());
    // A 20-character registration and type side by side.
    m_lstAircraft->setMinimumSize(fm.horizontalAdvance(QString(34, QLatin1Char('W'))),
                                  fm.lineSpacing() * 14);
    m_btnEdit->setDefault(true);
    // The list's commands are told on the first tab's page.
    HelpWindow::setPageFor(this, 10);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_btnEdit, m_btnNew, m_btnDelete, m_btnCopy}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(m_btnClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_lstAircraft, 1);
    layout->addLayout(buttons);

    connect(m_lstAircraft, &QListWidget::itemSelectionChanged, this, &frmAcmenu::selectionChanged);
    connect(m_lstAircraft, &QListWidget::itemDoubleClicked, this, [this] { editAircraft(); });
    connect(m_btnEdit, &QPushButton::clicked, this, &frmAcmenu::editAircraft);
    connect(m_btnNew, &QPushButton::clicked, this, &frmAcmenu::newAircraft);
    connect(m_btnDelete, &QPushButton::clicked, this, &frmAcmenu::deleteSelected);
    connect(m_btnCopy, &QPushButton::clicked, this, &frmAcmenu::copySelected);
    // Esc reaches QDialog::reject() as this button does.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    fill(true);
}

void frmAcmenu::fill(bool sorted)
{
    m_lstAircraft->clear();
    m_lstAircraft->addItems(aircraftListLines(m_ctx.db, sorted));
    m_lstAircraft->setCurrentRow(-1);
    m_lstAircraft->clearSelection();
    selectionChanged();
}

void frmAcmenu::relist()
{
    guarded(m_ctx.prompter, [this] { fill(false); });
}

QStringList frmAcmenu::lines() const
{
    QStringList lines;
    for (int i = 0; i < m_lstAircraft->count(); ++i) {
        lines << m_lstAircraft->item(i)->text();
    }
    return lines;
}

void frmAcmenu::selectionChanged()
{
    const bool selected = !selectedLine().isNull();
    for (QPushButton* b : {m_btnEdit, m_btnDelete, m_btnCopy}) {
        b->setEnabled(selected);
    }
}

QString frmAcmenu::selectedLine() const
{
    const QList<QListWidgetItem*> items = m_lstAircraft->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

void frmAcmenu::newAircraft()
{
    guarded(m_ctx.prompter, [this] {
        frmAcdata dialog(m_ctx, this);
        dialog.setNewAircraft();
        dialog.exec();
    });
    relist();
}

void frmAcmenu::editAircraft()
{
    const QString line = selectedLine();
    if (line.isNull()) {
        return;
    }
    // Registration and type, the only listed columns, cannot change here: no re-listing.
    guarded(m_ctx.prompter, [&] {
        const AircraftFields stored = readAircraft(m_ctx.db, registrationOfLine(line));
        frmAcdata dialog(m_ctx, this);
        dialog.setStoredAircraft(line, stored);
        dialog.exec();
    });
}

void frmAcmenu::copySelected()
{
    const QString line = selectedLine();
    if (line.isNull()) {
        return;
    }
    bool copied = false;
    guarded(m_ctx.prompter, [&] {
        copied = copyAircraft(m_ctx.db, m_ctx.prompter, workingFolder(m_ctx.db),
                              registrationOfLine(line));
    });
    if (copied) {
        relist();
    }
}

void frmAcmenu::deleteSelected()
{
    const QString line = selectedLine();
    if (line.isNull()) {
        return;
    }
    bool deleted = false;
    guarded(m_ctx.prompter, [&] {
        deleted = deleteAircraft(m_ctx.db, m_ctx.prompter, workingFolder(m_ctx.db),
                                 registrationOfLine(line));
    });
    if (deleted) {
        relist();
    }
}

void openAircraftDatabase(AppContext& ctx, QWidget* parent)
{
    frmAcmenu window(ctx, parent);
    window.exec();
}

} // namespace corvane
