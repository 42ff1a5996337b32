// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/ui/frmselac.h"

#include "base/appcontext.h"
#include "base/prompter.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/selectall.h"
#include "route/ui/frmrouteeditor.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Runs the dialog in which the pilot chooses the aircraft, cruise level and power and enters
// loads, extra fuel and reserves. The constructor builds the fields and fills them from what
// openAircraftLoading reads from the database; on OK, fields() gathers them into a LoadingFields
// again and storeAircraftLoading decides whether the dialog may close. Entries travel both ways as
// plain text, and no number is parsed here. runAircraftSelection wraps one showing of the dialog,
// and installAircraftCommand ties it to the route editor, which recalculates afterwards.
QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Room for about ten digits plus 12 pixels: with a zero 7 pixels wide, the limit is 82 pixels.
    edit->setMaximumWidth(QFontMetrics(edit->font()).horizontalAdvance(QLatin1Char('0')) * 10 + 12);
    selectAllOnFocus(edit);
    return edit;
}

QLabel* label(const QString& name, const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

// A tab of caption and field rows, inside a captioned frame when one is given.
QWidget* tabOf(const QString& name, const QList<QPair<QString, QLineEdit*>>& rows,
               const QString& frameCaption, QWidget* parent)
{
    auto* tab = new QWidget(parent);
    tab->setObjectName(name);
    auto* layout = new QVBoxLayout(tab);
    // The widget that will own the rows: the frame if there is a caption, otherwise the tab
    // itself.
    QWidget* holder = tab;
    if (!frameCaption.isEmpty()) {
        auto* frame = new QGroupBox(frameCaption, tab);
        frame->setObjectName(name + QStringLiteral("Frame"));
        layout->addWidget(frame);
        holder = frame;
    }
    auto* grid = new QGridLayout;
    int r = 0;
    for (const auto& [caption, edit] : rows) {
        // The fields were created as children of the dialog. They move to the holder here, as the
        // grid belongs to no widget until it is attached below.
        edit->setParent(holder);
        // The label's name swaps the field's three-letter prefix: "txt1stRow" gives "lbl1stRow".
        // Field names therefore need a prefix of exactly three letters.
        grid->addWidget(
            label(QStringLiteral("lbl") + edit->objectName().mid(3), caption, edit, holder), r, 0);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    // Column 2 is empty and takes the spare width, so captions and fields stay together at the
    // left.
    grid->setColumnStretch(2, 1);
    // The tab already has its vertical layout and a widget can hold only one, so the grid is
    // nested in it. A frame has none yet and takes the grid as its own.
    if (holder == tab) {
        layout->addLayout(grid);
    } else {
        holder->setLayout(grid);
    }
    // Keeps the rows at the top on tabs with fewer rows than the tallest one.
    layout->addStretch();
    return tab;
}

} // namespace

frmSelAC::frmSelAC(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_cmbAC(new QComboBox(this)), m_txtCruise(lineEdit(QStringLiteral("txtCruise"), this)),
      m_cmbCruisePower(new QComboBox(this)), m_lblWeightInfo(new QLabel(this)),
      m_tabs(new QTabWidget(this)), m_txtExtraFuel(lineEdit(QStringLiteral("txtExtraFuel"), this)),
      m_txtRouteReserve(lineEdit(QStringLiteral("txtRouteReserve"), this)),
      m_txtHolding(lineEdit(QStringLiteral("txtHolding"), this)),
      m_txtFinalReserve(lineEdit(QStringLiteral("txtFinalReserve"), this))
{
    setObjectName(QStringLiteral("frmSelAC"));
    setWindowTitle(QStringLiteral("Enter Aircraft information"));
    setModal(true);
    HelpWindow::setPageFor(this, QStringLiteral("loading"));
    m_cmbAC->setObjectName(QStringLiteral("cmbAC"));
    // Keeps the box twelve wide letters across, even when the list of aircraft is empty.
    m_cmbAC->setMinimumWidth(QFontMetrics(m_cmbAC->font()).horizontalAdvance(QLatin1Char('W')) *
                             12);
    m_cmbCruisePower->setObjectName(QStringLiteral("cmbCruisePower"));
    m_cmbCruisePower->addItems(CruisePowerEntries);
    m_lblWeightInfo->setObjectName(QStringLiteral("lblWeightInfo"));
    m_tabs->setObjectName(QStringLiteral("tabLoading"));
    // Creates the seat and baggage fields, so it must come before fillFields, which writes to
    // them.
    buildTabs();

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Without this, Enter would cancel the dialog while this button has the focus.
    cancel->setAutoDefault(false);

    QGridLayout* top = buildChoices();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs);
    layout->addWidget(m_lblWeightInfo);
    layout->addLayout(buttons);
    // The dialog cannot be resized by hand; it follows its content, for instance when another
    // aircraft brings a longer weight line.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const LoadingOpening opening = openAircraftLoading(m_ctx.db);
    // The fields are filled before the message about a missing aircraft, which the pilot gets
    // before the dialog itself is shown.
    fillFields(opening);
    if (!opening.missingAircraft.isEmpty()) {
        m_ctx.prompter.message(missingAircraftMessage(opening.missingAircraft),
                               MessageIcon::Exclamation);
    }

    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // filling the fields does not trigger it.
    connect(m_cmbAC, &QComboBox::activated, this, &frmSelAC::aircraftChosen);
    // Goes to okClicked rather than straight to accept, because the dialog must stay open when the
    // values are not stored.
    connect(ok, &QPushButton::clicked, this, &frmSelAC::okClicked);
    // Esc reaches QDialog::reject() as this button does.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Seats, fuel, cargo and reserves, a tab each.
void frmSelAC::buildTabs()
{
    // Names, captions and m_rows share one index, and fillFields and fields use the same order:
    // index 0 is the pilot's row and belongs to row1.
    const char* rowNames[] = {"txt1stRow", "txt2ndRow", "txt3rdRow", "txt4thRow", "txt5thRow"};
    const char* rowCaptions[] = {"Pilot", "Row 2", "Row 3", "Row 4", "Row 5"};
    QList<QPair<QString, QLineEdit*>> seats;
    for (int i = 0; i < 5; ++i) {
        m_rows[i] = lineEdit(QString::fromLatin1(rowNames[i]), this);
        seats.append({QString::fromLatin1(rowCaptions[i]), m_rows[i]});
    }
    QList<QPair<QString, QLineEdit*>> bags;
    for (int i = 0; i < 4; ++i) {
        // The array counts from 0 but names and captions from 1: index 0 is "txtBags1" with the
        // caption "# 1".
        m_bags[i] = lineEdit(QStringLiteral("txtBags%1").arg(i + 1), this);
        bags.append({QStringLiteral("# %1").arg(i + 1), m_bags[i]});
    }
    m_tabs->addTab(tabOf(QStringLiteral("tabCrew"), seats,
                         QStringLiteral("Enter weights in each seat row"), m_tabs),
                   QStringLiteral("Crew and &Pax"));
    QWidget* fuel =
        tabOf(QStringLiteral("tabFuel"),
              {{QStringLiteral("Enter amount of excess fuel to be loaded"), m_txtExtraFuel}},
              QString(), m_tabs);
    auto* note = new QLabel(
        QStringLiteral("Fuel will be distributed evenly on available tanks for the purpose of "
                       "balance calculations (all tanks with fuel capacity greater than 0 are "
                       "considered available)."),
        fuel);
    note->setObjectName(QStringLiteral("lblFuelNote"));
    note->setWordWrap(true);
    // Without a frame the tab's layout holds the grid at 0 and the stretch at 1, so the note lands
    // between them. The cast relies on tabOf giving each tab a QVBoxLayout.
    static_cast<QVBoxLayout*>(fuel->layout())->insertWidget(1, note);
    m_tabs->addTab(fuel, QStringLiteral("&Fuel loading"));
    m_tabs->addTab(tabOf(QStringLiteral("tabCargo"), bags,
                         QStringLiteral("Enter weights in each compartment"), m_tabs),
                   QStringLiteral("&Cargo"));
    m_tabs->addTab(tabOf(QStringLiteral("tabReserves"),
                         {{QStringLiteral("Route reserves (% of Trip time)"), m_txtRouteReserve},
                          {QStringLiteral("Holding reserves (in minutes)"), m_txtHolding},
                          {QStringLiteral("Final reserves (in minutes)"), m_txtFinalReserve}},
                         QString(), m_tabs),
                   QStringLiteral("&Reserves"));
}

// The aircraft, the cruise level and the power setting, over the tabs.
QGridLayout* frmSelAC::buildChoices()
{
    // Made without a parent; the constructor adds it to the dialog's layout, which takes
    // ownership.
    auto* top = new QGridLayout;
    top->addWidget(label(QStringLiteral("lblAC"), QStringLiteral("Select Aircraft"), m_cmbAC, this),
                   0, 0);
    top->addWidget(m_cmbAC, 0, 1);
    top->addWidget(label(QStringLiteral("lblCruise"),
                         QStringLiteral("Enter Flight Level for Cruise"), m_txtCruise, this),
                   1, 0);
    top->addWidget(m_txtCruise, 1, 1, Qt::AlignLeft);
    top->addWidget(label(QStringLiteral("lblCruisePower"), QStringLiteral("Select cruise power"),
                         m_cmbCruisePower, this),
                   2, 0);
    top->addWidget(m_cmbCruisePower, 2, 1, Qt::AlignLeft);
    top->setColumnStretch(2, 1);
    return top;
}

// Meant to run once on a new dialog, since addItems appends to the list and a second call would
// double the registrations.
void frmSelAC::fillFields(const LoadingOpening& opening)
{
    m_cmbAC->addItems(opening.registrations);
    const LoadingFields& f = opening.fields;
    // Adding items to an empty box selects the first one, so the index is always set afterwards.
    // An empty or unknown registration gives -1, no selection, instead of an aircraft nobody
    // chose; the match is exact, so "abc" does not find "ABC".
    m_cmbAC->setCurrentIndex(
        f.ac.isEmpty() ? -1 : m_cmbAC->findText(f.ac, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_txtCruise->setText(f.cruiseLevel);
    // The entries were added in the constructor; a stored setting that is not among them also
    // leaves the box without a selection.
    m_cmbCruisePower->setCurrentIndex(
        f.cruiseSetting.isEmpty() ? -1 : m_cmbCruisePower->findText(f.cruiseSetting));
    m_txtRouteReserve->setText(f.routeReserve);
    m_txtHolding->setText(f.holding);
    m_txtFinalReserve->setText(f.finalRes);
    // The order ties each member to its field and must match the list in fields().
    const QString* rows[] = {&f.row1, &f.row2, &f.row3, &f.row4, &f.row5};
    for (int i = 0; i < 5; ++i) {
        m_rows[i]->setText(*rows[i]);
    }
    m_txtExtraFuel->setText(f.extraFuel);
    const QString* bags[] = {&f.baggage1, &f.baggage2, &f.baggage3, &f.baggage4};
    for (int i = 0; i < 4; ++i) {
        m_bags[i]->setText(*bags[i]);
    }
    m_lblWeightInfo->setText(opening.unitsLine);
}

// The reverse of fillFields: an item added to one must be added to the other, or it is lost
// between opening and storing.
LoadingFields frmSelAC::fields() const
{
    LoadingFields f;
    // No selection becomes an empty string, which fillFields in turn shows as no selection.
    f.ac = m_cmbAC->currentIndex() >= 0 ? m_cmbAC->currentText() : QString();
    f.cruiseLevel = m_txtCruise->text();
    f.cruiseSetting =
        m_cmbCruisePower->currentIndex() >= 0 ? m_cmbCruisePower->currentText() : QString();
    f.routeReserve = m_txtRouteReserve->text();
    f.holding = m_txtHolding->text();
    f.finalRes = m_txtFinalReserve->text();
    // These point into the local result, so the loop below writes straight into its members.
    QString* rows[] = {&f.row1, &f.row2, &f.row3, &f.row4, &f.row5};
    for (int i = 0; i < 5; ++i) {
        *rows[i] = m_rows[i]->text();
    }
    f.extraFuel = m_txtExtraFuel->text();
    QString* bags[] = {&f.baggage1, &f.baggage2, &f.baggage3, &f.baggage4};
    for (int i = 0; i < 4; ++i) {
        *bags[i] = m_bags[i]->text();
    }
    return f;
}

// Renews only the weight line; loads and reserves already typed stay as they are when the aircraft
// changes.
void frmSelAC::aircraftChosen()
{
    guarded(m_ctx.prompter,
            [this] { m_lblWeightInfo->setText(aircraftUnitsLine(m_ctx.db, fields().ac)); });
}

void frmSelAC::okClicked()
{
    const LoadingFields f = fields();
    // Becomes true only when storing reports success. After a refusal or an error it is still
    // false, and the dialog stays open with the entries intact.
    bool stored = false;
    guarded(m_ctx.prompter, [&] { stored = storeAircraftLoading(m_ctx.db, m_ctx.prompter, f); });
    if (stored) {
        // Set before accept, so the registration is in place when exec returns to the caller.
        m_stored = f.ac;
        accept();
    }
}

// Blocks until the dialog closes. An empty optional means that the pilot left by Cancel or Esc,
// with nothing stored.
std::optional<QString> runAircraftSelection(AppContext& ctx, QWidget* parent)
{
    frmSelAC dialog(ctx, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.storedRegistration();
}

// The command keeps references to the editor and the context, so both must live as long as it can
// be called.
void installAircraftCommand(frmRouteEditor& editor, AppContext& ctx)
{
    editor.setCommand(EditorCommand::PrelsAircraft, [&editor, &ctx] {
        // The result is not used: the editor recalculates and refreshes its header after a
        // cancelled dialog too.
        runAircraftSelection(ctx, &editor);
        editor.recalculate();
        editor.refreshHeader();
    });
}

} // namespace corvane
