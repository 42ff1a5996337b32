// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/recalculate.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QSplitter;
class QTimer;

namespace corvane {

struct AppContext;
class RouteGrid;
class RouteGridModel;

// The editor's menu items, each a QAction named as its comment says.
enum class EditorCommand {
    FileNew,              // mnuFileNew (btnNew)
    FileOpen,             // mnuFileOpen (btnOpen)
    FileSave,             // mnuFileSave (btnSave)
    FileDelete,           // mnuFileDelete (btnDelete)
    FileExport,           // mnuFileExport
    FilePrint,            // mnuFilePrint (btnPrint, Ctrl+P)
    FileFlightPlan,       // mnuFileFlightPlan
    FileClose,            // mnuFileClose (built in)
    FileExit,             // mnuFileExit
    PrelsAircraft,        // mnuPrelsAircraft
    PrelsDeparture,       // mnuPrelsDeparture
    PrelsArrival,         // mnuPrelsArrival
    PrelsAlternate,       // mnuPrelsAlternate
    PrelsSecondAlternate, // mnuPrelsSecondAlternate
    PrelsSID,             // mnuPrelsSID
    PrelsSTAR,            // mnuPrelsSTAR
    PrelsWinds,           // mnuPrelsWinds
    HelpContents,         // mnuHelpContents (built in)
    HelpRouteEditor,      // mnuHelpRouteEditor (btnHelp, F1; built in)
    HelpAbout,            // mnuHelpAbout
};

// What the route header shows: txtFrom, txtTo, txtAC.
struct RouteHeaderFields {
    QString from;
    QString to;
    QString aircraft;
};

// The route editor: the grid of legs over route_editor, the route header's end points and
// aircraft, the totals and the printing note. Not modal; it stays open beside the main window.
// After every stored row (and whenever another window asks) the whole route is recalculated.
//
// Other windows plug in through this public interface:
//  - Commands (EditorCommand). A toolbar button shares its menu item's action. Items whose
//    windows are not built in yet are disabled until a command is given with setCommand(), which
//    also enables them. "Print &Route" (and btnPrint) and "ICAO Flight Plan..." are enabled only
//    while they have a command and the route can be printed. The main window gives FileExit (close
//    the main window, which asks) and HelpAbout.
//  - recalculate(): RecalculateRoute, then totals, printing state, grid and column widths. Call
//    it after anything that changes the route (a preliminaries dialog, opening a route).
//  - refreshGrid(): re-reads the legs without rebuilding the grid's columns.
//  - refreshHeader(): txtFrom, txtTo, txtAC from the editor row of route_info; header() reads
//    them, clearHeader() empties them with the totals.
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

    // The menu item (and its toolbar button).
    QAction* action(EditorCommand command) const;
    // The menu item of that objectName, as the pilot's keys reach it; nullptr for an unknown
    // name.
    QAction* action(const QString& objectName) const;
    // Runs `command` when the item is chosen, and enables the item. Failures that escape the
    // command are shown to the pilot.
    void setCommand(EditorCommand item, std::function<void()> command);

    void recalculate();
    // What the loading of the recalculated route fails, one sentence per check; shown in red
    // under the grid after every recalculation that leaves the route printable. The flight log
    // gives it, as this window cannot compute the loading itself.
    using LoadingCheck = std::function<QStringList()>;
    void setLoadingCheck(LoadingCheck check);
    void refreshGrid();
    void refreshHeader();
    RouteHeaderFields header() const;
    void clearHeader();
    const RouteWindowState& state() const { return m_state; }
    RouteWindowState& state() { return m_state; }
    bool printable() const { return m_printable; }

    // A pane beside the grid, to its right (the route map, which the flight log's drawing
    // gives); the window takes it over.
    void setSidePane(QWidget* pane);
    // Makes the leg with that Line the grid's current row (a waypoint clicked on the map).
    void selectLeg(int line);

    // FIR 900 and CheckPoint 1450 twips wide (no column narrower than its caption and a typical
    // value need); nothing while the grid has fewer than eleven columns.
    void SetGridColumnWidths();

signals:
    // After every recalculation, once the rows and the results are stored.
    void recalculated();
    // The Line of the grid's current row; nothing on the empty new row.
    void currentLegChanged(std::optional<int> line);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildCentralWidget();
    void connectGrid();
    void buildMenus();
    void buildToolbar();
    QAction* addCommand(QMenu* menu, EditorCommand command, const char* caption);
    void runCommand(EditorCommand command);
    void updateCommandStates();
    void showTotals();
    void showLoadingStatus();
    void onRowStored(std::optional<int> before, int line);
    void deleteSelectedRows();
    void newWaypoint();

    AppContext& m_ctx;
    RouteWindowState m_state;
    bool m_printable = false;
    bool m_placed = false;
    std::optional<int> m_followLine; // the leg the current cell stays on after a store

    RouteGridModel* m_model;
    RouteGrid* m_grid;
    QSplitter* m_splitter; // the grid, and the side pane when there is one
    QLineEdit* m_txtFrom;
    QLineEdit* m_txtTo;
    QLineEdit* m_txtAC;
    QLineEdit* m_txtTotDist;
    QLineEdit* m_txtTotTime;
    QLabel* m_lblPrels;
    QLabel* m_lblLoadingChecks;
    LoadingCheck m_loadingCheck;
    QTimer* m_recalculation; // one recalculation after the grid's stores, once the cell is closed
    std::map<EditorCommand, QAction*> m_actions;
    std::map<EditorCommand, std::function<void()>> m_commands;
};

} // namespace corvane
