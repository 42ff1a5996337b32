// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/preliminaries.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

struct AppContext;

// The alternate or second alternate dialog: an aerodrome ("None" too, for the second), the
// flight level, an extra distance and the wind on the way there. Filled from the editor row when
// built; OK stores them (or explains what it refuses and stays open), Cancel writes nothing. The
// caller recalculates the route after either.
class AlternateDialog : public QDialog {
    Q_OBJECT

public:
    AlternateDialog(AppContext& ctx, Alternate which, QWidget* parent);

private:
    void okClicked();

    AppContext& m_ctx;
    Alternate m_which;
    QComboBox* m_cmbAlt;
    QLineEdit* m_txtFL;
    QLineEdit* m_txtDist;
    QLineEdit* m_txtALTwd;
    QLineEdit* m_txtALTws;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

class frmAlt : public AlternateDialog {
public:
    explicit frmAlt(AppContext& ctx, QWidget* parent = nullptr)
        : AlternateDialog(ctx, Alternate::First, parent)
    {
    }
};

class frmSAlt : public AlternateDialog {
public:
    explicit frmSAlt(AppContext& ctx, QWidget* parent = nullptr)
        : AlternateDialog(ctx, Alternate::Second, parent)
    {
    }
};

} // namespace corvane
