#pragma once

#include "route/recalculate.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace corvane {

struct AppContext;
class RouteGridModel;

// The route editor: the grid of legs over route_editor, the route header's end points and
// aircraft, the totals and the printing note. Not modal; it stays open beside the main window.
// After every stored row (and whenever another window asks) the whole route is recalculated.
//
// Other windows plug in through this public interface:
//  - Commands. Every menu item and toolbar button is a QAction named as below; a toolbar button
//    shares its menu item's action. Items whose windows are not built in yet are disabled until a
//    command is given with setCommand(), which also enables them. "Print &Route" (and btnPrint)
//    is enabled only while it has a command and the route can be printed.
//      &File:          mnuFileNew (btnNew), mnuFileOpen (btnOpen), mnuFileSave (btnSave),
//                      mnuFileDelete (btnDelete), mnuFileExport, mnuFilePrint (btnPrint,
//                      Ctrl+P), mnuFileClose (built in), mnuFileExit
//      &Preliminaries: mnuPrelsAircraft, mnuPrelsDeparture, mnuPrelsArrival, mnuPrelsAlternate,
//                      mnuPrelsSecondAlternate, mnuPrelsSID, mnuPrelsSTAR
//      &Help:          mnuHelpContents (built in), mnuHelpRouteEditor (btnHelp, F1; built in),
//                      mnuHelpAbout
//    The main window gives mnuFileExit (close the main window, which asks) and mnuHelpAbout.
//  - recalculate(): RecalculateRoute, then totals, printing state, grid and column widths. Call
//    it after anything that changes the route (a preliminaries dialog, opening a route).
//  - refreshGrid(): re-reads the legs without rebuilding the grid's columns.
//  - refreshHeader(): txtFrom, txtTo, txtAC from the editor row of route_info.
//  - state(): the route results and the SID dialog's length text, as the last recalculation
//    left them; the SID dialog writes its length text into the writable one.
class frmRouteEditor : public QMainWindow {
    Q_OBJECT

public:
    // Help page of the route editor.
    static constexpr int HelpTopic = 19;

    // Builds the window and recalculates the route; the caller shows it.
    explicit frmRouteEditor(AppContext& ctx, QWidget* parent = nullptr);
    ~frmRouteEditor() override;

    // The menu item (and its toolbar button) of that objectName; nullptr for an unknown name.
    QAction* action(const QString& objectName) const;
    // Runs `command` when the item is chosen, and enables the item. Failures that escape the
    // command are shown to the pilot.
    void setCommand(const QString& objectName, std::function<void()> command);

    void recalculate();
    void refreshGrid();
    void refreshHeader();
    const RouteWindowState& state() const { return m_state; }
    RouteWindowState& state() { return m_state; }
    bool printable() const { return m_printable; }

    // FIR 900 and CheckPoint 1450 twips wide (no column narrower than its caption and a typical
    // value need); nothing while the grid has fewer than eleven columns.
    void SetGridColumnWidths();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    QAction* addCommand(QMenu* menu, const char* name, const char* caption);
    void runCommand(const QString& name);
    void updateCommandStates();
    void showTotals();
    void onRowStored(std::optional<int> before, int line);
    void deleteSelectedRows();
    void newWaypoint();
    int twips(int value) const;

    AppContext& m_ctx;
    RouteWindowState m_state;
    bool m_printable = false;
    bool m_placed = false;
    std::optional<int> m_followLine; // the leg the current cell stays on after a store

    RouteGridModel* m_model;
    QTableView* m_grid;
    QLineEdit* m_txtFrom;
    QLineEdit* m_txtTo;
    QLineEdit* m_txtAC;
    QLineEdit* m_txtTotDist;
    QLineEdit* m_txtTotTime;
    QLabel* m_lblPrels;
    QTimer* m_recalculation; // one recalculation after the grid's stores, once the cell is closed
    QHash<QString, QAction*> m_actions;
    QHash<QString, std::function<void()>> m_commands;
};

} // namespace corvane
