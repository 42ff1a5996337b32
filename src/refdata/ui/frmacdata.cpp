// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/frmacdata.h"

#include "base/appcontext.h"
#include "base/prompter.h"
#include "base/ui/controls.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/selectall.h"
#include "base/ui/uppercase.h"
#include "refdata/envelopefile.h"
#include "refdata/envelopeinput.h"
#include "refdata/ui/envelopepicture.h"
#include "refdata/ui/envelopepoints.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Builds and runs the modal window that edits one aircraft. Each tab method creates its widgets
// and registers most of them in tables that pair a widget with a struct member; showFields and
// showFlightPlanFields walk those tables to fill the window, and fields and flightPlanFields walk
// them to read it back. The constructor builds the tabs first and then calls setNewAircraft,
// because showing an aircraft writes to widgets that the tab methods create. A caller may then
// switch to a stored aircraft with setStoredAircraft. OK and Apply both go through save, which
// checks the envelope table before it hands texts and picture to SaveAircraft.
constexpr int kFirstHelpTopic = 10;

// Enter belongs to the fields here, not to a default button.
QPushButton* plainButton(const char* name, const char* caption, QWidget* parent)
{
    auto* b = button(name, caption, parent);
    // In a QDialog a push button is auto-default and would take over Enter while it has the focus.
    b->setAutoDefault(false);
    return b;
}

// Label and field rows, one under the other.
class Rows {
public:
    // The grid has no parent yet. The tab method has to install it with addLayout or setLayout,
    // which also moves the fields from the dialog to the page; the Rows object itself can then go
    // out of scope.
    explicit Rows(QWidget* parent) : m_parent(parent), m_grid(new QGridLayout) {}

    void add(const char* labelName, const char* caption, QWidget* field)
    {
        auto* label = new QLabel(QString::fromLatin1(caption), m_parent);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(field);
        // Beside a field several lines high, the caption stands level with the first line instead
        // of halfway down.
        const bool multiLine = qobject_cast<QPlainTextEdit*>(field) != nullptr;
        m_grid->addWidget(label, m_row, 0,
                          Qt::AlignLeft | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
        m_grid->addWidget(field, m_row, 1);
        // m_row is the next free row, so the order of the add calls is the order on screen.
        ++m_row;
    }
    QGridLayout* layout() const { return m_grid; }

private:
    QWidget* m_parent;
    QGridLayout* m_grid;
    int m_row = 0;
};

QGroupBox* frame(const char* name, const char* caption, QWidget* parent)
{
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A width in pixels for about that many characters, measured with the wide letter W plus 12
// pixels. If W is 11 pixels wide, 8 characters give 11 * 8 + 12 = 100. It follows the widget's own
// font, and since callers use it as a minimum, a layout may still make the field wider.
int widthFor(const QWidget* field, int characters)
{
    return QFontMetrics(field->font()).horizontalAdvance(QLatin1Char('W')) * characters + 12;
}

} // namespace

// The window flags ask for a title bar without the system menu and close button, so the window is
// left by its own buttons or Esc.
frmAcdata::frmAcdata(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_tabs(new QTabWidget(this)), m_btnOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_btnApply(new QPushButton(QStringLiteral("&Apply"), this)),
      m_btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmAcdata"));
    setModal(true);
    m_tabs->setObjectName(QStringLiteral("tabAircraft"));
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnApply->setObjectName(QStringLiteral("btnApply"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter in a single-line field triggers this button, and with it a save.
    m_btnOK->setDefault(true);

    // The order of the tabs carries meaning: helpTopic computes the topic from the index and
    // treats the last tab as a special case, and setNewAircraft opens index 0. A tab inserted or
    // moved here changes the help topics.
    m_tabs->addTab(generalTab(), QStringLiteral("&General info"));
    m_tabs->addTab(weightsTab(), QStringLiteral("&Weights"));
    m_tabs->addTab(performanceTab(), QStringLiteral("&Performance"));
    m_tabs->addTab(fuelTab(), QStringLiteral("&Fuel data"));
    m_tabs->addTab(momentsTab(), QStringLiteral("Mome&nts"));
    m_tabs->addTab(envelopeTab(), QStringLiteral("CG &Envelope"));
    m_tabs->addTab(flightPlanTab(), QStringLiteral("Fl&ight plan"));

    // Runs after the tabs are built, since field() and planField fill these lists. From and To on
    // the envelope tab are in neither list and keep the normal focus behaviour.
    for (const LineField& f : m_lineFields) {
        selectAllOnFocus(f.edit);
    }
    for (const PlanField& f : m_planFields) {
        selectAllOnFocus(f.edit);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnApply);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // Holds the window at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The window closes only after a successful save; otherwise it stays open with the typed
    // values.
    connect(m_btnOK, &QPushButton::clicked, this, [this] {
        if (save()) {
            accept();
        }
    });
    // Apply saves and leaves the window open whatever the result, so the result is not looked at
    // here.
    connect(m_btnApply, &QPushButton::clicked, this, [this] { save(); });
    // Esc reaches QDialog::reject() as this button does; what Apply stored stays stored.
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { HelpWindow::showTopic(helpTopic()); });

    // Has to come last: it writes to the picture, the point table and the wake list, whose
    // pointers are null until the tab methods have run.
    setNewAircraft();
}

// Creates an edit and ties it to one member of AircraftFields. The entry in m_lineFields is all
// that showFields and fields need, so a new text field takes just a call to this method and a row
// on a tab. Register a member once only: with two edits for one member, fields() would keep the
// text of the later one.
QLineEdit* frmAcdata::field(const char* name, QString AircraftFields::*member)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(widthFor(edit, 8));
    m_lineFields.push_back({edit, member});
    return edit;
}

// Like field(), for a choice from a fixed list. The text of the chosen entry is itself the value
// that is stored, not its position.
QComboBox* frmAcdata::pickList(const char* name, const QStringList& entries,
                               QString AircraftFields::*member)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(entries);
    // The remembered text starts empty and is set by showFields each time an aircraft is shown.
    m_pickFields.push_back({box, member, QString()});
    return box;
}

QWidget* frmAcdata::generalTab()
{
    using F = AircraftFields;
    auto* tab = new QWidget(m_tabs);
    tab->setObjectName(QStringLiteral("tabGeneral"));
    m_txtReg = field("txtReg", &F::registration);
    m_txtType = field("txtType", &F::type);
    QLineEdit* equip = field("txtEquip", &F::equipment);
    for (QLineEdit* e : {m_txtReg, m_txtType, equip}) {
        typeInUpperCase(e);
    }
    // Replaces the 8-character minimum that field() has just set.
    equip->setMinimumWidth(widthFor(equip, 16));
    // A QPlainTextEdit does not fit the table of line edits, so showFields and fields handle the
    // comment separately.
    m_txtComment = new QPlainTextEdit(this);
    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    // Tab moves on to the next field instead of putting a tab character into the comment.
    m_txtComment->setTabChangesFocus(true);
    // Room for six lines plus 12 pixels: with a line spacing of 16 pixels the height is 16 * 6 +
    // 12 = 108.
    m_txtComment->setFixedHeight(QFontMetrics(m_txtComment->font()).lineSpacing() * 6 + 12);
    selectAllOnFocus(m_txtComment);

    Rows rows(tab);
    rows.add("lblReg", "Marks of Nationality", m_txtReg);
    rows.add("lblType", "ICAO AC type", m_txtType);
    rows.add("lblEquip", "FPL Equipments", equip);
    rows.add("lblComment", "Comments", m_txtComment);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(rows.layout());
    layout->addStretch();
    return tab;
}

QWidget* frmAcdata::weightsTab()
{
    using F = AircraftFields;
    auto* tab = new QWidget(m_tabs);
    tab->setObjectName(QStringLiteral("tabWeights"));
    Rows rows(tab);
    rows.add("lblEW", "Empty Weight", field("txtEW", &F::ew));
    rows.add("lblMTOW", "Maximum Take-Off Weight", field("txtMTOW", &F::mtow));
    rows.add("lblMLW", "Maximum Landing Weight", field("txtMLW", &F::mlw));
    rows.add("lblMZFW", "Maximum Zero Fuel Weight", field("txtMZFW", &F::mzfw));
    // These captions are also the stored values. If one is reworded, aircraft saved with the old
    // word no longer match an entry and show an empty choice until the user picks one.
    rows.add(
        "lblWeightUnit", "Weight unit used",
        pickList("cmbWeightUnit", {QStringLiteral("Kg"), QStringLiteral("Lbs")}, &F::unitWeights));
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(rows.layout());
    layout->addStretch();
    return tab;
}

QWidget* frmAcdata::performanceTab()
{
    using F = AircraftFields;
    auto* tab = new QWidget(m_tabs);
    tab->setObjectName(QStringLiteral("tabPerformance"));
    auto* note = new QLabel(
        QStringLiteral("Enter these values as ft/min and knots. Values are naturally going to be "
                       "approximations from the Pilot Operating Handbook. These approximations "
                       "should provide for accurate flight planning"),
        tab);
    note->setObjectName(QStringLiteral("lblPerformanceNote"));
    // Without wrapping, the label would ask for the full length of its text on one line and widen
    // the whole window, which takes its size from its contents.
    note->setWordWrap(true);
    Rows rows(tab);
    rows.add("lblClimbRate", "Normal Climb Rate to Cruise Altitude",
             field("txtClimbRate", &F::climbRate));
    rows.add("lblClimbTAS", "Normal TAS During Climb", field("txtClimbTAS", &F::climbTas));
    rows.add("lbl75TAS", "Cruise TAS at HighCruise Power", field("txt75TAS", &F::cruiseTas75));
    rows.add("lbl65TAS", "Cruise TAS at Low Cruise Power", field("txt65TAS", &F::cruiseTas65));
    rows.add("lblDescentTAS", "Normal TAS During Descent", field("txtDescentTAS", &F::descentTas));
    rows.add("lblDescentRate", "Descent Rate from Cruise Altitude",
             field("txtDescentRate", &F::descentRate));
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(note);
    layout->addLayout(rows.layout());
    layout->addStretch();
    return tab;
}

// Lays the fuel fields out in two columns, with types, flows and unit on the left and the tank
// capacities in a frame on the right. The registration through field() and pickList() is the same
// for both columns, so the frame makes no difference to loading or saving.
QWidget* frmAcdata::fuelTab()
{
    using F = AircraftFields;
    auto* tab = new QWidget(m_tabs);
    tab->setObjectName(QStringLiteral("tabFuel"));
    Rows rows(tab);
    rows.add("lblFuelType", "Type of Fuel Used",
             pickList("cmbFuelType", {QStringLiteral("AVGAS"), QStringLiteral("JET A-1")},
                      &F::fuelType));
    rows.add("lblFFclimb", "Fuel Flow During Climb", field("txtFFclimb", &F::ffClimb));
    rows.add("lblFF75", "Fuel Flow at High Power", field("txtFF75", &F::ff75Cruise));
    rows.add("lblFF65", "Fuel Flow at Low Power", field("txtFF65", &F::ff65Cruise));
    rows.add("lblFFdescent", "Fuel Flow During Descent", field("txtFFdescent", &F::ffDescent));
    rows.add("lblFuelTaxi", "Fuel for Taxi Out", field("txtFuelTaxi", &F::ffTaxi));
    rows.add("lblFuelUnit", "Fuel Unit used",
             pickList("cmbFuelUnit",
                      {QStringLiteral("Ltrs"), QStringLiteral("Gallons"), QStringLiteral("Kgs"),
                       QStringLiteral("Lbs")},
                      &F::unitFuel));

    QGroupBox* capacity = frame("fraCapacity", "Fuel Capacity", tab);
    Rows tanks(capacity);
    tanks.add("lblTank1", "Tank 1", field("txtTank1", &F::fuelCapacity1));
    tanks.add("lblTank2", "Tank 2", field("txtTank2", &F::fuelCapacity2));
    tanks.add("lblTank3", "Tank 3", field("txtTank3", &F::fuelCapacity3));
    tanks.add("lblTank4", "Tank 4", field("txtTank4", &F::fuelCapacity4));
    tanks.add("lblTotalUnused", "Total Unused", field("txtTotalUnused", &F::totalUnused));
    capacity->setLayout(tanks.layout());

    auto* layout = new QHBoxLayout(tab);
    auto* left = new QVBoxLayout;
    left->addLayout(rows.layout());
    left->addStretch();
    layout->addLayout(left);
    // Aligned to the top, the frame keeps its own height instead of stretching to that of the
    // longer left column.
    layout->addWidget(capacity, 0, Qt::AlignTop);
    return tab;
}

// Puts the base moment and its unit above three frames side by side. Each frame has its own Rows,
// so the rows are numbered from 0 again in each grid.
QWidget* frmAcdata::momentsTab()
{
    using F = AircraftFields;
    auto* tab = new QWidget(m_tabs);
    tab->setObjectName(QStringLiteral("tabMoments"));
    Rows top(tab);
    top.add("lblBaseMoment", "Aircraft Base moment", field("txtBaseMoment", &F::baseMoment));
    top.add("lblMomentUnit", "Moment unit used",
            pickList("cmbMomentUnit", {QStringLiteral("meters"), QStringLiteral("inches")},
                     &F::unitMoments));

    QGroupBox* seats = frame("fraSeats", "Seats", tab);
    Rows seatRows(seats);
    seatRows.add("lblSeatMoment1", "Pilot row", field("txtSeatMoment1", &F::seats1));
    seatRows.add("lblSeatMoment2", "2nd Row", field("txtSeatMoment2", &F::seats2));
    seatRows.add("lblSeatMoment3", "3rd Row", field("txtSeatMoment3", &F::seats3));
    seatRows.add("lblSeatMoment4", "4th Row", field("txtSeatMoment4", &F::seats4));
    seatRows.add("lblSeatMoment5", "5th Row", field("txtSeatMoment5", &F::seats5));
    seats->setLayout(seatRows.layout());

    QGroupBox* bags = frame("fraBaggage", "Baggage compartments", tab);
    Rows bagRows(bags);
    bagRows.add("lblBagMoment1", "Compartment 1", field("txtBagMoment1", &F::baggage1));
    bagRows.add("lblBagMoment2", "Compartment 2", field("txtBagMoment2", &F::baggage2));
    bagRows.add("lblBagMoment3", "Compartment 3", field("txtBagMoment3", &F::baggage3));
    bagRows.add("lblBagMoment4", "Compartment 4", field("txtBagMoment4", &F::baggage4));
    bags->setLayout(bagRows.layout());

    QGroupBox* tanks = frame("fraFuelTanks", "Fuel Tanks", tab);
    Rows tankRows(tanks);
    tankRows.add("lblTankMoment1", "Tank 1", field("txtTankMoment1", &F::fuelMoment1));
    tankRows.add("lblTankMoment2", "Tank 2", field("txtTankMoment2", &F::fuelMoment2));
    tankRows.add("lblTankMoment3", "Tank 3", field("txtTankMoment3", &F::fuelMoment3));
    tankRows.add("lblTankMoment4", "Tank 4", field("txtTankMoment4", &F::fuelMoment4));
    tanks->setLayout(tankRows.layout());

    auto* frames = new QHBoxLayout;
    frames->addWidget(seats, 0, Qt::AlignTop);
    frames->addWidget(bags, 0, Qt::AlignTop);
    frames->addWidget(tanks, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(tab);
    auto* topRow = new QHBoxLayout;
    topRow->addLayout(top.layout());
    // Takes up the spare width, so the two upper fields do not spread across all three frames.
    topRow->addStretch();
    layout->addLayout(topRow);
    layout->addLayout(frames);
    layout->addStretch();
    return tab;
}

// Brings together the picture, the numeric point table and the tools that draw into the picture.
// The four scale fields come from field() and are therefore stored with the aircraft; From and To
// are working inputs for addLine, are not registered, and are not part of what fields() returns.
QWidget* frmAcdata::envelopeTab()
{
    using F = AircraftFields;
    auto* tab = new QWidget(m_tabs);
    tab->setObjectName(QStringLiteral("tabEnvelope"));
    m_picture = new EnvelopePicture(tab);
    m_txtXorigo = field("txtXorigo", &F::cgXorigo);
    m_txtYorigo = field("txtYorigo", &F::cgYorigo);
    m_txtXaxis = field("txtXaxis", &F::cgXaxis);
    m_txtYaxis = field("txtYaxis", &F::cgYaxis);
    m_txtFrom = new QLineEdit(tab);
    m_txtFrom->setObjectName(QStringLiteral("txtFrom"));
    m_txtTo = new QLineEdit(tab);
    m_txtTo->setObjectName(QStringLiteral("txtTo"));

    Rows scale(tab);
    scale.add("lblXorigo", "X-origo", m_txtXorigo);
    scale.add("lblYorigo", "Y-origo", m_txtYorigo);
    scale.add("lblXaxis", "X-axis", m_txtXaxis);
    scale.add("lblYaxis", "Y-axis", m_txtYaxis);
    scale.add("lblFrom", "From", m_txtFrom);
    scale.add("lblTo", "To", m_txtTo);

    QPushButton* add = plainButton("btnAdd", "A&dd", tab);
    QPushButton* clear = plainButton("btnClear", "&Clear", tab);
    QPushButton* refresh = plainButton("btnRefresh", "&Refresh ", tab);
    QPushButton* paint = plainButton("btnPaint", "&Launch PaintBrush", tab);
    auto* tools = new QGridLayout;
    tools->addWidget(add, 0, 0);
    tools->addWidget(clear, 0, 1);
    tools->addWidget(refresh, 1, 0);
    tools->addWidget(paint, 1, 1);

    auto* right = new QVBoxLayout;
    right->addLayout(scale.layout());
    right->addLayout(tools);
    right->addStretch();
    m_points = new EnvelopePointsEditor(tab);
    auto* layout = new QHBoxLayout(tab);
    layout->addWidget(m_picture, 0, Qt::AlignTop);
    layout->addWidget(m_points, 0, Qt::AlignTop);
    layout->addLayout(right);
    // The overlay follows the table while the pilot types. Rows that do not read as numbers yet
    // are left out of it, without any message.
    connect(m_points, &EnvelopePointsEditor::changed, this,
            [this] { m_picture->setOverlay(m_points->readablePoints()); });

    // Each change in From or To reads the scale fields again, so the picture has the typed scale
    // before Add draws with it. This also happens when addLine itself rewrites the two fields.
    connect(m_txtFrom, &QLineEdit::textChanged, this, [this] { applyScaleFromFields(); });
    connect(m_txtTo, &QLineEdit::textChanged, this, [this] { applyScaleFromFields(); });
    connect(add, &QPushButton::clicked, this, &frmAcdata::addLine);
    connect(clear, &QPushButton::clicked, this, &frmAcdata::clearPicture);
    connect(refresh, &QPushButton::clicked, this, &frmAcdata::refreshPicture);
    connect(paint, &QPushButton::clicked, this, &frmAcdata::launchPaint);
    return tab;
}

// These fields belong to AircraftFlightPlan, a struct of its own, and so have their own table and
// their own pair of show and read methods. The texts are taken as typed; nothing on this tab
// checks them.
QWidget* frmAcdata::flightPlanTab()
{
    using P = AircraftFlightPlan;
    auto* tab = new QWidget(m_tabs);
    tab->setObjectName(QStringLiteral("tabFlightPlan"));
    auto* note = new QLabel(
        QStringLiteral("What the aircraft files in an ICAO flight plan besides its type and "
                       "equipment. Type the indicators without their names (PBN: B2D2S1). A wake "
                       "category from MTOW follows the maximum take-off weight: L up to 7000 kg, "
                       "M above."),
        tab);
    note->setObjectName(QStringLiteral("lblFlightPlanNote"));
    note->setWordWrap(true);

    // Does the work of field() for flight plan members, with a width chosen per field and
    // upper-case typing. It captures by reference, so it must not be kept beyond this method.
    auto planField = [&](const char* name, QString P::*member, int characters) {
        auto* edit = new QLineEdit(tab);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumWidth(widthFor(edit, characters));
        typeInUpperCase(edit);
        m_planFields.push_back({edit, member});
        return edit;
    };
    m_cmbWake = new QComboBox(tab);
    m_cmbWake->setObjectName(QStringLiteral("cmbWake"));
    // The first entry stores no category: the message then takes it from the mass.
    m_cmbWake->addItem(QStringLiteral("From MTOW"), QString());
    // Each entry carries its letter as item data too. showFlightPlanFields and flightPlanFields
    // use the data, not the caption, which is what lets the first entry read "From MTOW" and still
    // stand for an empty value.
    for (const char* wake : {"L", "M", "H", "J"}) {
        m_cmbWake->addItem(QString::fromLatin1(wake), QString::fromLatin1(wake));
    }

    Rows rows(tab);
    rows.add("lblWake", "Wake turbulence category", m_cmbWake);
    rows.add("lblPBN", "PBN/ (RNAV and RNP capability)", planField("txtPBN", &P::pbn, 16));
    rows.add("lblNAV", "NAV/ (other navigation equipment)", planField("txtNAV", &P::nav, 16));
    rows.add("lblCOM", "COM/ (other communication equipment)", planField("txtCOM", &P::com, 16));
    rows.add("lblDAT", "DAT/ (data link)", planField("txtDAT", &P::dat, 16));
    rows.add("lblSUR", "SUR/ (other surveillance equipment)", planField("txtSUR", &P::sur, 16));
    rows.add("lblCODE", "CODE/ (aircraft address, hexadecimal)", planField("txtCODE", &P::code, 8));
    rows.add("lblSEL", "SEL/ (SELCAL code)", planField("txtSEL", &P::sel, 8));
    rows.add("lblPER", "PER/ (performance category)", planField("txtPER", &P::per, 4));
    rows.add("lblColour", "A/ Colour and markings", planField("txtColour", &P::colour, 16));
    rows.add("lblSurvival", "Emergency and survival equipment (R/ S/ J/ D/)",
             planField("txtSurvival", &P::survival, 16));
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(note);
    layout->addLayout(rows.layout());
    layout->addStretch();
    return tab;
}

// Puts the window into add mode and undoes what setStoredAircraft sets: the locked fields, the
// button caption and the enabled Apply. It therefore also works on a window that has already shown
// a stored aircraft.
void frmAcdata::setNewAircraft()
{
    m_mode = AircraftSaveMode::Add;
    setWindowTitle(QStringLiteral("Enter Data for New Aircraft"));
    m_btnOK->setText(QStringLiteral("&OK"));
    m_btnApply->setEnabled(false);
    m_txtReg->setEnabled(true);
    m_txtType->setEnabled(true);
    showFields(newAircraftFields());
    showFlightPlanFields({});
    m_picture->reset();
    // A new aircraft starts with its registration.
    m_tabs->setCurrentIndex(0);
    // Works only because the field was enabled above; a disabled widget cannot take the focus.
    m_txtReg->setFocus();
}

// The order matters here. The fields are filled before the picture is loaded, because
// loadStoredPicture reads the scale from the edits and not from the stored struct.
void frmAcdata::setStoredAircraft(const QString& line, const AircraftFields& stored)
{
    m_mode = AircraftSaveMode::Modify;
    setWindowTitle(QStringLiteral("Modify data for ") + line);
    m_btnOK->setText(QStringLiteral("&Modify"));
    m_btnApply->setEnabled(true);
    showFields(stored);
    // The row's key and its listed type: shown, never changed here.
    m_txtReg->setEnabled(false);
    // A disabled edit still holds its text, so fields() passes the registration and type on to the
    // save as they were loaded.
    m_txtType->setEnabled(false);
    // Blanks first, so that a failed read of the flight plan row does not leave the values of the
    // aircraft shown before.
    showFlightPlanFields({});
    guarded(m_ctx.prompter,
            [&] { showFlightPlanFields(readFlightPlanFields(m_ctx.db, stored.registration)); });
    // A missing picture is reported only after the fields are filled, and the window stays usable.
    if (!loadStoredPicture(stored.registration)) {
        m_ctx.prompter.message(QStringLiteral("CG Envelope graph for ") + stored.registration +
                               QStringLiteral(" was not found or contained errors"));
    }
}

// Returns true only if both the picture and its scale could be used. Without a usable file the
// picture ends up reset; with a good file but an unreadable scale the loaded picture stays, no
// scale is set, and the result is still false.
bool frmAcdata::loadStoredPicture(const QString& registration)
{
    m_picture->reset();
    // The registration becomes part of a file name, so a name that does not pass this check never
    // reaches the file lookup.
    if (!isPlainEnvelopeName(registration)) {
        return false;
    }
    const QString file = existingEnvelopeFile(workDir(), registration);
    if (file.isEmpty() || !m_picture->load(file)) {
        m_picture->reset();
        return false;
    }
    const auto scale = envelopeScaleFromTexts(m_txtXorigo->text(), m_txtYorigo->text(),
                                              m_txtXaxis->text(), m_txtYaxis->text());
    if (!scale) {
        return false;
    }
    m_picture->setScale(*scale);
    return true;
}

void frmAcdata::showFields(const AircraftFields& f)
{
    for (const LineField& field : m_lineFields) {
        field.edit->setText(f.*field.member);
        // setText leaves the cursor at the end; moving it to the start shows the beginning of a
        // text longer than its field.
        field.edit->setCursorPosition(0);
    }
    for (PickField& pick : m_pickFields) {
        pick.stored = f.*pick.member;
        // The match ignores case: a stored "kg" selects "Kg" and is saved as "Kg". A text without
        // an entry, say "Litres" for the fuel unit, gives index -1, which shows no choice, and
        // pick.stored keeps it for fields().
        pick.box->setCurrentIndex(pick.box->findText(pick.stored, Qt::MatchFixedString));
    }
    m_txtComment->setPlainText(f.comment);
    m_points->setPoints(f.envelope);
}

void frmAcdata::showFlightPlanFields(const AircraftFlightPlan& f)
{
    for (const PlanField& field : m_planFields) {
        field.edit->setText(f.*field.member);
        field.edit->setCursorPosition(0);
    }
    // Trimmed and in upper case before the lookup, so " m " selects M. An empty value finds the
    // "From MTOW" entry, whose data is empty.
    const QString stored = f.wake.trimmed().toUpper();
    if (m_cmbWake->findData(stored) < 0) {
        // Kept as it came (an imported value, say), so that saving does not change it unseen.
        m_cmbWake->addItem(stored, stored);
    }
    // Looks the value up again because it may only just have been added. An added entry stays in
    // the list as long as the window lives, so showing the same value later finds it and adds no
    // second one.
    m_cmbWake->setCurrentIndex(m_cmbWake->findData(stored));
}

AircraftFlightPlan frmAcdata::flightPlanFields() const
{
    AircraftFlightPlan f;
    for (const PlanField& field : m_planFields) {
        f.*field.member = field.edit->text();
    }
    // The data of the entry, not its caption: "From MTOW" yields an empty string.
    f.wake = m_cmbWake->currentData().toString();
    return f;
}

// Collects the window's texts as they stand, without checking numbers. It can be called at any
// time, even while the envelope table holds half-typed rows.
AircraftFields frmAcdata::fields() const
{
    AircraftFields f;
    for (const LineField& field : m_lineFields) {
        f.*field.member = field.edit->text();
    }
    for (const PickField& pick : m_pickFields) {
        // With no choice made, the text that came from the row goes back unchanged, so saving an
        // aircraft with an unlisted unit does not lose it.
        f.*pick.member = pick.box->currentIndex() >= 0 ? pick.box->currentText() : pick.stored;
    }
    f.comment = m_txtComment->toPlainText();
    QString problem;
    // If the table as a whole does not parse, only its readable rows are returned and the problem
    // text is dropped. That is why save() checks the table itself before it calls this.
    f.envelope = envelopeFromTexts(m_points->texts(), problem).value_or(m_points->readablePoints());
    return f;
}

int frmAcdata::helpTopic() const
{
    const int tab = m_tabs->currentIndex();
    // With seven tabs the envelope has index 5 and gives 10 + 5 = 15; the flight plan has index 6,
    // which equals count() - 1, and gives 10.
    return tab == m_tabs->count() - 1 ? kFirstHelpTopic : kFirstHelpTopic + tab;
}

QString frmAcdata::workDir() const
{
    // Asked from the database on each call and not kept in the window.
    return workingFolder(m_ctx.db);
}

// Passes the four scale texts to the picture if they form a valid scale. If they do not, as
// happens halfway through typing, the picture keeps the scale it had and nothing is reported.
void frmAcdata::applyScaleFromFields()
{
    if (const auto scale = envelopeScaleFromTexts(m_txtXorigo->text(), m_txtYorigo->text(),
                                                  m_txtXaxis->text(), m_txtYaxis->text())) {
        m_picture->setScale(*scale);
    }
}

void frmAcdata::addLine()
{
    const auto from = parseEnvelopePoint(m_txtFrom->text());
    const auto to = parseEnvelopePoint(m_txtTo->text());
    // An unreadable or empty end point makes Add do nothing: no line, no message, and both fields
    // keep their text.
    if (!from || !to) {
        return;
    }
    m_picture->drawLine(*from, *to);
    // The next corner typed into To continues the outline from this one.
    m_txtFrom->setText(m_txtTo->text());
    // To is copied before it is cleared. After a line from A to B, From holds B and To is empty,
    // so typing C and pressing Add draws B to C.
    m_txtTo->clear();
}

// Loads the blank picture in place of the drawn one and sets the typed scale on it. The aircraft's
// own file is not written here, so Refresh can still bring back the picture last stored.
void frmAcdata::clearPicture()
{
    if (m_picture->load(blankEnvelopeFile(workDir()))) {
        applyScaleFromFields();
    }
}

// Reads the aircraft's picture from the working folder again, which is how changes made in the
// paint program get into this window. Lines drawn here since the file was last written are
// replaced.
void frmAcdata::refreshPicture()
{
    const QString registration = m_txtReg->text();
    guarded(m_ctx.prompter, [&] {
        const QString file = existingEnvelopeFile(workDir(), registration);
        if (file.isEmpty() || !m_picture->load(file)) {
            m_ctx.prompter.message(QStringLiteral("The envelope picture of %1 could not be "
                                                  "loaded from %2.BMP in the working folder.")
                                       .arg(registration, registration),
                                   MessageIcon::Exclamation);
        }
    });
}

void frmAcdata::launchPaint()
{
    const QString registration = m_txtReg->text();
    // The file is named after the registration, so without one there is nowhere to write the
    // picture.
    if (registration.isEmpty()) {
        m_ctx.prompter.message(
            QStringLiteral("You have not defined aircraft registration number yet"),
            MessageIcon::Exclamation);
        return;
    }
    guarded(m_ctx.prompter, [&] {
        // The lines drawn so far reach the paint program through the file.
        const QString file = envelopeFileForWriting(workDir(), registration);
        // Written before the launch and whatever its outcome, since both failure messages tell the
        // pilot that the picture is saved. save() later passes on the picture held in this window,
        // so edits made in the paint program count only once Refresh has loaded them.
        writeFileAtomically(file, m_picture->bmpBytes());
        switch (launchPaintProgram(m_ctx.settings, m_ctx.launcher, file)) {
        case PaintLaunch::Started:
            break;
        case PaintLaunch::NotStarted:
            m_ctx.prompter.message(QStringLiteral("The paint program '%1' could not be started. "
                                                  "The picture is saved in %2.")
                                       .arg(paintProgram(m_ctx.settings), file),
                                   MessageIcon::Exclamation);
            break;
        case PaintLaunch::NoProgram:
            m_ctx.prompter.message(
                QStringLiteral("No paint program is installed: the desktop has none for BMP "
                               "pictures. Install one (for example KolourPaint or Pinta) to draw "
                               "the envelope. The picture is saved in %1.")
                    .arg(file),
                MessageIcon::Exclamation);
            break;
        }
    });
}

// Returns true only when SaveAircraft reports success. The envelope table is checked first and on
// its own, because fields() would otherwise quietly leave out rows that do not read as numbers.
bool frmAcdata::save()
{
    // Stays false if the guarded block ends early, so OK then leaves the window open.
    bool saved = false;
    QString problem;
    if (!envelopeFromTexts(m_points->texts(), problem)) {
        m_ctx.prompter.message(problem, MessageIcon::Exclamation, MessageButtons::Ok,
                               QStringLiteral("Error Entering Values"));
        // The parent of the point table is the envelope page, so this brings the rows to be
        // corrected into view from whichever tab the save was started.
        m_tabs->setCurrentWidget(m_points->parentWidget());
        return false;
    }
    guarded(m_ctx.prompter, [&] {
        // The mode set by setNewAircraft or setStoredAircraft tells SaveAircraft whether to add or
        // modify. Row, picture and flight plan go in one call, so they come from the same state of
        // the window.
        saved = SaveAircraft(m_ctx.db, m_ctx.prompter, workDir(), m_mode, fields(),
                             m_picture->bmpBytes(), flightPlanFields());
    });
    return saved;
}

} // namespace corvane
