// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;

namespace corvane {

// Asks for the FIR whose waypoints or procedures are exported; blank exports everything. Its
// only way out is "&Continue".
class frmCriteria : public QDialog {
    Q_OBJECT
public:
    explicit frmCriteria(QWidget* parent = nullptr);

    QString criterion() const;
    static QString ask(QWidget* parent);

    void reject() override {}

private:
    QLineEdit* m_txtCriteria;
};

} // namespace corvane
