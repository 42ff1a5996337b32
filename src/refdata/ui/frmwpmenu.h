// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/waypointsave.h"

#include <QDate>
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace corvane {

struct AppContext;
class WaypointListModel;

// The waypoint list: filter by type, narrow by a find text, create, edit and delete waypoints. Each
// line keeps its row's key beside it, so what the pilot picked is what is edited or deleted.
class frmWPmenu : public QDialog {
    Q_OBJECT

public:
    // Lists every waypoint, as opened from the main window.
    explicit frmWPmenu(AppContext& ctx, QWidget* parent = nullptr);
    ~frmWPmenu() override;

    WaypointFilter filter() const;
    // Re-lists with the current filter: no line selected, Edit and Delete disabled.
    void refresh();

    // The list window that is open, if any, so the new-waypoint command can refresh it.
    static frmWPmenu* loaded();
    // How many times a list read the table's order; an unchanged table is not read again (tests).
    static int orderReads();

    // The date "Check Variation" compares with the model on: today unless set (tests).
    void setCheckDate(const QDate& date) { m_checkDate = date; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpList();
    QLabel* buildHeader();
    QGroupBox* buildFilters();
    void setUpCountAndButtons();
    QLabel* setUpFind();
    void buildLayout(QLabel* header, QGroupBox* frame, QLabel* findLabel);
    void connectSignals();
    void fill(bool leadingBlank);
    void showCount(bool leadingBlank);
    void selectionChanged();
    const WaypointKey* selectedKey() const;
    void newWaypoint();
    void editWaypoint();
    void deleteWaypoint();
    void checkVariation();

    AppContext& m_ctx;
    QDate m_checkDate;
    WaypointListModel* m_model;
    QListView* m_lstWaypoints;
    QLabel* m_lblCount;
    QLineEdit* m_txtFind;
    QButtonGroup* m_filters;
    QPushButton* m_btnNew;
    QPushButton* m_btnEdit;
    QPushButton* m_btnDelete;
    QPushButton* m_btnCheckVar;
    QPushButton* m_btnCancel;
};

// The main window's "&Waypoint Database": shows the list window modally until its Cancel.
void openWaypointDatabase(AppContext& ctx, QWidget* parent);

} // namespace corvane
