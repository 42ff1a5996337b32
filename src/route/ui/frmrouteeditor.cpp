// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/frmrouteeditor.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "refdata/ui/newwaypoint.h"
#include "route/routelegs.h"
#include "route/ui/routegrid.h"
#include "route/ui/routegridmodel.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// The toolbar pictures live in this static library; a static library's resources are
// registered by hand.
static void registerToolbarPictures()
{
    // Runs the route editor's window: the header boxes, the grid of legs, the totals, the menus
    // and the toolbar. Menu items and toolbar buttons share one action per command, and a command
    // does something only once setCommand has given it a handler. A stored grid row starts a timer
    // that leads to recalculate(), the centre of the window: it works out the route, then updates
    // the totals, the notes, the command states and the grid, and at last emits recalculated().
    // The result is kept in m_state and handed to the next recalculation.
    Q_INIT_RESOURCE(toolbar);
}

namespace corvane {

namespace {

// The objectName of each command's menu item.
const std::pair<EditorCommand, const char*> kCommandNames[] = {
    {EditorCommand::FileNew, "mnuFileNew"},
    {EditorCommand::FileOpen, "mnuFileOpen"},
    {EditorCommand::FileSave, "mnuFileSave"},
    {EditorCommand::FileDelete, "mnuFileDelete"},
    {EditorCommand::FileExport, "mnuFileExport"},
    {EditorCommand::FilePrint, "mnuFilePrint"},
    {EditorCommand::FileFlightPlan, "mnuFileFlightPlan"},
    {EditorCommand::FileClose, "mnuFileClose"},
    {EditorCommand::FileExit, "mnuFileExit"},
    {EditorCommand::PrelsAircraft, "mnuPrelsAircraft"},
    {EditorCommand::PrelsDeparture, "mnuPrelsDeparture"},
    {EditorCommand::PrelsArrival, "mnuPrelsArrival"},
    {EditorCommand::PrelsAlternate, "mnuPrelsAlternate"},
    {EditorCommand::PrelsSecondAlternate, "mnuPrelsSecondAlternate"},
    {EditorCommand::PrelsSID, "mnuPrelsSID"},
    {EditorCommand::PrelsSTAR, "mnuPrelsSTAR"},
    {EditorCommand::PrelsWinds, "mnuPrelsWinds"},
    {EditorCommand::HelpContents, "mnuHelpContents"},
    {EditorCommand::HelpRouteEditor, "mnuHelpRouteEditor"},
    {EditorCommand::HelpAbout, "mnuHelpAbout"},
};

// The names double as keys for action(const QString&), so a command absent from the table gets an
// empty objectName and cannot be found by name.
const char* commandName(EditorCommand command)
{
    for (const auto& [c, name] : kCommandNames) {
        if (c == command) {
            return name;
        }
    }
    return "";
}

// Makes a read-only box wide enough for `chars` capital Ws: 5 gives the width of "WWWWW" plus a
// fixed margin, so five letters of ordinary width fit with room to spare.
QLineEdit* shownBox(const char* name, int chars, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEnabled(false);
    // Disabled, as nothing is typed there, but the figures must stay as legible as the grid's.
    QPalette legible = box->palette();
    legible.setColor(QPalette::Disabled, QPalette::Text,
                     legible.color(QPalette::Active, QPalette::Text));
    box->setPalette(legible);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('W'))) +
                         12);
    return box;
}

QLabel* caption(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

} // namespace

// The grid is given the model, and members are initialised in the order the class declares them,
// so m_model must stay declared before m_grid. In the body the menus come before the toolbar,
// which looks up their actions, and the central widget and the commands are ready before the first
// recalculation updates them.
frmRouteEditor::frmRouteEditor(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_ctx(ctx), m_model(new RouteGridModel(ctx.db, this)),
      m_grid(new RouteGrid(m_model,
                           {.onDelete = [this] { deleteSelectedRows(); },
                            .onInsert = [this] { newWaypoint(); },
                            .onFocus = [this] { SetGridColumnWidths(); }},
                           this)),
      m_txtFrom(shownBox("txtFrom", 5, this)), m_txtTo(shownBox("txtTo", 5, this)),
      m_txtAC(shownBox("txtAC", 6, this)), m_txtTotDist(shownBox("txtTotDist", 5, this)),
      m_txtTotTime(shownBox("txtTotTime", 5, this)), m_lblPrels(new QLabel(this)),
      m_lblLoadingChecks(new QLabel(this)), m_recalculation(new QTimer(this))
{
    setObjectName(QStringLiteral("frmRouteEditor"));
    setWindowTitle(QStringLiteral("Corvane Route Editor"));

    buildCentralWidget();
    buildMenus();
    buildToolbar();

    connectGrid();

    HelpWindow::setPageFor(this, HelpTopic);

    refreshHeader();
    // Called directly rather than through the timer, so the window already shows its figures when
    // the constructor returns. Code outside cannot have connected to recalculated() yet and misses
    // this first signal.
    recalculate();

    // The grid asks for all its columns but never demands more than 1000 pixels: columns needing
    // 1300 give a minimum of 1000, columns needing 800 give 800.
    m_grid->setMinimumWidth(std::min(m_grid->widthForAllColumns(), 1000));
    resize(sizeHint().width(), std::max(sizeHint().height(), 460));
}

// The route's header, the grid of legs, the notes and the totals.
void frmRouteEditor::buildCentralWidget()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* header = new QHBoxLayout;
    header->addWidget(caption("From", central));
    header->addWidget(m_txtFrom);
    header->addSpacing(12);
    header->addWidget(caption("To", central));
    header->addWidget(m_txtTo);
    header->addSpacing(12);
    header->addWidget(caption("Aircraft", central));
    header->addWidget(m_txtAC);
    header->addStretch();
    layout->addLayout(header);

    auto* legs = new QGroupBox(QStringLiteral("Insert Route Waypoints"), central);
    legs->setObjectName(QStringLiteral("fraGrid"));
    auto* legsLayout = new QVBoxLayout(legs);
    legsLayout->addWidget(m_grid);
    // The legs take the splitter's first place; setSidePane relies on this when it sets the
    // stretch factors by index.
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("splGrid"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(legs);
    layout->addWidget(m_splitter, 1);

    m_lblPrels->setObjectName(QStringLiteral("lblPrels"));
    m_lblPrels->setText(unprintableNote({}));
    QFont noteFont = m_lblPrels->font();
    noteFont.setBold(true);
    m_lblPrels->setFont(noteFont);
    m_lblPrels->setWordWrap(true);
    // Keeps its room when hidden, so the totals do not move as printing comes and goes.
    QSizePolicy notePolicy = m_lblPrels->sizePolicy();
    notePolicy.setRetainSizeWhenHidden(true);
    m_lblPrels->setSizePolicy(notePolicy);

    // The loading's failed checks, red where the pilot looks after every change.
    m_lblLoadingChecks->setObjectName(QStringLiteral("lblLoadingChecks"));
    m_lblLoadingChecks->setFont(noteFont);
    m_lblLoadingChecks->setWordWrap(true);
    m_lblLoadingChecks->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    // Unlike the note on printing, this label gives its room back when hidden, so the rows below
    // it move when checks start or stop failing.
    m_lblLoadingChecks->setVisible(false);
    layout->addWidget(m_lblLoadingChecks);

    auto* footer = new QHBoxLayout;
    footer->addWidget(m_lblPrels, 1);
    footer->addSpacing(12);
    footer->addWidget(caption("Total Distance", central));
    footer->addWidget(m_txtTotDist);
    footer->addSpacing(12);
    footer->addWidget(caption("Total Time", central));
    footer->addWidget(m_txtTotTime);
    layout->addLayout(footer);
    setCentralWidget(central);
}

void frmRouteEditor::connectGrid()
{
    // Both arrive after the grid has closed its cell editor: a message box or a rebuilt grid
    // while the editor is still open would take its focus and store the cell a second time.
    connect(m_model, &RouteGridModel::rowStored, this, &frmRouteEditor::onRowStored);
    m_recalculation->setSingleShot(true);
    // An interval of 0 fires on the next pass through the event loop. Being single-shot and
    // restarted by each stored row, the timer turns several stores in one pass into one
    // recalculation.
    m_recalculation->setInterval(0);
    connect(m_recalculation, &QTimer::timeout, this, &frmRouteEditor::recalculate);
    connect(
        m_model, &RouteGridModel::refused, this,
        [this](const QString& message) {
            m_ctx.prompter.message(message, MessageIcon::Exclamation);
        },
        Qt::QueuedConnection);

    // Tied to the selection model the grid has now; setting another model on the grid would
    // replace it and silence this signal.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A row without a leg has no line, so listeners are told of no leg rather than of
                // a wrong one.
                emit currentLegChanged(m_model->lineOf(current.row()));
            });
}

frmRouteEditor::~frmRouteEditor() = default;

void frmRouteEditor::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Placed on the first showing only, so a window the pilot has moved stays there when hidden
    // and shown again.
    if (m_placed) {
        return;
    }
    m_placed = true;
    // Beside the window that opened it, on the side with more room, and whole on the screen.
    const QScreen* s = screen();
    if (!s || !parentWidget()) {
        return;
    }
    const QRect area = s->availableGeometry();
    const QRect owner = parentWidget()->window()->frameGeometry();
    const QSize frame = frameGeometry().size();
    // QRect's right() is the last pixel inside, hence the + 1 in the lines below. On a screen from
    // 0 to 1919 with the owner from 100 to 1099, there are 820 pixels on the right and 100 on the
    // left, so x starts at 1100. A frame 900 wide is then pulled back to 1920 - 900 = 1020 and
    // overlaps the owner by 80 pixels.
    const int right = area.right() - owner.right();
    const int left = owner.left() - area.left();
    int x = right >= left ? owner.right() + 1 : owner.left() - frame.width();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A frame wider than the screen thus starts at its left edge; the same goes for the
    // height below.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(owner.top(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - frame.height()));
    move(x, y);
}

// Adds a menu item that starts disabled and is enabled when setCommand supplies its handler. The
// action calls runCommand, which looks the handler up at each click, so handlers can be set or
// replaced later without connecting again.
QAction* frmRouteEditor::addCommand(QMenu* menu, EditorCommand command, const char* text)
{
    auto* a = menu->addAction(QString::fromLatin1(text));
    a->setObjectName(QString::fromLatin1(commandName(command)));
    a->setEnabled(false);
    m_actions[command] = a;
    connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    return a;
}

void frmRouteEditor::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    addCommand(file, EditorCommand::FileNew, "&New Route")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    addCommand(file, EditorCommand::FileOpen, "&Open Route....")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(file, EditorCommand::FileSave, "&Save Route")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addCommand(file, EditorCommand::FileDelete, "&Delete route....");
    addCommand(file, EditorCommand::FileExport, "E&xport for GPS...");
    file->addSeparator();
    addCommand(file, EditorCommand::FilePrint, "Print &Route")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    addCommand(file, EditorCommand::FileFlightPlan, "ICAO &Flight Plan...");
    file->addSeparator();
    addCommand(file, EditorCommand::FileClose, "&Close")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    addCommand(file, EditorCommand::FileExit, "&Exit")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* prels = menuBar()->addMenu(QStringLiteral("&Preliminaries"));
    prels->setObjectName(QStringLiteral("mnuPrels"));
    addCommand(prels, EditorCommand::PrelsAircraft, "Air&craft selection and loading...");
    prels->addSeparator();
    addCommand(prels, EditorCommand::PrelsDeparture, "&Departure From...");
    addCommand(prels, EditorCommand::PrelsArrival, "&Arrival At...");
    addCommand(prels, EditorCommand::PrelsAlternate, "A&lternate...");
    addCommand(prels, EditorCommand::PrelsSecondAlternate, "Seco&nd Alternate...");
    prels->addSeparator();
    addCommand(prels, EditorCommand::PrelsSID, "&SID...");
    addCommand(prels, EditorCommand::PrelsSTAR, "S&TAR...");
    prels->addSeparator();
    addCommand(prels, EditorCommand::PrelsWinds, "&Winds from Forecast File...");

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addCommand(help, EditorCommand::HelpContents, "&Help Contents...");
    addCommand(help, EditorCommand::HelpRouteEditor, "Help on &Route Editor");
    help->addSeparator();
    addCommand(help, EditorCommand::HelpAbout, "&About Corvane");

    // These need nothing but this window and the help, so they are set here, after all the items
    // exist. The other commands stay disabled until setCommand is called for them.
    setCommand(EditorCommand::FileClose, [this] { close(); });
    setCommand(EditorCommand::HelpContents, [] { HelpWindow::showContents(); });
    setCommand(EditorCommand::HelpRouteEditor, [] { HelpWindow::showTopic(HelpTopic); });
}

void frmRouteEditor::buildToolbar()
{
    // Must precede the icons below: their ":/toolbar/" paths are found only once the resources are
    // registered.
    registerToolbarPictures();
    QToolBar* bar = addToolBar(QStringLiteral("Route"));
    bar->setObjectName(QStringLiteral("tbrRoute"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    struct Button {
        const char* name;
        EditorCommand command;
        const char* picture; // drawn the same whatever icon theme the desktop has, or none
        const char* tip;
    };
    const Button buttons[] = {
        {"btnNew", EditorCommand::FileNew, "new", "Start Planning a New Route"},
        {"btnOpen", EditorCommand::FileOpen, "open", "Open existing Route in Editor"},
        {"btnSave", EditorCommand::FileSave, "save", "Save Current Route"},
        {"btnPrint", EditorCommand::FilePrint, "print", "Print Flight Plan From Current Route"},
        {"btnDelete", EditorCommand::FileDelete, "delete", "Delete an existing route"},
        {"btnHelp", EditorCommand::HelpRouteEditor, "help", "Display Help on Route editor"},
    };
    for (const Button& b : buttons) {
        // The menu's own action is reused, so a button is enabled, disabled and triggered together
        // with its menu item. A command without a menu item would make at() throw.
        QAction* a = m_actions.at(b.command);
        a->setIcon(QIcon(QStringLiteral(":/toolbar/%1.svg").arg(QLatin1String(b.picture))));
        a->setToolTip(QString::fromLatin1(b.tip));
        if (b.command == EditorCommand::HelpRouteEditor) {
            bar->addSeparator();
        }
        bar->addAction(a);
        // The bar creates the button while adding the action, so the button can be named only
        // afterwards.
        bar->widgetForAction(a)->setObjectName(QString::fromLatin1(b.name));
    }
}

// Throws std::out_of_range for a command that has no menu item, whereas the lookup by name returns
// null.
QAction* frmRouteEditor::action(EditorCommand command) const
{
    return m_actions.at(command);
}

QAction* frmRouteEditor::action(const QString& objectName) const
{
    for (const auto& [command, a] : m_actions) {
        if (a->objectName() == objectName) {
            return a;
        }
    }
    return nullptr;
}

// Replaces any handler set before. The entry's presence alone enables the item, so `command` must
// be callable.
void frmRouteEditor::setCommand(EditorCommand item, std::function<void()> command)
{
    m_commands[item] = std::move(command);
    updateCommandStates();
}

void frmRouteEditor::runCommand(EditorCommand item)
{
    const auto found = m_commands.find(item);
    if (found == m_commands.end()) {
        return;
    }
    const std::function<void()> command = found->second; // the command may replace itself
    guarded(m_ctx.prompter, command);
}

// An item is enabled when it has a handler; printing and the flight plan also need a printable
// route. Both setCommand and recalculate() call this, as they change one or the other condition.
void frmRouteEditor::updateCommandStates()
{
    for (const auto& [command, a] : m_actions) {
        bool enabled = m_commands.contains(command);
        if (command == EditorCommand::FilePrint || command == EditorCommand::FileFlightPlan) {
            enabled = enabled && m_printable;
        }
        a->setEnabled(enabled);
    }
}

void frmRouteEditor::recalculate()
{
    // A recalculation still waiting from a stored row is covered by this one and need not run
    // again.
    m_recalculation->stop();
    try {
        // The previous state goes in and the new one comes out, so m_state has to be replaced here
        // for the next call to build on.
        const Recalculation r = RecalculateRoute(m_ctx.db, m_ctx.preferences, m_state);
        m_state = r.state;
        m_printable = r.printable;
        m_lblPrels->setText(unprintableNote(r.cause));
    } catch (const std::exception&) {
        // The recalculation turns its failures into states; should one escape all the same,
        // the route cannot be printed as it stands.
        m_printable = false;
        m_lblPrels->setText(unprintableNote({}));
    }
    showTotals();
    m_lblPrels->setVisible(!m_printable);
    // Depends on the m_printable just set, as do the command states; neither may move above the
    // recalculation.
    showLoadingStatus();
    updateCommandStates();
    refreshGrid();
    SetGridColumnWidths();
    // Comes last, so that listeners find the new totals, command states and grid already in place.
    emit recalculated();
}

// Puts `pane` to the right of the grid and widens the window by the width it asks for, so the grid
// is not squeezed. With stretch factors 0 and 1, width gained later goes to the pane. The indexes
// assume one call per window.
void frmRouteEditor::setSidePane(QWidget* pane)
{
    m_splitter->addWidget(pane);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    resize(width() + pane->sizeHint().width(), height());
}

// Moves to the leg with this line and keeps the current column, or takes a fixed one when no cell
// is current. A line that gives no row among the legs is ignored. Selecting the row that is
// already current emits no currentLegChanged, so two views that follow each other come to rest.
void frmRouteEditor::selectLeg(int line)
{
    const int row = m_model->rowOfLine(line);
    if (row >= 0 && row < m_model->legCount()) {
        m_grid->setCurrentIndex(m_model->index(row, m_grid->currentIndex().isValid()
                                                        ? m_grid->currentIndex().column()
                                                        : RouteLegs::LineColumn + 3));
        m_grid->setFocus();
    }
}

// Runs the check at once and leaves it to be run again by each recalculation.
void frmRouteEditor::setLoadingCheck(LoadingCheck check)
{
    m_loadingCheck = std::move(check);
    showLoadingStatus();
}

void frmRouteEditor::showLoadingStatus()
{
    QStringList failed;
    // The check is asked only about a printable route; otherwise, or when none is set, the label
    // is emptied and hidden.
    if (m_printable && m_loadingCheck) {
        try {
            failed = m_loadingCheck();
        } catch (const std::exception&) {
            // Printing reports what keeps the log from being built; nothing to say here.
        }
    }
    m_lblLoadingChecks->setText(failed.join(QLatin1Char('\n')));
    m_lblLoadingChecks->setVisible(!failed.isEmpty());
}

void frmRouteEditor::showTotals()
{
    m_txtTotDist->setText(m_state.results.txtTotDist);
    m_txtTotTime->setText(m_state.results.txtTotTime);
}

void frmRouteEditor::refreshGrid()
{
    const std::optional<int> follow = m_followLine;
    // Taken and cleared before the reread, so a stored row moves the current cell once and later
    // refreshes leave it alone.
    m_followLine.reset();
    m_grid->reread([this] { guarded(m_ctx.prompter, [this] { m_model->reread(); }); }, follow);
}

// Not part of recalculate(): whoever changes the departure, destination or aircraft has to call
// this too.
void frmRouteEditor::refreshHeader()
{
    // When the editor row cannot be read the boxes keep what they show.
    if (const std::optional<EditorHeader> h = readEditorHeader(m_ctx.db)) {
        m_txtFrom->setText(h->departure);
        m_txtTo->setText(h->destination);
        m_txtAC->setText(h->aircraft);
    }
}

// Returns what the boxes show, not what the database holds, so after clearHeader() the fields are
// empty.
RouteHeaderFields frmRouteEditor::header() const
{
    return {.from = m_txtFrom->text(), .to = m_txtTo->text(), .aircraft = m_txtAC->text()};
}

// Empties the boxes only. The totals in m_state remain, and the next recalculate() shows that
// state's totals again.
void frmRouteEditor::clearHeader()
{
    for (QLineEdit* box : {m_txtFrom, m_txtTo, m_txtAC, m_txtTotDist, m_txtTotTime}) {
        box->clear();
    }
}

void frmRouteEditor::SetGridColumnWidths()
{
    m_grid->setColumnWidths();
}

void frmRouteEditor::onRowStored(std::optional<int> before, int line)
{
    // The cell the pilot was in stays on its leg, even when the leg moved or was just added.
    if (m_model->lineOf(m_grid->currentIndex().row()) == before) {
        m_followLine = line;
    }
    m_recalculation->start();
}

void frmRouteEditor::deleteSelectedRows()
{
    QList<int> lines;
    // Only rows selected across all columns count, and the blank row has no line to delete. The
    // lines are gathered before anything is removed.
    for (const QModelIndex& row : m_grid->selectionModel()->selectedRows()) {
        if (const std::optional<int> line = m_model->lineOf(row.row())) {
            lines << *line;
        }
    }
    if (lines.isEmpty()) {
        return;
    }
    // As the pilot asked, at once and without a question, and recalculated like any other
    // change: totals standing from the deleted legs would be printed and flown.
    guarded(m_ctx.prompter, [&] { RouteLegs::remove(m_ctx.db, lines); });
    // Guarded apart from the deletion, so the grid is bound anew even when the removal failed.
    guarded(m_ctx.prompter, [this] { m_model->rebind(); });
    recalculate();
}

// Runs for the Insert key in the grid. The route is recalculated whatever came of the command,
// which rereads the grid as well.
void frmRouteEditor::newWaypoint()
{
    runNewWaypointCommand(m_ctx, this);
    recalculate();
}

} // namespace corvane
