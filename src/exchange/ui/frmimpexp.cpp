// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ui/frmimpexp.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/prompter.h"
#include "base/ui/controls.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/screenfit.h"
#include "base/writeguard.h"
#include "db/navdatabase.h"
#include "exchange/exportdatabase.h"
#include "exchange/importfile.h"
#include "exchange/ui/frmcriteria.h"
#include "exchange/ui/frmourairports.h"
#include "exchange/ui/frmprogress.h"
#include "exchange/ui/frmreplace.h"
#include "refdata/envelopefile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Runs the exchange of database tables with files in the working folder, from a single window. An
// action passes from runAction() to runExport() or runImport(), which hand a path, the chosen
// table and a progress window to the exchange functions. The progress window can process events
// during that call, so other slots may run in the middle of it. Three flags keep this in order:
// m_running bars a second run and closing, m_stop carries the request to stop, and m_closeWhenDone
// puts off closing until the run has unwound.
QPointer<frmImpExp> s_window;

} // namespace

frmImpExp::frmImpExp(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx),
      m_optExport(new QRadioButton(QStringLiteral("Export"), this)),
      m_optImport(new QRadioButton(QStringLiteral("Import"), this)), m_cmbDB(new QComboBox(this)),
      m_fraFile(new QGroupBox(this)), m_txtFName(new QLineEdit(this)),
      m_file1(new QListWidget(this)), m_btnAction(button("btnAction", "Export", this))
{
    setObjectName(QStringLiteral("frmImpExp"));
    setWindowTitle(QStringLiteral("Database Import/Export"));
    // Closing deletes the window, which sets the QPointer s_window to null, so the next open()
    // builds a new one with fresh fields.
    setAttribute(Qt::WA_DeleteOnClose);
    HelpWindow::setPageFor(this, ExchangeHelpTopic);

    QGroupBox* fraAction = buildActionBox();
    QGroupBox* fraDB = buildDatabaseBox();
    buildFileBox();

    QPushButton* btnClose = button("btnClose", "&Close", this);
    QPushButton* btnHelp = button("btnHelp", "&Help", this);
    QPushButton* btnOurAirports = button("btnOurAirports", "&OurAirports...", this);
    m_btnAction->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_btnAction);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnHelp);
    buttons->addSpacing(12);
    buttons->addWidget(btnOurAirports);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(fraAction);
    left->addWidget(fraDB);
    left->addWidget(m_fraFile, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    m_file1->setMinimumHeight(140);
    setMinimumWidth(460);

    // One connection covers both directions: the two radio buttons exclude each other, so a change
    // to either toggles Export.
    connect(m_optExport, &QRadioButton::toggled, this, &frmImpExp::actionChanged);
    connect(m_btnAction, &QPushButton::clicked, this, &frmImpExp::runAction);
    // Enter reaches a default button through QDialog, and this is a plain QWidget, so the name
    // field needs its own connection.
    connect(m_txtFName, &QLineEdit::returnPressed, this, &frmImpExp::runAction);
    connect(m_file1, &QListWidget::itemDoubleClicked, this, &frmImpExp::runAction);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnHelp, &QPushButton::clicked, this, [] { HelpWindow::showTopic(ExchangeHelpTopic); });
    connect(btnOurAirports, &QPushButton::clicked, this, &frmImpExp::openOurAirports);
    // Export was checked before toggled was connected, so the slot has not run yet; this call sets
    // the first caption, title and visible field.
    actionChanged();
}

QGroupBox* frmImpExp::buildActionBox()
{
    auto* fraAction = new QGroupBox(QStringLiteral("Action"), this);
    fraAction->setObjectName(QStringLiteral("fraAction"));
    m_optExport->setObjectName(QStringLiteral("optExport"));
    m_optImport->setObjectName(QStringLiteral("optImport"));
    m_optExport->setChecked(true);
    auto* actions = new QHBoxLayout(fraAction);
    actions->addWidget(m_optExport);
    actions->addWidget(m_optImport);
    return fraAction;
}

QGroupBox* frmImpExp::buildDatabaseBox()
{
    auto* fraDB = new QGroupBox(QStringLiteral("Select Database"), this);
    fraDB->setObjectName(QStringLiteral("fraDB"));
    m_cmbDB->setObjectName(QStringLiteral("cmbDB"));
    // The rows must stay in the order of exchangeTables(), because database() uses the row number
    // as the index into it. Sorting the box or adding a heading row would pick the wrong table.
    for (const ExchangeTable& t : exchangeTables()) {
        m_cmbDB->addItem(t.pickName);
    }
    m_cmbDB->setCurrentIndex(0);
    (new QVBoxLayout(fraDB))->addWidget(m_cmbDB);
    return fraDB;
}

// The file's name, the files of the working folder, and the note on the extension.
void frmImpExp::buildFileBox()
{
    m_fraFile->setObjectName(QStringLiteral("fraFile"));
    m_txtFName->setObjectName(QStringLiteral("txtFName"));
    m_file1->setObjectName(QStringLiteral("File1"));
    m_file1->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* note = new QLabel(QStringLiteral("Corvane names the file with a .CRV extension. Please "
                                           "don't specify a different extension"),
                            m_fraFile);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    auto* fileLayout = new QVBoxLayout(m_fraFile);
    fileLayout->addWidget(m_txtFName);
    fileLayout->addWidget(m_file1);
    fileLayout->addWidget(note);
}

frmImpExp::~frmImpExp() = default;

// When a window is already open it is brought forward with its entries intact, and it keeps the
// context it was built with; ctx counts just for a new one.
frmImpExp* frmImpExp::open(AppContext& ctx, QWidget* owner)
{
    if (!s_window) {
        // A window of its own beside the main window, not owned by it.
        s_window = new frmImpExp(ctx);
        Q_UNUSED(owner);
    }
    s_window->show();
    s_window->raise();
    s_window->activateWindow();
    return s_window.data();
}

frmImpExp* frmImpExp::loaded()
{
    return s_window.data();
}

// Sets a flag and returns at once. The progress window reports it to the work, and runAction() or
// openOurAirports() closes the window after the work has returned. With no run under way this does
// nothing.
void frmImpExp::stopRunning()
{
    if (s_window && s_window->m_running) {
        s_window->m_stop = true;
    }
}

void frmImpExp::refreshFiles()
{
    m_file1->clear();
    // QDir matches the pattern without regard to case, so "A.CRV" is listed too. The entries are
    // bare names, which is why runImport() joins them to the working folder again.
    const QStringList files =
        QDir(workingFolder(m_ctx.db))
            .entryList({QStringLiteral("*.crv")}, QDir::Files | QDir::Readable,
                       QDir::Name | QDir::IgnoreCase);
    m_file1->addItems(files);
}

void frmImpExp::actionChanged()
{
    const bool exporting = m_optExport->isChecked();
    m_btnAction->setText(exporting ? QStringLiteral("Export") : QStringLiteral("Import"));
    m_fraFile->setTitle(exporting ? QStringLiteral("Insert Filename")
                                  : QStringLiteral("Select File to Import"));
    m_txtFName->setVisible(exporting);
    m_file1->setVisible(!exporting);
    // The folder is read at each switch to Import, so files written since the last look appear.
    if (!exporting) {
        refreshFiles();
    }
    if (isVisible()) {
        // The import's file list is taller than the export's name field: the window grows to
        // hold it rather than lay it over the note below, and stays inside the screen.
        layout()->activate();
        // The layout was activated first so that sizeHint() counts the widgets just shown or
        // hidden. expandedTo() takes the larger of each dimension: 500 by 220 with a hint of 460
        // by 340 becomes 500 by 340.
        resize(size().expandedTo(sizeHint()));
        fitOnScreen(this);
    }
}

ExchangeDatabase frmImpExp::database() const
{
    return exchangeTables().at(m_cmbDB->currentIndex()).database;
}

void frmImpExp::runAction()
{
    // Disabling the button is not enough: Enter in the name field and a double click in the list
    // also lead here, and either may arrive while a run processes events.
    if (m_running) {
        return;
    }
    m_running = true;
    m_stop = false;
    m_closeWhenDone = false;
    m_btnAction->setEnabled(false);
    const bool exporting = m_optExport->isChecked();
    guarded(m_ctx.prompter, [&] {
        if (exporting) {
            runExport();
        } else {
            runImport();
        }
    });
    // Must be cleared before close() below, since closeEvent() refuses while it is set.
    m_running = false;
    m_btnAction->setEnabled(true);
    // An early return, such as a missing file name or a declined question, leaves both flags false
    // and the window open for another try.
    if (m_closeWhenDone || m_stop) {
        close();
    }
}

void frmImpExp::closeEvent(QCloseEvent* event)
{
    // The run's frames still use the window; it closes when the run ends.
    if (m_running) {
        // An ignored close event also keeps the window from being deleted, which would pull it
        // from under the running call.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void frmImpExp::runExport()
{
    const QString typed = m_txtFName->text();
    if (typed.isEmpty()) {
        m_ctx.prompter.message(
            QStringLiteral("You didn't specify a file name to export to. Please try again"),
            MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // The extension is added to whatever was typed, hence the note in the window: "lfff" is the
    // name to enter, without an ending.
    const QString path = QDir(workingFolder(m_ctx.db)).filePath(typed + ExchangeFile::Extension);
    // A name that leads to the database is refused before anything is asked; the window stays
    // open for another name.
    try {
        checkWriteTarget(path);
    } catch (const Error& e) {
        m_ctx.prompter.message(e.description(), MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    const ExchangeDatabase db = database();
    // Aircraft are not asked about; they get the empty criterion, the same value a blank answer
    // gives.
    const QString criterion = db == ExchangeDatabase::Aircraft ? QString() : frmCriteria::ask(this);
    // The lambda reads m_stop at each call, so a stop requested midway is seen. The progress
    // window lives on the stack and is gone before runAction() can close its parent.
    frmProgress progress([this] { return m_stop; }, this);
    ExportDatabase(m_ctx.db, m_ctx.prompter, progress, db, path, criterion, currentExportOptions());
    // Reached when the export returns normally; an exception skips it and the window stays open.
    m_closeWhenDone = true;
}

void frmImpExp::runImport()
{
    if (m_ctx.prompter.message(
            QStringLiteral("It is recommended that you export your current database to a "
                           "textfile before importing new Data to it, Do you wish to proceed with "
                           "import ?"),
            MessageIcon::Information, MessageButtons::YesNo) != Answer::Yes) {
        return;
    }
    const QListWidgetItem* item = m_file1->currentItem();
    // A list can have a current item that is not selected, and an empty list has no current item,
    // so both are tested.
    if (!item || !item->isSelected()) {
        m_ctx.prompter.message(QStringLiteral("You didn't select any files to import"),
                               MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    frmProgress progress([this] { return m_stop; }, this);
    // The hooks let the import reach the user without knowing these windows: progress, the
    // question about an existing record, and a help topic.
    ImportHooks hooks{progress,
                      [this](const QString& first, const QString& second, int record) {
                          return frmReplace::ask(first, second, record, this);
                      },
                      [](int topic) { HelpWindow::showTopic(topic); }};
    const bool whole = ImportFile(m_ctx.db, m_ctx.prompter, hooks,
                                  QDir(workingFolder(m_ctx.db)).filePath(item->text()), database());
    // An import that reports false leaves the window open, unless a stop was requested.
    m_closeWhenDone = whole;
}

// The public airport and navaid files, in a window of their own; it counts as a run of this
// window, so the program's end waits for it as for an import.
void frmImpExp::openOurAirports()
{
    if (m_running) {
        return;
    }
    // Setting the same flag as runAction() bars an export or import, makes closeEvent() refuse,
    // and lets stopRunning() set m_stop, which the inner window polls.
    m_running = true;
    m_stop = false;
    m_btnAction->setEnabled(false);
    frmOurAirports window(
        m_ctx, [this] { return m_stop; }, this);
    // exec() blocks until the dialog ends, so the dialog on the stack and the captured this stay
    // valid throughout.
    window.exec();
    m_running = false;
    m_btnAction->setEnabled(true);
    // Ending the dialog in the ordinary way returns the user to this window; a requested stop
    // closes it as well.
    if (m_stop) {
        close();
    }
}

} // namespace corvane
