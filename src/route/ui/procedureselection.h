// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/procedurechoice.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

struct AppContext;
class frmRouteEditor;

// The choice of a route's SID or STAR: the generic procedure, whose length and add flag the
// pilot sets, or one of the aerodrome's published procedures, whose length comes from the
// database and is never added to the direct distance. frmSID and frmSTAR are its two faces.
class ProcedureSelection : public QDialog {
    Q_OBJECT

public:
    // Fills the dialog from the editor row and the procedure table, as each opening does: the
    // stored choice selected, its stored length and add flag shown. A stored procedure that is
    // no longer in the database is replaced by the generic one, with a message. Throws what the
    // database throws.
    void load();

    ProcedureType type() const { return m_type; }

protected:
    ProcedureSelection(AppContext& ctx, ProcedureType type, Qt::WindowFlags flags, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void select(int index);
    void setFieldsEnabled(bool enabled);
    void okClicked();
    void openProcedureDatabase();

    AppContext& m_ctx;
    ProcedureType m_type;
    QComboBox* m_cmbName;
    QLineEdit* m_txtLength;
    QLabel* m_lblAdd;
    QCheckBox* m_chkAdd;
    QLabel* m_lblAD;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    bool m_centred = false;
};

// "Enter SID data": no close box.
class frmSID : public ProcedureSelection {
    Q_OBJECT
public:
    explicit frmSID(AppContext& ctx, QWidget* parent = nullptr);
};

// "Enter STAR data": its close box is Cancel.
class frmSTAR : public ProcedureSelection {
    Q_OBJECT
public:
    explicit frmSTAR(AppContext& ctx, QWidget* parent = nullptr);
};

// The route editor's "&SID..." and "S&TAR...": loads the dialog and shows it modally. Returns
// whether OK stored a choice (the grid then shows the new first leg); the caller recalculates the
// route after OK and Cancel alike. A failure to load is reported here and returns false.
bool chooseProcedure(AppContext& ctx, ProcedureType type, QWidget* parent);

// Gives the route editor its "&SID..." and "S&TAR..." commands: after OK the grid shows the
// first leg as stored and the editor keeps the SID length text; after OK and Cancel alike the
// route is recalculated.
void installProcedureCommands(frmRouteEditor& editor, AppContext& ctx);

} // namespace corvane
