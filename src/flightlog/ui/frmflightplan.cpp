// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/ui/frmflightplan.h"

#include "base/error.h"
#include "base/prompter.h"
#include "base/safefile.h"
#include "base/ui/filedialog.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/uppercase.h"
#include "base/writeguard.h"
#include "flightlog/flightplanform.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Shows a flight plan as a modal form, lets the user fill in what belongs to this one flight, and
// offers the finished message for copying or saving. The constructor fills the input fields, lays
// out the boxes and connects the signals, in that order, then makes the first message. From then
// on each edit runs refreshMessage, which collects the inputs through flight(), rebuilds m_message
// and writes its items into the read-only widgets listed in m_shown. The copy and save handlers
// work from that stored m_message, so what they hand out is what the form last showed.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The buddy makes the '&' letter of a caption a shortcut to its field: Alt+R on "Flight
    // &rules" moves the focus to the rules box.
    label->setBuddy(buddy);
    return label;
}

// One item of the paper form: its number and name over its fields, each with its caption.
QGroupBox* item(const QString& title, const QList<QPair<QString, QWidget*>>& fields,
                QWidget* parent)
{
    // Adding a field to the grid makes this box its Qt parent, whatever parent it was created
    // with, so the box then owns both captions and fields.
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    int column = 0;
    for (const auto& [text, field] : fields) {
        grid->addWidget(caption(text, field, box), 0, column);
        grid->addWidget(field, 1, column);
        ++column;
    }
    return box;
}

QString flightPlanFileName(const FlightPlanItems& items, const QString& extension)
{
    // Plain letters and digits only (the items are checked): a name that stays in the folder.
    const QString name =
        QStringLiteral("FPL_%1_%2%3").arg(items.identification, items.departure, items.destination);
    QString safe;
    for (const QChar c : name) {
        // Letters here are Unicode letters, so accented ones stay, while a slash, dot, hyphen or
        // space becomes '_': an identification of AB-12 gives FPL_AB_12_ and the two aerodromes.
        safe += c.isLetterOrNumber() || c == u'_' ? c : QChar(u'_');
    }
    // The extension is added after the filter, which would have turned its dot into '_'.
    return safe + extension;
}

} // namespace

// The input widgets are created in the initialiser list because setUpFields and the build methods
// use them at once. Of the input, the flight part only gives the starting values; refreshMessage
// later replaces it with what the fields hold.
frmFlightPlan::frmFlightPlan(Prompter& prompter, const FlightPlanInput& input,
                             const QString& workDir, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_input(input), m_workDir(workDir),
      m_cmbRules(new QComboBox(this)), m_cmbType(new QComboBox(this)),
      m_txtEOBT(new QLineEdit(this)), m_dateDOF(new QDateEdit(this)), m_txtPOB(new QLineEdit(this)),
      m_txtRemarks(new QLineEdit(this)), m_txtMessage(new QPlainTextEdit(this)),
      m_lblRefusals(new QLabel(this)),
      m_btnCopy(new QPushButton(QStringLiteral("&Copy Message"), this)),
      m_btnSaveText(new QPushButton(QStringLiteral("Save as &Text..."), this)),
      m_btnSavePdf(new QPushButton(QStringLiteral("Save as &PDF..."), this)),
      m_btnClose(new QPushButton(QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("frmFlightPlan"));
    HelpWindow::setPageFor(this, QStringLiteral("flightplan"));
    setWindowTitle(QStringLiteral("ICAO Flight Plan"));
    setModal(true);
    setUpFields(input.flight);
    QVBoxLayout* form = buildItems();
    QGroupBox* messageBox = buildMessageBox();
    QHBoxLayout* buttons = buildButtons();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(messageBox);
    layout->addLayout(buttons);
    connectSignals();
    // Filling the fields came before the signals were connected, so nothing has made a message
    // yet. This call does, and it must follow buildItems, which registers the widgets it fills.
    refreshMessage();
}

// The fields of this flight, filled from the route's choices.
void frmFlightPlan::setUpFields(const FlightPlanFlight& flight)
{
    m_cmbRules->setObjectName(QStringLiteral("cmbRules"));
    m_cmbRules->addItems({"I", "V", "Y", "Z"});
    // The box is not editable, so a text that is not in its list changes nothing and the first
    // entry, "I", stays selected. The type of flight below falls back to "G" in the same way.
    m_cmbRules->setCurrentText(flight.rules);
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    m_cmbType->addItems({"G", "S", "N", "M", "X"});
    m_cmbType->setCurrentText(flight.type);
    m_txtEOBT->setObjectName(QStringLiteral("txtEOBT"));
    // Limits what can be typed to four digits. Zero digits are accepted too, so the field can be
    // emptied again.
    m_txtEOBT->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
    m_txtEOBT->setPlaceholderText(QStringLiteral("HHMM"));
    m_txtEOBT->setText(flight.eobt);
    m_dateDOF->setObjectName(QStringLiteral("dateDOF"));
    m_dateDOF->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dateDOF->setCalendarPopup(true);
    // Without a valid date the form starts at today's date in UTC, the same clock as the EOBT
    // field, which near midnight can differ from the local date.
    m_dateDOF->setDate(flight.dateOfFlight.isValid() ? flight.dateOfFlight
                                                     : QDateTime::currentDateTimeUtc().date());
    m_txtPOB->setObjectName(QStringLiteral("txtPOB"));
    // At most three digits can be typed, so the number flight() reads from them stays within 0 to
    // 999.
    m_txtPOB->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
    m_txtPOB->setPlaceholderText(QStringLiteral("TBN"));
    // An unset number leaves the field empty with its TBN hint showing, and flight() turns the
    // empty field back into an unset number. Writing 0 here would lose that difference.
    if (flight.personsOnBoard) {
        m_txtPOB->setText(QString::number(*flight.personsOnBoard));
    }
    m_txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
    typeInUpperCase(m_txtRemarks);
    m_txtRemarks->setText(flight.remarks);
    const int charWidth = QFontMetrics(font()).horizontalAdvance(QLatin1Char('W'));
    for (QWidget* w : {static_cast<QWidget*>(m_cmbRules), static_cast<QWidget*>(m_cmbType),
                       static_cast<QWidget*>(m_txtEOBT), static_cast<QWidget*>(m_txtPOB)}) {
        // Room for five of the wide letter W plus 12 pixels for the frame, so the longest entry
        // typed here, four digits, is not cut off.
        w->setMinimumWidth(charWidth * 5 + 12);
    }
}

// The items in the paper form's order, each a box of captioned fields.
QVBoxLayout* frmFlightPlan::buildItems()
{
    using I = FlightPlanItems;
    // Created without a parent; the constructor's addLayout call hands it to the dialog's own
    // layout. Each shown() call below both creates a read-only field and registers it for
    // refreshMessage, while the m_ widgets among them are the inputs.
    auto* form = new QVBoxLayout;
    auto* row1 = new QHBoxLayout;
    row1->addWidget(
        item(QStringLiteral("7 Aircraft identification"),
             {{QStringLiteral("Identification"), shown("txtIdent", &I::identification)}}, this));
    row1->addWidget(item(QStringLiteral("8 Flight rules and type"),
                         {{QStringLiteral("Flight &rules"), m_cmbRules},
                          {QStringLiteral("T&ype of flight"), m_cmbType}},
                         this));
    form->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    QLineEdit* acType = shown("txtAcType", &I::aircraftType);
    QLineEdit* wake = shown("txtWake", &I::wake);
    row2->addWidget(item(QStringLiteral("9 Aircraft"),
                         {{QStringLiteral("Type of aircraft"), acType},
                          {QStringLiteral("Wake turbulence cat."), wake}},
                         this));
    QLineEdit* equipment = shown("txtEquipment", &I::equipment);
    row2->addWidget(
        item(QStringLiteral("10 Equipment"), {{QStringLiteral("Equipment"), equipment}}, this));
    QLineEdit* departure = shown("txtDeparture", &I::departure);
    row2->addWidget(
        item(QStringLiteral("13 Departure"),
             {{QStringLiteral("Aerodrome"), departure}, {QStringLiteral("&EOBT (UTC)"), m_txtEOBT}},
             this));
    form->addLayout(row2);
    addRouteItems(form);
    return form;
}

// Items 15 to 19: the route, the destination, other and supplementary information.
void frmFlightPlan::addRouteItems(QVBoxLayout* form)
{
    using I = FlightPlanItems;
    QLineEdit* speed = shown("txtSpeed", &I::speed);
    QLineEdit* level = shown("txtLevel", &I::level);
    QPlainTextEdit* route = shownText("txtRoute", 3, &I::route);
    QGroupBox* item15 = item(QStringLiteral("15 Route"),
                             {{QStringLiteral("Cruising speed"), speed},
                              {QStringLiteral("Level"), level},
                              {QStringLiteral("Route"), route}},
                             this);
    // Column 2 is the route, which takes all the spare width while speed and level keep theirs.
    // The cast holds because item() gives its box a QGridLayout; the column numbers follow the
    // order of the fields in the list above and must change with it.
    static_cast<QGridLayout*>(item15->layout())->setColumnStretch(2, 1);
    form->addWidget(item15);

    QLineEdit* destination = shown("txtDestination", &I::destination);
    QLineEdit* eet = shown("txtEET", &I::eet);
    QLineEdit* alternate = shown("txtAlternate", &I::alternate);
    QLineEdit* alternate2 = shown("txtAlternate2", &I::secondAlternate);
    form->addWidget(item(QStringLiteral("16 Destination"),
                         {{QStringLiteral("Aerodrome"), destination},
                          {QStringLiteral("Total EET"), eet},
                          {QStringLiteral("Alternate"), alternate},
                          {QStringLiteral("2nd alternate"), alternate2}},
                         this));

    QPlainTextEdit* other = shownText("txtOther", 2, &I::otherInformation);
    QGroupBox* item18 = item(QStringLiteral("18 Other information"),
                             {{QStringLiteral("Indicators"), other},
                              {QStringLiteral("&Date of flight"), m_dateDOF},
                              {QStringLiteral("Re&marks (RMK/)"), m_txtRemarks}},
                             this);
    // The indicators and the remarks share the spare width two to one, and the date between them
    // keeps its own.
    static_cast<QGridLayout*>(item18->layout())->setColumnStretch(0, 2);
    static_cast<QGridLayout*>(item18->layout())->setColumnStretch(2, 1);
    form->addWidget(item18);

    QLineEdit* endurance = shown("txtEndurance", &I::endurance);
    QLineEdit* survival = shown("txtSurvival", &I::survival);
    QLineEdit* colour = shown("txtColour", &I::colour);
    form->addWidget(item(QStringLiteral("19 Supplementary information"),
                         {{QStringLiteral("Endurance"), endurance},
                          {QStringLiteral("Persons on &board"), m_txtPOB},
                          {QStringLiteral("Survival equipment"), survival},
                          {QStringLiteral("Colour and markings"), colour}},
                         this));
}

// The message as it will be sent, or what keeps it from being filed.
QGroupBox* frmFlightPlan::buildMessageBox()
{
    // The message and the refusals share this box, and refreshMessage shows one of them at a time.
    m_txtMessage->setObjectName(QStringLiteral("txtMessage"));
    m_txtMessage->setReadOnly(true);
    m_txtMessage->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without wrapping, the line breaks on screen are the message's own. The minimum width below
    // is worked out from FlightPlanLineLength in the same fixed-pitch font, so a full line fits
    // without scrolling.
    m_txtMessage->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFontMetrics fixed(m_txtMessage->font());
    m_txtMessage->setMinimumWidth(fixed.horizontalAdvance(QString(FlightPlanLineLength, u'W')) +
                                  40);
    // Nine lines of text are visible; a longer message scrolls.
    m_txtMessage->setFixedHeight(fixed.lineSpacing() * 9 + 12);
    m_lblRefusals->setObjectName(QStringLiteral("lblRefusals"));
    m_lblRefusals->setWordWrap(true);
    m_lblRefusals->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0); font-weight: bold;"));
    auto* messageBox = new QGroupBox(QStringLiteral("Message as it will be sent"), this);
    auto* messageLayout = new QVBoxLayout(messageBox);
    messageLayout->addWidget(m_txtMessage);
    messageLayout->addWidget(m_lblRefusals);
    return messageBox;
}

QHBoxLayout* frmFlightPlan::buildButtons()
{
    m_btnCopy->setObjectName(QStringLiteral("btnCopy"));
    m_btnSaveText->setObjectName(QStringLiteral("btnSaveText"));
    m_btnSavePdf->setObjectName(QStringLiteral("btnSavePdf"));
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {m_btnCopy, m_btnSaveText, m_btnSavePdf, m_btnClose}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a line
        // edit would then press one of them, for instance copying the message while the user is
        // still typing.
        b->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCopy);
    buttons->addWidget(m_btnSaveText);
    buttons->addWidget(m_btnSavePdf);
    buttons->addWidget(m_btnClose);
    return buttons;
}

// Every change of this flight's fields makes the message anew.
void frmFlightPlan::connectSignals()
{
    // Only the input widgets are connected. The read-only ones are not, so refreshMessage can
    // rewrite them without setting itself off again. A new input field needs a connection here and
    // a line in flight(), or its edits will not reach the message.
    connect(m_cmbRules, &QComboBox::currentTextChanged, this, &frmFlightPlan::refreshMessage);
    connect(m_cmbType, &QComboBox::currentTextChanged, this, &frmFlightPlan::refreshMessage);
    connect(m_txtEOBT, &QLineEdit::textChanged, this, &frmFlightPlan::refreshMessage);
    connect(m_dateDOF, &QDateEdit::dateChanged, this, &frmFlightPlan::refreshMessage);
    connect(m_txtPOB, &QLineEdit::textChanged, this, &frmFlightPlan::refreshMessage);
    connect(m_txtRemarks, &QLineEdit::textChanged, this, &frmFlightPlan::refreshMessage);
    connect(m_btnCopy, &QPushButton::clicked, this, &frmFlightPlan::copyMessage);
    connect(m_btnSaveText, &QPushButton::clicked, this, &frmFlightPlan::saveText);
    connect(m_btnSavePdf, &QPushButton::clicked, this, &frmFlightPlan::savePdf);
    // There is nothing to accept in this form, so Close ends it just as Escape does.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Creates an empty read-only field and pairs it with the item it displays. The member pointer lets
// refreshMessage fill all such fields in one loop, so adding an item to the form takes one call
// here and no further code.
QLineEdit* frmFlightPlan::shown(const char* name, QString FlightPlanItems::*member)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // Tab passes over the field and goes from input to input, while a click still gives it the
    // focus to select and copy its text.
    edit->setFocusPolicy(Qt::ClickFocus);
    m_shown.push_back({edit, member});
    return edit;
}

// The counterpart of shown() for items that may need several lines; its height is fixed at the
// given number of lines plus 12 pixels for the frame.
QPlainTextEdit* frmFlightPlan::shownText(const char* name, int lines,
                                         QString FlightPlanItems::*member)
{
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // Tab moves on to the next widget instead of being taken as a key for the text.
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * lines + 12);
    m_shown.push_back({edit, member});
    return edit;
}

FlightPlanFlight frmFlightPlan::flight() const
{
    FlightPlanFlight f;
    f.rules = m_cmbRules->currentText();
    f.type = m_cmbType->currentText();
    f.eobt = m_txtEOBT->text();
    f.dateOfFlight = m_dateDOF->date();
    // An empty field leaves the number unset, which is not the same as 0 persons; toInt on the
    // empty text would have given 0.
    if (!m_txtPOB->text().isEmpty()) {
        f.personsOnBoard = m_txtPOB->text().toInt();
    }
    f.remarks = m_txtRemarks->text();
    return f;
}

void frmFlightPlan::refreshMessage()
{
    // Works on a copy, so the route part of m_input stays as the form received it and each message
    // starts from the same data, with only the flight part replaced.
    FlightPlanInput in = m_input;
    in.flight = flight();
    m_message = buildFlightPlanMessage(in);
    // The items are written even when the message is refused, so the form shows what is there
    // while the user completes the rest.
    for (const auto& [widget, member] : m_shown) {
        const QString text = m_message.items.*member;
        // The two widget classes share no function for setting their text, so the stored pointer
        // is cast to each in turn. A widget of a third class would be passed over and stay empty.
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->setText(text);
            // Setting the text leaves the cursor at its end, and a text longer than the field
            // would show only its tail.
            line->setCursorPosition(0);
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
            box->setPlainText(text);
        }
    }
    // An empty list of refusals is the one test for a message that can be filed. It decides here
    // which of text and refusals is visible and which buttons work, and the copy and save handlers
    // apply it again.
    const bool fileable = m_message.refusals.isEmpty();
    m_txtMessage->setPlainText(m_message.text);
    m_lblRefusals->setText(fileable ? QString()
                                    : QStringLiteral("The message cannot be filed yet:\n") +
                                          m_message.refusals.join(QLatin1Char('\n')));
    m_lblRefusals->setVisible(!fileable);
    m_txtMessage->setVisible(fileable);
    for (QPushButton* b : {m_btnCopy, m_btnSaveText, m_btnSavePdf}) {
        b->setEnabled(fileable);
    }
}

void frmFlightPlan::copyMessage()
{
    // The button is disabled while there are refusals; the test keeps the clipboard unchanged if
    // the slot is reached in another way.
    if (m_message.refusals.isEmpty()) {
        QApplication::clipboard()->setText(m_message.text);
    }
}

// Returns an empty path when the user cancels, which the callers take as a sign to stop without a
// message. The dialog opens in the work folder with the given name filled in, and any extension
// other than ".pdf" gets the text file filter.
QString frmFlightPlan::chooseFile(const QString& title, const QString& name,
                                  const QString& extension)
{
    QString path = FileDialog::instance().getSaveFileName(
        this, title, QDir(m_workDir).filePath(name),
        extension == u".pdf" ? QStringLiteral("PDF files (*.pdf)")
                             : QStringLiteral("Text files (*.txt)"));
    if (!path.isEmpty() && !path.endsWith(extension, Qt::CaseInsensitive)) {
        path += extension;
    }
    return path;
}

void frmFlightPlan::saveText()
{
    guarded(m_prompter, [&] {
        if (!m_message.refusals.isEmpty()) {
            return;
        }
        const QString path = chooseFile(QStringLiteral("Save as Text"),
                                        flightPlanFileName(m_message.items, QStringLiteral(".txt")),
                                        QStringLiteral(".txt"));
        if (path.isEmpty()) {
            return;
        }
        // A cancelled dialog has already returned, so an Error caught here comes from checking or
        // writing the target, and the user is told which file was not saved and why. Other
        // exceptions pass on to guarded.
        try {
            checkWriteTarget(path);
            // The file ends with a line feed that the copied message does not have.
            writeFileSafely(path, (m_message.text + QLatin1Char('\n')).toUtf8());
        } catch (const Error& e) {
            m_prompter.message(
                QStringLiteral("The text file was not saved.\n\n%1").arg(e.description()),
                MessageIcon::Exclamation);
        }
    });
}

void frmFlightPlan::savePdf()
{
    guarded(m_prompter, [&] {
        if (!m_message.refusals.isEmpty()) {
            return;
        }
        const QString path = chooseFile(QStringLiteral("Save as PDF"),
                                        flightPlanFileName(m_message.items, QStringLiteral(".pdf")),
                                        QStringLiteral(".pdf"));
        if (path.isEmpty()) {
            return;
        }
        try {
            // The PDF is made from the separate items, not from the message text that saveText
            // writes. Both come from the same m_message, so they describe the same flight.
            writeFlightPlanPdf(path, m_message.items);
        } catch (const Error& e) {
            m_prompter.message(
                QStringLiteral("The PDF file was not saved.\n\n%1").arg(e.description()),
                MessageIcon::Exclamation);
        }
    });
}

} // namespace corvane
