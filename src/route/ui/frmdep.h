// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/preliminaries.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

struct AppContext;

// The departure or arrival dialog: an aerodrome from the list and its QNH. Filled from the
// editor row when built; OK stores both (or explains what it refuses and stays open), Cancel
// writes nothing. The caller recalculates the route after either.
class RouteEndDialog : public QDialog {
    Q_OBJECT

public:
    RouteEndDialog(AppContext& ctx, RouteEnd end, QWidget* parent);

private:
    void okClicked();

    AppContext& m_ctx;
    RouteEnd m_end;
    QComboBox* m_cmbAD;
    QLineEdit* m_txtQNH;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

class frmDep : public RouteEndDialog {
public:
    explicit frmDep(AppContext& ctx, QWidget* parent = nullptr)
        : RouteEndDialog(ctx, RouteEnd::Departure, parent)
    {
    }
};

class frmArr : public RouteEndDialog {
public:
    explicit frmArr(AppContext& ctx, QWidget* parent = nullptr)
        : RouteEndDialog(ctx, RouteEnd::Destination, parent)
    {
    }
};

} // namespace corvane
