#include "route/ui/frmrouteeditor.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/uppercase.h"
#include "refdata/ui/newwaypoint.h"
#include "route/routelegs.h"
#include "route/ui/routegridmodel.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kDefaultColumnTwips = 650;
constexpr int kFirColumn = 2;
constexpr int kCheckPointColumn = 3;
constexpr int kFirTwips = 900;
constexpr int kCheckPointTwips = 1450;

// A value of the width each column should show whole, in the grid's font.
const char* const kTypicalValues[RouteLegs::ColumnCount] = {
    "9999", "UM999", "WWWW", "WWWWW", "360", "999", "360", "360", "9999", "999", "999",
};

// Typed cells: one line of text, turned into upper case as it is typed and no longer than the
// column holds; the model stores (or refuses) it when the editor closes.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(const RouteGridModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (const int size = m_model->textSize(index.column()); size > 0) {
            edit->setMaxLength(size);
        }
        typeInUpperCase(edit);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

private:
    const RouteGridModel* m_model;
};

// The grid: typing starts editing the current cell (never a search through the rows), Delete
// removes the selected rows, Insert (also from an open cell editor, which passes the key on)
// enters a new waypoint, and gaining the focus sets the column widths.
class RouteGrid : public QTableView {
public:
    struct Handlers {
        std::function<void()> onDelete;
        std::function<void()> onInsert;
        std::function<void()> onFocus;
    };

    RouteGrid(Handlers handlers, QWidget* parent) : QTableView(parent), m_on(std::move(handlers)) {}

    void keyboardSearch(const QString&) override {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            event->accept();
            m_on.onInsert();
            return;
        }
        if (event->key() == Qt::Key_Delete && state() != EditingState &&
            selectionModel()->hasSelection()) {
            event->accept();
            m_on.onDelete();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QTableView::focusInEvent(event);
        m_on.onFocus();
    }

private:
    Handlers m_on;
};

enum class Picture { New, Open, Save, Print, Delete, Help };

// Small drawn pictures for the toolbar, so the buttons look the same whatever icon theme the
// desktop has (or none).
QIcon toolPicture(Picture kind)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(0x30, 0x30, 0x30), 1.2);
    p.setPen(outline);
    switch (kind) {
    case Picture::New: {
        QPainterPath page;
        page.moveTo(5, 2.5);
        page.lineTo(14, 2.5);
        page.lineTo(19, 7.5);
        page.lineTo(19, 21.5);
        page.lineTo(5, 21.5);
        page.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.drawLine(QPointF(14, 2.5), QPointF(14, 7.5));
        p.drawLine(QPointF(14, 7.5), QPointF(19, 7.5));
        break;
    }
    case Picture::Open:
        p.setBrush(QColor(0xe8, 0xc0, 0x5a));
        p.drawRect(QRectF(2.5, 6.5, 19, 14));
        p.drawRect(QRectF(2.5, 4.5, 8, 3));
        break;
    case Picture::Save:
        p.setBrush(QColor(0x3a, 0x6e, 0xb5));
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 3.5, 9, 6));
        p.drawRect(QRectF(6.5, 13.5, 11, 7));
        break;
    case Picture::Print:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 2.5, 11, 8));
        p.setBrush(QColor(0x80, 0x80, 0x80));
        p.drawRect(QRectF(2.5, 9.5, 19, 8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 14.5, 11, 7));
        break;
    case Picture::Delete:
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Picture::Help: {
        p.setBrush(QColor(0x3a, 0x6e, 0xb5));
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2.5, 2.5, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    return QIcon(pm);
}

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

frmRouteEditor::frmRouteEditor(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_ctx(ctx), m_model(new RouteGridModel(ctx.db, this)),
      m_grid(new RouteGrid({.onDelete = [this] { deleteSelectedRows(); },
                            .onInsert = [this] { newWaypoint(); },
                            .onFocus = [this] { SetGridColumnWidths(); }},
                           this)),
      m_txtFrom(shownBox("txtFrom", 5, this)), m_txtTo(shownBox("txtTo", 5, this)),
      m_txtAC(shownBox("txtAC", 6, this)), m_txtTotDist(shownBox("txtTotDist", 5, this)),
      m_txtTotTime(shownBox("txtTotTime", 5, this)), m_lblPrels(new QLabel(this)),
      m_recalculation(new QTimer(this))
{
    setObjectName(QStringLiteral("frmRouteEditor"));
    setWindowTitle(QStringLiteral("Corvane Route Editor"));

    m_grid->setObjectName(QStringLiteral("dbGridREditor"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CellDelegate(m_model, m_grid));
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setWordWrap(false);
    QFont bold = m_grid->font();
    bold.setBold(true);
    m_grid->setFont(bold);
    m_grid->horizontalHeader()->setDefaultSectionSize(twips(kDefaultColumnTwips));
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->verticalHeader()->setMinimumWidth(
        m_grid->fontMetrics().horizontalAdvance(QStringLiteral("**")) + 8);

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
    layout->addWidget(legs, 1);

    m_lblPrels->setObjectName(QStringLiteral("lblPrels"));
    m_lblPrels->setText(QStringLiteral("NOTE ! All required preliminary information has not been "
                                       "entered yet. Unable to print at this time"));
    QFont noteFont = m_lblPrels->font();
    noteFont.setBold(true);
    m_lblPrels->setFont(noteFont);
    m_lblPrels->setWordWrap(true);
    // Keeps its room when hidden, so the totals do not move as printing comes and goes.
    QSizePolicy notePolicy = m_lblPrels->sizePolicy();
    notePolicy.setRetainSizeWhenHidden(true);
    m_lblPrels->setSizePolicy(notePolicy);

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

    buildMenus();
    buildToolbar();

    // Both arrive after the grid has closed its cell editor: a message box or a rebuilt grid
    // while the editor is still open would take its focus and store the cell a second time.
    connect(m_model, &RouteGridModel::rowStored, this, &frmRouteEditor::onRowStored);
    m_recalculation->setSingleShot(true);
    m_recalculation->setInterval(0);
    connect(m_recalculation, &QTimer::timeout, this, &frmRouteEditor::recalculate);
    connect(
        m_model, &RouteGridModel::refused, this,
        [this](const QString& message) {
            m_ctx.prompter.message(message, MessageIcon::Exclamation);
        },
        Qt::QueuedConnection);

    HelpWindow::setPageFor(this, HelpTopic);

    refreshHeader();
    recalculate();

    // Wide enough for every column, the row markers and the scroll bar.
    int gridWidth = m_grid->verticalHeader()->sizeHint().width() + 2 * m_grid->frameWidth() +
                    m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        gridWidth += m_grid->horizontalHeader()->sectionSize(c);
    }
    m_grid->setMinimumWidth(std::min(gridWidth, 1000));
    resize(sizeHint().width(), std::max(sizeHint().height(), 460));
}

frmRouteEditor::~frmRouteEditor() = default;

void frmRouteEditor::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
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
    const int right = area.right() - owner.right();
    const int left = owner.left() - area.left();
    int x = right >= left ? owner.right() + 1 : owner.left() - frame.width();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(owner.top(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - frame.height()));
    move(x, y);
}

int frmRouteEditor::twips(int value) const
{
    // 15 twips to a pixel on a screen of 96 dots per inch.
    return qRound(value * m_grid->logicalDpiX() / (15.0 * 96.0));
}

QAction* frmRouteEditor::addCommand(QMenu* menu, const char* name, const char* text)
{
    auto* a = menu->addAction(QString::fromLatin1(text));
    const QString objectName = QString::fromLatin1(name);
    a->setObjectName(objectName);
    a->setEnabled(false);
    m_actions.insert(objectName, a);
    connect(a, &QAction::triggered, this, [this, objectName] { runCommand(objectName); });
    return a;
}

void frmRouteEditor::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    addCommand(file, "mnuFileNew", "&New Route");
    addCommand(file, "mnuFileOpen", "&Open Route....");
    addCommand(file, "mnuFileSave", "&Save Route");
    addCommand(file, "mnuFileDelete", "&Delete route....");
    addCommand(file, "mnuFileExport", "E&xport for GPS...");
    file->addSeparator();
    addCommand(file, "mnuFilePrint", "Print &Route")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    addCommand(file, "mnuFileClose", "&Close");
    addCommand(file, "mnuFileExit", "&Exit");

    QMenu* prels = menuBar()->addMenu(QStringLiteral("&Preliminaries"));
    prels->setObjectName(QStringLiteral("mnuPrels"));
    addCommand(prels, "mnuPrelsAircraft", "Air&craft selection and loading...");
    prels->addSeparator();
    addCommand(prels, "mnuPrelsDeparture", "&Departure From...");
    addCommand(prels, "mnuPrelsArrival", "&Arrival At...");
    addCommand(prels, "mnuPrelsAlternate", "A&lternate...");
    addCommand(prels, "mnuPrelsSecondAlternate", "Second Al&ternate...");
    prels->addSeparator();
    addCommand(prels, "mnuPrelsSID", "&SID...");
    addCommand(prels, "mnuPrelsSTAR", "S&TAR...");

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addCommand(help, "mnuHelpContents", "&Help Contents...");
    addCommand(help, "mnuHelpRouteEditor", "Help on &Route Editor");
    help->addSeparator();
    addCommand(help, "mnuHelpAbout", "&About Corvane");

    setCommand(QStringLiteral("mnuFileClose"), [this] { close(); });
    setCommand(QStringLiteral("mnuHelpContents"), [] { HelpWindow::showContents(); });
    setCommand(QStringLiteral("mnuHelpRouteEditor"), [] { HelpWindow::showTopic(HelpTopic); });
}

void frmRouteEditor::buildToolbar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Route"));
    bar->setObjectName(QStringLiteral("tbrRoute"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    struct Button {
        const char* name;
        const char* command;
        Picture picture;
        const char* tip;
    };
    const Button buttons[] = {
        {"btnNew", "mnuFileNew", Picture::New, "Start Planning a New Route"},
        {"btnOpen", "mnuFileOpen", Picture::Open, "Open existing Route in Editor"},
        {"btnSave", "mnuFileSave", Picture::Save, "Save Current Route"},
        {"btnPrint", "mnuFilePrint", Picture::Print, "Print Flight Plan From Current Route"},
        {"btnDelete", "mnuFileDelete", Picture::Delete, "Delete an existing route"},
        {"btnHelp", "mnuHelpRouteEditor", Picture::Help, "Display Help on Route editor"},
    };
    for (const Button& b : buttons) {
        QAction* a = m_actions.value(QString::fromLatin1(b.command));
        a->setIcon(toolPicture(b.picture));
        a->setToolTip(QString::fromLatin1(b.tip));
        if (b.picture == Picture::Help) {
            bar->addSeparator();
        }
        bar->addAction(a);
        bar->widgetForAction(a)->setObjectName(QString::fromLatin1(b.name));
    }
}

QAction* frmRouteEditor::action(const QString& objectName) const
{
    return m_actions.value(objectName);
}

void frmRouteEditor::setCommand(const QString& objectName, std::function<void()> command)
{
    if (!m_actions.contains(objectName)) {
        qWarning("frmRouteEditor has no command %s", qPrintable(objectName));
        return;
    }
    m_commands[objectName] = std::move(command);
    updateCommandStates();
}

void frmRouteEditor::runCommand(const QString& name)
{
    const auto found = m_commands.constFind(name);
    if (found == m_commands.constEnd()) {
        return;
    }
    const std::function<void()> command = *found; // the command may replace itself
    guarded(m_ctx.prompter, command);
}

void frmRouteEditor::updateCommandStates()
{
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it) {
        bool enabled = m_commands.contains(it.key());
        if (it.key() == QLatin1String("mnuFilePrint")) {
            enabled = enabled && m_printable;
        }
        it.value()->setEnabled(enabled);
    }
}

void frmRouteEditor::recalculate()
{
    m_recalculation->stop();
    try {
        const Recalculation r = RecalculateRoute(m_ctx.db, m_ctx.preferences, m_state);
        m_state = r.state;
        m_printable = r.printable;
    } catch (const std::exception&) {
        // The recalculation turns its failures into states; should one escape all the same,
        // the route cannot be printed as it stands.
        m_printable = false;
    }
    showTotals();
    m_lblPrels->setVisible(!m_printable);
    updateCommandStates();
    refreshGrid();
    SetGridColumnWidths();
}

void frmRouteEditor::showTotals()
{
    m_txtTotDist->setText(m_state.results.txtTotDist);
    m_txtTotTime->setText(m_state.results.txtTotTime);
}

void frmRouteEditor::refreshGrid()
{
    QHeaderView* columns = m_grid->horizontalHeader();
    QList<int> widths;
    for (int c = 0; c < columns->count(); ++c) {
        widths << columns->sectionSize(c);
    }
    const QModelIndex current = m_grid->currentIndex();
    const std::optional<int> line = m_followLine ? m_followLine : m_model->lineOf(current.row());
    m_followLine.reset();

    guarded(m_ctx.prompter, [this] { m_model->reread(); });

    if (columns->count() == widths.size()) {
        for (int c = 0; c < widths.size(); ++c) {
            columns->resizeSection(c, widths.at(c));
        }
    }
    if (current.isValid()) {
        const QModelIndex next = m_model->index(m_model->rowOfLine(line), current.column());
        if (next != m_grid->currentIndex()) {
            m_grid->setCurrentIndex(next);
        }
    }
}

void frmRouteEditor::refreshHeader()
{
    // When the editor row cannot be read the boxes keep what they show.
    if (const std::optional<EditorHeader> h = readEditorHeader(m_ctx.db)) {
        m_txtFrom->setText(h->departure);
        m_txtTo->setText(h->destination);
        m_txtAC->setText(h->aircraft);
    }
}

void frmRouteEditor::SetGridColumnWidths()
{
    if (m_model->columnCount() < RouteLegs::ColumnCount) {
        return;
    }
    QHeaderView* columns = m_grid->horizontalHeader();
    const QFontMetrics cells(m_grid->font());
    // The item's text margin on either side, as the style draws it, and the grid line.
    const int margins =
        2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 1;
    for (int c = 0; c < RouteLegs::ColumnCount; ++c) {
        const int readable =
            std::max(columns->sectionSizeHint(c),
                     cells.horizontalAdvance(QString::fromLatin1(kTypicalValues[c])) + margins);
        if (c == kFirColumn || c == kCheckPointColumn) {
            const int given = twips(c == kFirColumn ? kFirTwips : kCheckPointTwips);
            columns->resizeSection(c, std::max(given, readable));
        } else if (columns->sectionSize(c) < readable) {
            columns->resizeSection(c, readable);
        }
    }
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
    for (const QModelIndex& row : m_grid->selectionModel()->selectedRows()) {
        if (const std::optional<int> line = m_model->lineOf(row.row())) {
            lines << *line;
        }
    }
    if (lines.isEmpty()) {
        return;
    }
    // As the pilot asked, at once and without a question; the route is recalculated with the
    // next change, so the totals stand until then.
    guarded(m_ctx.prompter, [&] { RouteLegs::remove(m_ctx.db, lines); });
    guarded(m_ctx.prompter, [this] { m_model->rebind(); });
    SetGridColumnWidths();
}

void frmRouteEditor::newWaypoint()
{
    runNewWaypointCommand(m_ctx, this);
    recalculate();
}

} // namespace corvane
