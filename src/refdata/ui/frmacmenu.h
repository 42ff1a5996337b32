// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace corvane {

struct AppContext;

// The aircraft list: New, Edit, Copy and Delete. Opened from the main window it lists the aircraft
// by registration; after New, Copy and Delete it lists them in the table's stored order.
class frmAcmenu : public QDialog {
    Q_OBJECT

public:
    explicit frmAcmenu(AppContext& ctx, QWidget* parent = nullptr);

    // Re-lists in the table's order: no line selected, Edit, Delete and Copy disabled.
    void relist();
    QStringList lines() const;

private:
    void fill(bool sorted);
    void selectionChanged();
    QString selectedLine() const;
    void newAircraft();
    void editAircraft();
    void copySelected();
    void deleteSelected();

    AppContext& m_ctx;
    QListWidget* m_lstAircraft;
    QPushButton* m_btnEdit;
    QPushButton* m_btnNew;
    QPushButton* m_btnDelete;
    QPushButton* m_btnCopy;
    QPushButton* m_btnClose;
};

// The main window's "&Aircraft Database": shows the list window modally until its Close.
void openAircraftDatabase(AppContext& ctx, QWidget* parent);

} // namespace corvane
