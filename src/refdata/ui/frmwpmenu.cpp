// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/frmwpmenu.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/ui/controls.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/monospace.h"
#include "refdata/ui/frmvarcheck.h"
#include "refdata/ui/frmwpdata.h"
#include "refdata/ui/newwaypoint.h"
#include "refdata/waypointlist.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <deque>
#include <map>

namespace corvane {

// The lines the filter and the find box let through, read from the table as they are shown: the
// list keeps only their row numbers, so a table of any size opens and narrows quickly and in
// little memory. Lines are read a page at a time and the latest pages kept.
class WaypointListModel : public QAbstractListModel {
public:
    WaypointListModel(NavDatabase& db, QObject* parent) : QAbstractListModel(parent), m_db(db) {}

    void setRows(std::vector<qint64> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_pages.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        return entry(index.row()).line;
    }

    // A line whose row could not be read (gone since the list was made) has no key.
    const WaypointListEntry& entry(int row) const
    {
        static const WaypointListEntry none;
        const auto at = static_cast<std::size_t>(row);
        if (row < 0 || at >= m_rows.size()) {
            return none;
        }
        const std::size_t page = at / PageRows;
        auto found = m_pages.find(page);
        if (found == m_pages.end()) {
            found = m_pages.emplace(page, readPage(page)).first;
            m_pageAge.push_back(page);
            if (m_pageAge.size() > KeptPages) {
                m_pages.erase(m_pageAge.front());
                m_pageAge.pop_front();
            }
        }
        const auto& lines = found->second;
        const std::size_t i = at % PageRows;
        return i < lines.size() ? lines[i] : none;
    }

private:
    static constexpr std::size_t PageRows = 128;
    static constexpr std::size_t KeptPages = 32;

    std::vector<WaypointListEntry> readPage(std::size_t page) const
    {
        const auto from = m_rows.begin() + static_cast<std::ptrdiff_t>(page * PageRows);
        const auto to = m_rows.begin() +
                        static_cast<std::ptrdiff_t>(std::min(m_rows.size(), (page + 1) * PageRows));
        // Painting must never throw: a line that cannot be read stays empty.
        try {
            return waypointEntries(m_db, std::vector<qint64>(from, to));
        } catch (const Error&) {
            return {};
        }
    }

    NavDatabase& m_db;
    std::vector<qint64> m_rows; // shown, in order
    mutable std::map<std::size_t, std::vector<WaypointListEntry>> m_pages;
    mutable std::deque<std::size_t> m_pageAge; // oldest first
};

namespace {

QPointer<frmWPmenu> s_loaded;

WaypointOrderCache& orderCache()
{
    static WaypointOrderCache cache;
    return cache;
}

// Uniform item sizes measure the first line only: every line is measured as the table's longest
// line would be, so each stays whole, reached by the horizontal scroll bar, without reading every
// line. The list's font is fixed-pitch.
class LongestLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem longest = option;
        initStyleOption(&longest, index);
        longest.text = QString(std::max(orderCache().longestLine(), 1), QLatin1Char('M'));
        const QStyle* style = longest.widget ? longest.widget->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &longest, QSize(), longest.widget);
    }
};

QRadioButton* option(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

frmWPmenu::frmWPmenu(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_model(new WaypointListModel(ctx.db, this)), m_lstWaypoints(new QListView(this)),
      m_lblCount(new QLabel(this)), m_txtFind(new QLineEdit(this)),
      m_filters(new QButtonGroup(this)), m_btnNew(button("btnNew", "&New", this)),
      m_btnEdit(button("btnEdit", "&Edit", this)),
      m_btnDelete(button("btnDelete", "&Delete", this)),
      m_btnCheckVar(button("btnCheckVar", "Check &Variation", this)),
      m_btnCancel(button("btnCancel", "Cancel", this))
{
    setObjectName(QStringLiteral("frmWPmenu"));
    HelpWindow::setPageFor(this, QStringLiteral("waypoints"));
    setWindowTitle(QStringLiteral("Select Waypoint"));
    setModal(true);
    setUpList();
    QLabel* header = buildHeader();
    QGroupBox* filters = buildFilters();
    setUpCountAndButtons();
    QLabel* findLabel = setUpFind();
    buildLayout(header, filters, findLabel);
    connectSignals();

    // The pilot opens the list to find a point: typing starts there, and the arrow keys go on to
    // the lines found.
    m_txtFind->installEventFilter(this);
    m_txtFind->setFocus();

    fill(false);
    s_loaded = this;
}

void frmWPmenu::setUpList()
{
    const QFont fixed = monospaceFont();
    m_lstWaypoints->setObjectName(QStringLiteral("lstWaypoints"));
    m_lstWaypoints->setFont(fixed);
    m_lstWaypoints->setModel(m_model);
    m_lstWaypoints->setItemDelegate(new LongestLineDelegate(m_lstWaypoints));
    m_lstWaypoints->setUniformItemSizes(true);
    m_lstWaypoints->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstWaypoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstWaypoints->setTextElideMode(Qt::ElideNone);
    m_lstWaypoints->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QFontMetrics fm(fixed);
    // Room for a four-letter FIR, a padded identifier and a name of 50 characters.
    m_lstWaypoints->setMinimumSize(fm.horizontalAdvance(QString(74, QLatin1Char('M'))) + 40,
                                   fm.lineSpacing() * 20);
}

// The columns' names over the lines.
QLabel* frmWPmenu::buildHeader()
{
    const QFont fixed = monospaceFont();
    auto* header = new QLabel(waypointListHeader(), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    header->setFont(fixed);
    // Over the text of the lines: the list's frame plus the item's own text margin.
    const int textMargin =
        style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_lstWaypoints) + 1;
    header->setContentsMargins(m_lstWaypoints->frameWidth() + textMargin, 0, 0, 0);
    return header;
}

// Which kinds of waypoint the list shows.
QGroupBox* frmWPmenu::buildFilters()
{
    auto* frame = new QGroupBox(QStringLiteral("Show"), this);
    frame->setObjectName(QStringLiteral("fraShow"));
    auto* options = new QHBoxLayout(frame);
    const std::pair<WaypointFilter, QRadioButton*> choices[] = {
        {WaypointFilter::All, option("optAll", "All", frame)},
        {WaypointFilter::AD, option("optAD", "AD's", frame)},
        {WaypointFilter::Nav, option("optNav", "Nav's", frame)},
        {WaypointFilter::Rep, option("optRep", "Rep's", frame)},
    };
    for (const auto& [filter, b] : choices) {
        m_filters->addButton(b, static_cast<int>(filter));
        options->addWidget(b);
    }
    choices[0].second->setChecked(true);
    return frame;
}

void frmWPmenu::setUpCountAndButtons()
{
    const QFontMetrics fm(monospaceFont());
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    m_lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblCount->setMinimumWidth(fm.horizontalAdvance(QStringLiteral(" 000000 Items")));

    m_btnEdit->setDefault(true);
    m_btnCheckVar->setToolTip(QStringLiteral("List the waypoints whose variation differs from the "
                                             "World Magnetic Model's by 2 degrees or more"));
}

QLabel* frmWPmenu::setUpFind()
{
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->setClearButtonEnabled(true);
    m_txtFind->setPlaceholderText(QStringLiteral("identifier or name"));
    auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
    findLabel->setBuddy(m_txtFind);
    return findLabel;
}

void frmWPmenu::buildLayout(QLabel* header, QGroupBox* frame, QLabel* findLabel)
{
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(m_txtFind, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(findRow);
    left->addWidget(header);
    left->addWidget(m_lstWaypoints, 1);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(frame);
    filterRow->addStretch();
    filterRow->addWidget(m_lblCount);
    left->addLayout(filterRow);

    auto* right = new QVBoxLayout;
    right->addSpacing(m_txtFind->sizeHint().height() + header->sizeHint().height());
    right->addWidget(m_btnNew);
    right->addWidget(m_btnEdit);
    right->addWidget(m_btnDelete);
    right->addSpacing(m_btnDelete->sizeHint().height() / 2);
    right->addWidget(m_btnCheckVar);
    right->addStretch();
    right->addWidget(m_btnCancel);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
}

void frmWPmenu::connectSignals()
{
    connect(m_filters, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) {
            guarded(m_ctx.prompter, [this] { refresh(); });
        }
    });
    connect(m_txtFind, &QLineEdit::textChanged, this,
            [this] { guarded(m_ctx.prompter, [this] { refresh(); }); });
    connect(m_lstWaypoints->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmWPmenu::selectionChanged);
    connect(m_lstWaypoints, &QListView::doubleClicked, this, [this] { editWaypoint(); });
    connect(m_btnNew, &QPushButton::clicked, this, &frmWPmenu::newWaypoint);
    connect(m_btnEdit, &QPushButton::clicked, this, &frmWPmenu::editWaypoint);
    connect(m_btnDelete, &QPushButton::clicked, this, &frmWPmenu::deleteWaypoint);
    connect(m_btnCheckVar, &QPushButton::clicked, this, &frmWPmenu::checkVariation);
    // Esc reaches QDialog::reject() as this button does.
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmWPmenu::~frmWPmenu()
{
    if (s_loaded == this) {
        s_loaded = nullptr;
    }
}

frmWPmenu* frmWPmenu::loaded()
{
    return s_loaded.data();
}

WaypointFilter frmWPmenu::filter() const
{
    return static_cast<WaypointFilter>(m_filters->checkedId());
}

void frmWPmenu::refresh()
{
    fill(true);
}

void frmWPmenu::fill(bool leadingBlank)
{
    m_model->setRows(
        shownWaypoints(m_ctx.db, orderCache().order(m_ctx.db), filter(), m_txtFind->text()));
    showCount(leadingBlank);
}

int frmWPmenu::orderReads()
{
    return orderCache().reads();
}

// After every re-listing: no line selected, and the count of the lines shown.
void frmWPmenu::showCount(bool leadingBlank)
{
    m_lstWaypoints->clearSelection();
    m_lstWaypoints->setCurrentIndex(QModelIndex());
    selectionChanged();
    m_lblCount->setText(waypointCountText(m_model->rowCount(), leadingBlank));
}

void frmWPmenu::selectionChanged()
{
    const bool selected = selectedKey() != nullptr;
    m_btnEdit->setEnabled(selected);
    m_btnDelete->setEnabled(selected);
}

const WaypointKey* frmWPmenu::selectedKey() const
{
    const QModelIndexList rows = m_lstWaypoints->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return nullptr;
    }
    const WaypointKey& key = m_model->entry(rows.first().row()).key;
    return key.fir.isEmpty() && key.ident.isEmpty() ? nullptr : &key;
}

void frmWPmenu::newWaypoint()
{
    runNewWaypointCommand(m_ctx, this);
}

void frmWPmenu::editWaypoint()
{
    const WaypointKey* selected = selectedKey();
    if (!selected) {
        return;
    }
    const WaypointKey key = *selected;
    guarded(m_ctx.prompter, [&] {
        const WaypointFields stored = readWaypoint(m_ctx.db, key);
        frmWPdata dialog(m_ctx, this);
        dialog.setStoredWaypoint(key, stored);
        dialog.exec();
    });
    guarded(m_ctx.prompter, [this] { refresh(); });
}

void frmWPmenu::deleteWaypoint()
{
    const WaypointKey* selected = selectedKey();
    if (!selected) {
        return;
    }
    const WaypointKey key = *selected;
    guarded(m_ctx.prompter, [&] {
        if (confirmAndDeleteWaypoint(m_ctx.db, m_ctx.prompter, key)) {
            refresh();
        }
    });
}

// Lists the waypoints whose stored variation is off the model's; what the pilot changes from
// there shows in this list when the check closes.
void frmWPmenu::checkVariation()
{
    runVariationCheck(m_ctx, m_checkDate.isValid() ? m_checkDate : QDate::currentDate(), this);
    guarded(m_ctx.prompter, [this] { refresh(); });
}

void openWaypointDatabase(AppContext& ctx, QWidget* parent)
{
    frmWPmenu window(ctx, parent);
    window.exec();
    // The window's destructor clears the pointer it registered itself in, which the analyzer does
    // not follow.
} // NOLINT(clang-analyzer-core.StackAddressEscape)

bool frmWPmenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtFind && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_model->rowCount() > 0) {
            if (!m_lstWaypoints->selectionModel()->hasSelection()) {
                m_lstWaypoints->setCurrentIndex(m_model->index(0, 0));
            }
            m_lstWaypoints->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace corvane
