// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/frmwinds.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/filefolders.h"
#include "base/prompter.h"
#include "base/ui/controls.h"
#include "base/ui/filedialog.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "route/forecastfile.h"
#include "route/ui/frmrouteeditor.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Shows, in a modal dialog, the winds a GRIB2 forecast file gives for the route's legs and
// alternates, and stores them when the pilot applies them. Choosing a file loads it into m_file
// and moves the ETD to the file's first forecast time; a change of ETD plans the winds again.
// Planning ends either in a filled table with Apply enabled or in a problem text with an empty
// table and Apply disabled. Applying writes the plan kept in m_plan, so what is stored is what the
// table showed. The route editor opens the dialog from its winds command and recalculates once it
// is accepted.
const QString FolderKind = QStringLiteral("Forecast");
// The order must match the cells array in showPlan(), which fills the table by position; the
// table's column count comes from this list.
const QStringList Columns{QStringLiteral("Leg"),          QStringLiteral("Level"),
                          QStringLiteral("hPa"),          QStringLiteral("Wind"),
                          QStringLiteral("OAT"),          QStringLiteral("ISA dev"),
                          QStringLiteral("Forecast time")};

// Pads with zeros to three and two digits, so direction 50 and speed 7 give "050/07". The widths
// are minimums: a speed of 112 is shown in full.
QString windText(const WholeWind& w)
{
    return QStringLiteral("%1/%2")
        .arg(w.direction, 3, 10, QLatin1Char('0'))
        .arg(w.speed, 2, 10, QLatin1Char('0'));
}

// A missing value gives an empty cell. With `sign`, 3 becomes "+3", while 0 stays "0" and negative
// numbers bring their own minus.
QString degrees(const std::optional<int>& v, bool sign)
{
    if (!v) {
        return QString();
    }
    return (sign && *v > 0 ? QStringLiteral("+") : QString()) + QString::number(*v);
}

// The moment used, and the forecast times it lies between.
QString timeUsed(const RouteWind& w)
{
    // When both ends of the bracket are the same forecast time there is no interval to show, and
    // the moment stands alone. Otherwise a bracket from 12:00 to 15:00 adds "(12:00 - 15:00Z)".
    QString at = utcMinuteText(w.moment);
    const TimeBracket& t = w.figures.time;
    if (t.before == t.after) {
        return at;
    }
    return QStringLiteral("%1 (%2 - %3)")
        .arg(at, t.before.toUTC().toString(QStringLiteral("HH:mm")),
             t.after.toUTC().toString(QStringLiteral("HH:mm'Z'")));
}

// Needs a file with at least one forecast time, since first() and last() must not be called on an
// empty list.
QString fileSummary(const ForecastFile& f)
{
    const QList<double>& levels = f.levels();
    QStringList levelTexts;
    for (double l : levels) {
        // Up to six significant digits without trailing zeros: 850.0 reads "850" and 12.5 stays
        // "12.5".
        levelTexts << QString::number(l, 'g', 6);
    }
    return QStringLiteral("%1 forecast time(s) from %2 to %3; levels %4 hPa; %5.")
        .arg(f.times().size())
        .arg(utcMinuteText(f.times().first()), utcMinuteText(f.times().last()),
             levelTexts.join(QStringLiteral(", ")), f.grid().describe());
}

} // namespace

frmWinds::frmWinds(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_txtFile(lineEdit("txtFile", this)),
      m_btnBrowse(button("btnBrowse", "&Browse...", this)), m_dtpETD(new QDateTimeEdit(this)),
      m_lblFile(new QLabel(this)), m_grdWinds(new QTableWidget(0, int(Columns.size()), this)),
      m_lblProblem(new QLabel(this)), m_btnApply(button("btnApply", "&Apply", this)),
      m_btnCancel(button("btnCancel", "Cancel", this))
{
    setObjectName(QStringLiteral("frmWinds"));
    setWindowTitle(QStringLiteral("Winds from Forecast File"));
    setModal(true);

    setUpFields();

    buildLayout();

    m_btnApply->setEnabled(false);
    m_btnApply->setDefault(true);
    connect(m_btnBrowse, &QPushButton::clicked, this, &frmWinds::browse);
    // editingFinished also comes when the box merely loses focus. Comparing the paths keeps an
    // already loaded file from being read again, which would put the ETD back to its first time.
    // After a failed load m_file is null, so the same path is tried again.
    connect(m_txtFile, &QLineEdit::editingFinished, this, [this] {
        if (!m_file || m_file->path() != m_txtFile->text()) {
            openFile(m_txtFile->text());
        }
    });
    connect(m_dtpETD, &QDateTimeEdit::dateTimeChanged, this, &frmWinds::preview);
    connect(m_btnApply, &QPushButton::clicked, this, &frmWinds::apply);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    HelpWindow::setPageFor(this, QStringLiteral("winds"));
}

void frmWinds::setUpFields()
{
    m_dtpETD->setObjectName(QStringLiteral("dtpETD"));
    // The box works in UTC, so its value agrees with the literal 'UTC' in the display format.
    m_dtpETD->setTimeSpec(Qt::UTC);
    m_dtpETD->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
    m_dtpETD->setEnabled(false);
    m_lblFile->setObjectName(QStringLiteral("lblFile"));
    m_lblFile->setWordWrap(true);
    m_lblProblem->setObjectName(QStringLiteral("lblProblem"));
    m_lblProblem->setWordWrap(true);
    m_lblProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_grdWinds->setObjectName(QStringLiteral("grdWinds"));
    m_grdWinds->setHorizontalHeaderLabels(Columns);
    m_grdWinds->verticalHeader()->hide();
    m_grdWinds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdWinds->setSelectionMode(QAbstractItemView::NoSelection);
    m_grdWinds->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grdWinds->horizontalHeader()->setStretchLastSection(true);
    // One line per row: wide enough for every column's typical text side by side.
    m_grdWinds->setWordWrap(false);
    // Measured in the dialog's font, 110 digits wide and 12 lines high, so the minimum grows with
    // the text size.
    m_grdWinds->setMinimumSize(fontMetrics().horizontalAdvance(QStringLiteral("0")) * 110,
                               fontMetrics().height() * 12);
}

void frmWinds::buildLayout()
{
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_txtFile, 1);
    fileRow->addWidget(m_btnBrowse);
    auto* fields = new QFormLayout;
    // The label of a row that is a layout has no buddy of its own: Alt+F goes to the file's box.
    auto* fileLabel = new QLabel(QStringLiteral("Forecast &file (GRIB2)"), this);
    fileLabel->setBuddy(m_txtFile);
    fields->addRow(fileLabel, fileRow);
    fields->addRow(QString(), m_lblFile);
    fields->addRow(QStringLiteral("&ETD"), m_dtpETD);
    auto* note = new QLabel(
        QStringLiteral("Each leg gets the wind at the cruise level when the aircraft is at its "
                       "middle (ETD + taxi-out + elapsed time); the alternates at their levels on "
                       "arrival. OAT and ISA deviation are for information only."),
        this);
    note->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnApply);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_grdWinds, 1);
    layout->addWidget(m_lblProblem);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

// Defined here, where ForecastFile is a complete type, as the deletion of the object m_file owns
// requires.
frmWinds::~frmWinds() = default;

void frmWinds::browse()
{
    const QString path = FileDialog::instance().getOpenFileName(
        this, QStringLiteral("Forecast File"), fileDialogFolder(m_ctx.settings, FolderKind),
        QStringLiteral("GRIB files (*.grib2 *.grb2 *.grib *.grb);;All files (*)"),
        QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) {
        return;
    }
    // Remembered before the file is opened, so the folder is kept even if the file cannot be read.
    rememberFileDialogFolder(m_ctx.settings, FolderKind, path);
    openFile(path);
}

void frmWinds::openFile(const QString& path)
{
    m_txtFile->setText(path);
    // The old file goes before the new one is tried. If loading fails, m_file stays null and
    // preview() does nothing, so no winds from the previous file can appear under the new path.
    m_file.reset();
    m_lblFile->clear();
    m_dtpETD->setEnabled(false);
    if (path.isEmpty()) {
        showProblem(QString());
        return;
    }
    try {
        m_file = std::make_unique<ForecastFile>(path);
    } catch (const Error& e) {
        showProblem(e.description());
        return;
    }
    m_lblFile->setText(fileSummary(*m_file));
    m_dtpETD->setEnabled(true);
    const QDateTime first = m_file->times().first();
    // QDateTimeEdit signals only real changes. If the box already holds this file's first time,
    // for instance after another file with the same start, setting it again would not run
    // preview(), so it is called directly.
    if (m_dtpETD->dateTime() == first) {
        preview();
    } else {
        m_dtpETD->setDateTime(first); // previews
    }
}

// Runs for every change of the ETD and reads the route anew from the database. A planning error
// replaces the earlier plan with its text, so Apply cannot store winds for a different ETD.
void frmWinds::preview()
{
    if (!m_file) {
        return;
    }
    const QDateTime etd = m_dtpETD->dateTime().toUTC();
    try {
        showPlan(planRouteWinds(m_ctx.db, m_ctx.preferences, *m_file, etd));
    } catch (const Error& e) {
        showProblem(e.description());
    }
}

// Counterpart of showProblem(): between them they keep m_plan, the table, the problem text and the
// Apply button in step. Change these together.
void frmWinds::showPlan(const RouteWindPlan& plan)
{
    m_plan = plan;
    m_grdWinds->setRowCount(int(plan.winds.size()));
    for (int row = 0; row < plan.winds.size(); ++row) {
        const RouteWind& w = plan.winds.at(row);
        const QString cells[] = {w.leg,
                                 QString::number(w.level),
                                 QString::number(w.figures.pressure, 'f', 1),
                                 windText(w.figures.wind),
                                 degrees(w.oat(), false),
                                 degrees(w.isaDeviation(), true),
                                 timeUsed(w)};
        for (int column = 0; column < int(std::size(cells)); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Columns 1 to 5, Level to ISA dev, hold figures and are aligned right; the leg and
            // the forecast time keep the default alignment.
            if (column > 0 && column < 6) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The table takes ownership of the item and deletes the one it replaces.
            m_grdWinds->setItem(row, column, item);
        }
    }
    m_lblProblem->clear();
    m_btnApply->setEnabled(true);
}

void frmWinds::showProblem(const QString& text)
{
    m_plan.reset();
    m_grdWinds->setRowCount(0);
    m_lblProblem->setText(text);
    m_btnApply->setEnabled(false);
}

void frmWinds::apply()
{
    if (!m_plan) {
        return;
    }
    // The dialog closes only when the write succeeded; otherwise it stays open with the plan
    // intact, and Apply can be pressed again.
    const bool done = guarded(m_ctx.prompter, [&] {
        applyRouteWinds(m_ctx.db, m_ctx.preferences, *m_plan, RouteWindowState{});
    });
    if (done) {
        accept();
    }
}

// Giving the command also enables the editor's menu item. The command keeps a reference to `ctx`,
// which must therefore outlive it; the editor pointer is held by the editor's own command.
// Cancelling skips the recalculation.
void connectRouteWinds(frmRouteEditor& editor, AppContext& ctx)
{
    frmRouteEditor* e = &editor;
    editor.setCommand(EditorCommand::PrelsWinds, [e, &ctx] {
        frmWinds dialog(ctx, e);
        if (dialog.exec() == QDialog::Accepted) {
            // As after typing: the editor's totals, grid and printing state follow.
            e->recalculate();
        }
    });
}

} // namespace corvane
