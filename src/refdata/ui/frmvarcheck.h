// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/variationcheck.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace corvane {

struct AppContext;

// The waypoints whose stored variation differs from the magnetic model's by 2 degrees or more,
// one line each (identifier, stored, model). Nothing is changed here: Edit opens the waypoint's
// own window, where the pilot decides, and the check is run again when it closes.
class frmVarCheck : public QDialog {
    Q_OBJECT

public:
    frmVarCheck(AppContext& ctx, VariationCheck check, const QDate& date,
                QWidget* parent = nullptr);

    const VariationCheck& check() const { return m_check; }

private:
    void showCheck(VariationCheck check);
    void editWaypoint();

    AppContext& m_ctx;
    QDate m_date;
    VariationCheck m_check;
    QLabel* m_lblSummary;
    QListWidget* m_lstVarCheck;
    QPushButton* m_btnEdit;
    QPushButton* m_btnClose;
};

// The waypoint list's "Check &Variation": every waypoint against the model on `date`. Says so in
// a message when all agree, else shows frmVarCheck.
void runVariationCheck(AppContext& ctx, const QDate& date, QWidget* parent);

} // namespace corvane
