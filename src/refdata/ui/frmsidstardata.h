// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/procedures.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

struct AppContext;

// The procedure edit window, for a new procedure (type changeable, OK disabled until a name and a
// length are typed) or for a stored one (OK reads "&Modify"; type and name locked, since they are
// the row's key). OK and Modify store the procedure, replacing one of the same type, aerodrome
// and name; a refused save keeps the window open with what was typed.
class frmSIDSTARdata : public QDialog {
    Q_OBJECT

public:
    explicit frmSIDSTARdata(AppContext& ctx, QWidget* parent = nullptr);

    void setNewProcedure(const QString& aerodrome);
    void setStoredProcedure(const ProcedureKey& key, const QString& length);

private:
    void updateOk();
    void okClicked();

    AppContext& m_ctx;
    QLineEdit* m_txtAD;
    QComboBox* m_cmbType;
    QLineEdit* m_txtName;
    QLineEdit* m_txtLength;
    QPushButton* m_btnOK;
    QPushButton* m_btnClose;
};

} // namespace corvane
