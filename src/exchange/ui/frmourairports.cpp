// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ui/frmourairports.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/filefolders.h"
#include "base/preferences.h"
#include "base/prompter.h"
#include "base/typednumber.h"
#include "base/ui/controls.h"
#include "base/ui/filedialog.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/uppercase.h"
#include "db/navdatabase.h"
#include "exchange/ourairports.h"
#include "exchange/ui/frmprogress.h"
#include "exchange/ui/frmreplace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Gathers the settings for importing one or two CSV files and runs the import from a modal dialog.
// Changed paths go through refreshCountries(), which refills the country list, and runImport()
// calls it once more before checking the entries, so the country belongs to the files now named.
// The entries then travel in one options object to importOurAirports(), along with a progress
// window and hooks for questions. While that runs, m_running bars a second import and closing, and
// the caller's stop callback is passed on to the progress window.
const QString HelpPage = QStringLiteral("ourairports");

} // namespace

frmOurAirports::frmOurAirports(AppContext& ctx, std::function<bool()> stopRequested,
                               QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_stopRequested(std::move(stopRequested)),
      m_txtAirports(named(new QLineEdit(this), "txtAirports")),
      m_txtNavaids(named(new QLineEdit(this), "txtNavaids")),
      m_cmbCountry(named(new QComboBox(this), "cmbCountry")),
      m_txtFIR(named(new QLineEdit(this), "txtFIR")),
      m_txtTransAlt(named(new QLineEdit(this), "txtTransAlt")),
      m_chkAerodromes(named(new QCheckBox(QStringLiteral("&Aerodromes"), this), "chkAerodromes")),
      m_chkSeaplaneBases(
          named(new QCheckBox(QStringLiteral("&Seaplane bases"), this), "chkSeaplaneBases")),
      m_chkHeliports(named(new QCheckBox(QStringLiteral("H&eliports"), this), "chkHeliports")),
      m_chkNavaids(named(new QCheckBox(QStringLiteral("&Navaids"), this), "chkNavaids"))
{
    setObjectName(QStringLiteral("frmOurAirports"));
    setWindowTitle(QStringLiteral("Import OurAirports Files"));
    setModal(true);
    HelpWindow::setPageFor(this, HelpPage);

    QGroupBox* fraFiles = buildFilesBox();

    QGroupBox* fraStore = buildStoreBox();

    auto* fraKinds = named(new QGroupBox(QStringLiteral("Take"), this), "fraKinds");
    auto* kinds = new QVBoxLayout(fraKinds);
    for (QCheckBox* c : {m_chkAerodromes, m_chkSeaplaneBases, m_chkHeliports, m_chkNavaids}) {
        kinds->addWidget(c);
    }
    m_chkAerodromes->setChecked(true);
    m_chkNavaids->setChecked(true);
    auto* middle = new QHBoxLayout;
    middle->addWidget(fraStore, 1);
    middle->addWidget(fraKinds);

    auto* btnImport = named(new QPushButton(QStringLiteral("&Import"), this), "btnImport");
    auto* btnClose = named(new QPushButton(QStringLiteral("&Close"), this), "btnClose");
    auto* btnHelp = named(new QPushButton(QStringLiteral("&Help"), this), "btnHelp");
    // Enter in a file field reads its countries; it must not start the import as well.
    btnImport->setAutoDefault(false);
    // QDialog gives Enter to an auto-default button when no other is the default, so these are
    // switched off too; otherwise Enter in a field could close the window or open the help.
    btnClose->setAutoDefault(false);
    btnHelp->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraFiles);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(btnImport, &QPushButton::clicked, this, &frmOurAirports::runImport);
    // Close goes through the overridden reject(), so it has no effect during an import.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { HelpWindow::showPage(HelpPage); });
}

// The two files, each with its Browse button, and where they come from.
QGroupBox* frmOurAirports::buildFilesBox()
{
    auto* fraFiles = named(new QGroupBox(QStringLiteral("Files"), this), "fraFiles");
    auto* fileGrid = new QGridLayout(fraFiles);
    // Builds one row of the grid: label, field and button. The references it captures are used
    // just within this method.
    const auto fileRow = [&](int row, const QString& label, QLineEdit* edit, const char* button,
                             const QString& caption) {
        auto* l = new QLabel(label, fraFiles);
        l->setBuddy(edit);
        auto* b = named(new QPushButton(QStringLiteral("Browse..."), fraFiles), button);
        b->setAutoDefault(false);
        fileGrid->addWidget(l, row, 0);
        fileGrid->addWidget(edit, row, 1);
        fileGrid->addWidget(b, row, 2);
        // The field pointer and the caption are captured by value, because the connection outlives
        // the arguments of this call.
        connect(b, &QPushButton::clicked, this, [this, edit, caption] { browse(edit, caption); });
        // This signal comes on Enter and also when the field loses focus, so it often arrives with
        // nothing changed; refreshCountries() returns early then.
        connect(edit, &QLineEdit::editingFinished, this, &frmOurAirports::refreshCountries);
    };
    fileRow(0, QStringLiteral("Ai&rports file:"), m_txtAirports, "btnAirports",
            QStringLiteral("Choose airports.csv"));
    fileRow(1, QStringLiteral("Na&vaids file:"), m_txtNavaids, "btnNavaids",
            QStringLiteral("Choose navaids.csv"));
    auto* note = new QLabel(QStringLiteral("The files as downloaded from ourairports.com; either "
                                           "or both. Nothing is fetched by Corvane."),
                            fraFiles);
    note->setWordWrap(true);
    fileGrid->addWidget(note, 2, 0, 1, 3);
    m_txtAirports->setMinimumWidth(300);
    return fraFiles;
}

// Where the points are stored: the country taken from the files, the FIR, the transition
// altitude.
QGroupBox* frmOurAirports::buildStoreBox()
{
    auto* fraStore = named(new QGroupBox(QStringLiteral("Store"), this), "fraStore");
    auto* store = new QFormLayout(fraStore);
    // With no free text, an index below zero means that no country is chosen, which is what
    // runImport() tests.
    m_cmbCountry->setEditable(false);
    m_cmbCountry->setMinimumContentsLength(6);
    store->addRow(QStringLiteral("Co&untry:"), m_cmbCountry);
    typeInUpperCase(m_txtFIR);
    // The FIR and the transition altitude start from the preferences. Changes apply to this import
    // and are not written back by this dialog.
    m_txtFIR->setText(m_ctx.preferences.defFIR);
    store->addRow(QStringLiteral("&FIR:"), m_txtFIR);
    m_txtTransAlt->setText(m_ctx.preferences.defTransAlt);
    store->addRow(QStringLiteral("&Transition altitude (ft):"), m_txtTransAlt);
    return fraStore;
}

// Escape and the title bar's close button arrive here as well as Close. Ending the dialog after an
// import uses accept(), which this does not hold back.
void frmOurAirports::reject()
{
    if (!m_running) {
        QDialog::reject();
    }
}

// Gives the airports path first, then the navaids path, leaving out blank ones. With just the
// second field filled the list has one entry, so a position does not tell which kind of file it
// is.
QStringList frmOurAirports::files() const
{
    QStringList out;
    for (const QLineEdit* e : {m_txtAirports, m_txtNavaids}) {
        const QString path = e->text().trimmed();
        if (!path.isEmpty()) {
            out << path;
        }
    }
    return out;
}

void frmOurAirports::browse(QLineEdit* target, const QString& caption)
{
    const QString kind = QStringLiteral("OurAirports");
    // A path already entered decides the starting folder: "/data/airports.csv" opens the dialog in
    // "/data". An empty field falls back to the folder kept for this kind of file.
    const QString start = target->text().isEmpty() ? fileDialogFolder(m_ctx.settings, kind)
                                                   : QFileInfo(target->text()).absolutePath();
    const QString path = FileDialog::instance().getOpenFileName(
        this, caption, start, QStringLiteral("CSV files (*.csv);;All files (*)"));
    rememberFileDialogFolder(m_ctx.settings, kind, path);
    if (!path.isEmpty()) {
        target->setText(path);
        // setText() does not emit editingFinished, so the countries must be read from here.
        refreshCountries();
    }
}

void frmOurAirports::refreshCountries()
{
    const QStringList paths = files();
    // On a new dialog both lists are empty, so a call without files ends here with the country box
    // still empty.
    if (paths == m_countriesOf) {
        return;
    }
    // Noted before the read, so files that fail to read are not tried again, with the same error,
    // each time a field loses focus. A changed path starts a new read.
    m_countriesOf = paths;
    // Must be taken before clear(), which empties the current text too.
    const QString chosen = m_cmbCountry->currentText();
    m_cmbCountry->clear();
    if (paths.isEmpty()) {
        return;
    }
    guarded(m_ctx.prompter, [&] {
        m_cmbCountry->addItems(ourAirportsCountries(paths));
        // Filling an empty box selects its first entry by itself, a country the user did not pick.
        // findText() corrects that: with "FR" chosen, a list of "DE" and "FR" gives index 1, while
        // "DE" and "ES" gives -1, no selection.
        m_cmbCountry->setCurrentIndex(m_cmbCountry->findText(chosen));
    });
}

void frmOurAirports::runImport()
{
    if (m_running) {
        return;
    }
    // Picks up a path edited since the last editingFinished. If this empties the selection, the
    // test below stops the import.
    refreshCountries();
    if (m_cmbCountry->currentIndex() < 0) {
        m_ctx.prompter.message(files().isEmpty()
                                   ? QStringLiteral("Please choose the airports file, the navaids "
                                                    "file or both.")
                                   : QStringLiteral("Please choose a country."),
                               MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // An empty optional means the text was not accepted. The field is checked before anything is
    // imported, and gets the focus so it can be corrected.
    const std::optional<int> transitionAltitude = transitionAltitudeFeet(m_txtTransAlt->text());
    if (!transitionAltitude) {
        m_ctx.prompter.message(QStringLiteral("The transition altitude for the imported "
                                              "aerodromes must be %1.")
                                   .arg(transitionAltitudeRange()),
                               MessageIcon::Exclamation, MessageButtons::Ok);
        m_txtTransAlt->setFocus();
        return;
    }
    // Set after the last early return, so a refused entry cannot leave the dialog locked.
    m_running = true;
    // Stays false when the import throws or returns no summary, so the dialog remains open for
    // another try.
    bool imported = false;
    guarded(m_ctx.prompter, [&] {
        OurAirportsOptions options;
        options.country = m_cmbCountry->currentText();
        options.fir = m_txtFIR->text().trimmed();
        options.aerodromes = m_chkAerodromes->isChecked();
        options.seaplaneBases = m_chkSeaplaneBases->isChecked();
        options.heliports = m_chkHeliports->isChecked();
        options.navaids = m_chkNavaids->isChecked();
        // This is a null date unless setModelDate() was called.
        options.date = m_modelDate;
        options.transitionAltitude = *transitionAltitude;
        // An unreadable taxi default does not stop the import; 0 is used in its place.
        try {
            options.taxiOut = readTypedNumber(m_ctx.preferences.defTaxi);
        } catch (const Error&) {
            options.taxiOut = 0;
        }
        frmProgress progress(m_stopRequested, this);
        ImportHooks hooks{progress,
                          [this](const QString& first, const QString& second, int record) {
                              return frmReplace::ask(first, second, record, this);
                          },
                          [](int topic) { HelpWindow::showTopic(topic); }};
        const std::optional<OurAirportsSummary> summary =
            importOurAirports(m_ctx.db, m_ctx.prompter, hooks, files(), options);
        if (summary) {
            m_ctx.prompter.message(ourAirportsSummaryText(*summary), MessageIcon::Information,
                                   MessageButtons::Ok,
                                   QStringLiteral("OurAirports import into %1").arg(options.fir));
            imported = true;
        }
    });
    m_running = false;
    // The callback may be empty, and calling an empty std::function throws, so it is tested first.
    // Accepting on a stop ends exec() in the caller, which can then close its own window.
    if (imported || (m_stopRequested && m_stopRequested())) {
        accept();
    }
}

} // namespace corvane
