// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/procedures.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace corvane {

struct AppContext;

// The SID and STAR list of one aerodrome at a time: pick the aerodrome, then create, edit and
// delete its procedures. Each line keeps its procedure beside it.
class frmSIDSTAR : public QDialog {
    Q_OBJECT

public:
    // The aerodrome list holds the given identifiers, none picked yet.
    frmSIDSTAR(AppContext& ctx, const QStringList& aerodromes, QWidget* parent = nullptr);

    // Lists the picked aerodrome's SIDs, then its STARs: no line selected, Edit and Delete
    // disabled, New enabled.
    void ListProcedures();

private:
    QLabel* buildList();
    void connectSignals();
    const ProcedureListEntry* selectedEntry() const;
    QString aerodrome() const;
    void selectionChanged();
    void newProcedure();
    void editProcedure();
    void deleteProcedure();

    AppContext& m_ctx;
    std::vector<ProcedureListEntry> m_entries;
    QComboBox* m_cmbAD;
    QListWidget* m_lstProcedures;
    QPushButton* m_btnEdit;
    QPushButton* m_btnNew;
    QPushButton* m_btnDelete;
    QPushButton* m_btnCancel;
};

// The main window's "&SID and STAR Database", also run from the SID and STAR choice: shows the
// window modally until its Cancel, or, when no aerodrome exists, says so instead.
void openProcedureDatabase(AppContext& ctx, QWidget* parent);

} // namespace corvane
