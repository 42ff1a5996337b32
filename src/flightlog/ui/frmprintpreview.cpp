// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/ui/frmprintpreview.h"

#include "base/filefolders.h"
#include "base/prompter.h"
#include "base/twips.h"
#include "base/ui/filedialog.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "flightlog/cgplot.h"
#include "flightlog/loadingchecks.h"
#include "flightlog/mapfile.h"
#include "flightlog/sheetprinter.h"
#include "flightlog/ui/routemappane.h"
#include "flightlog/weightbalance.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Builds the modal preview of a flight log and sends its sheets to a printer or a PDF file. The
// constructor copies the log and creates the widgets, then buildTabs and buildButtons fill and
// arrange them. The open tab is the state both outputs share: print and saveAsPdf ask
// selectedSheets for the sheet that belongs to it, while a PDF of the whole log takes allSheets.
// Both run inside guarded and turn an Error from the output into a message, and neither closes the
// dialog.
QPlainTextEdit* sheetBox(const char* name, const QString& text, QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint asks for another typewriter face, so the
    // columns of the sheet still line up.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    font.setPointSizeF(7.8);
    box->setFont(font);
    // A wrapped line would break the columns, so long lines scroll sideways instead.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Shown and scrolled, never edited: the box takes no focus and no typing.
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    // Must follow setReadOnly, which sets the interaction flags itself and would leave text
    // selectable by mouse.
    box->setTextInteractionFlags(Qt::NoTextInteraction);
    QString shown = text;
    // Only this copy gets bare line feeds; the log's own text, which the printed sheets are made
    // from, keeps its line ends.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(shown);
    return box;
}

} // namespace

// The route map pane is the one widget missing from the initialiser list: buildTabs creates it, so
// nothing may use m_picRouteMap before that call.
frmPrintPreview::frmPrintPreview(Prompter& prompter, const FlightLog& log, const QString& workDir,
                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_prompter(prompter), m_log(log), m_workDir(workDir), m_SSTab1(new QTabWidget(this)),
      m_txtNavLog(sheetBox("txtNavLog", log.navigationLog, this)),
      m_txtWeightBalance(sheetBox("txtWeightBalance", log.weightBalance, this)),
      m_picCGenv(new QLabel(this)), m_lblFuelWarning(new QLabel(this)),
      m_lblLoadingChecks(new QLabel(this)), m_btnPrint(new QPushButton(this)),
      m_btnSavePdf(new QPushButton(QStringLiteral("Save as &PDF..."), this)),
      m_chkCurrentSheet(new QCheckBox(QStringLiteral("Current sheet &only"), this)),
      m_btnCancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    HelpWindow::setPageFor(this, QStringLiteral("flightlog"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setModal(true);
    // The default probe; setPrinterProbe replaces it.
    m_hasPrinter = [] { return !QPrinterInfo::defaultPrinter().isNull(); };

    buildTabs(log);
    QHBoxLayout* buttons = buildButtons(log);
    // Failed loading checks as a red band above the tabs, whichever tab is open.
    const QStringList failed = failedCheckMessages(log.checks);
    m_lblLoadingChecks->setObjectName(QStringLiteral("lblLoadingChecks"));
    m_lblLoadingChecks->setText(failed.join(QLatin1Char('\n')));
    m_lblLoadingChecks->setWordWrap(true);
    m_lblLoadingChecks->setMargin(6);
    m_lblLoadingChecks->setAutoFillBackground(true);
    m_lblLoadingChecks->setStyleSheet(
        QStringLiteral("background-color: rgb(200, 0, 0); color: white; font-weight: bold;"));
    // With no failed checks the band is hidden and takes no room in the layout, so the tabs start
    // at the top edge.
    m_lblLoadingChecks->setVisible(!failed.isEmpty());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblLoadingChecks);
    layout->addWidget(m_SSTab1, 1);
    layout->addLayout(buttons);

    // Opens at the size the sheets were laid out for; the pilot may make it larger to read more
    // of a long log at once, or smaller on a small screen.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    // A twip is 1/1440 inch, so 9288 by 6288 is 6.45 by about 4.37 inches, or roughly 619 by 419
    // pixels at 96 dpi.
    resize(twipsToPixels(9288, logicalDpiX()), twipsToPixels(6288, logicalDpiX()));
    // The larger value wins in each direction: a hint of 400 by 500 gives a minimum of 480 by 500.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(480, 360)));

    connect(m_btnPrint, &QPushButton::clicked, this, &frmPrintPreview::print);
    // The box is read at the moment of the click; ticked, it passes false and only the open tab's
    // sheet is saved.
    connect(m_btnSavePdf, &QPushButton::clicked, this,
            [this] { saveAsPdf(!m_chkCurrentSheet->isChecked()); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The three sheets and the route map, a tab each, opening on the navigation log.
void frmPrintPreview::buildTabs(const FlightLog& log)
{
    m_SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The navigation log must stay the first tab, because selectedSheets and saveAsPdf recognise
    // it by index 0. The map is recognised by its widget, so its place is free.
    m_SSTab1->addTab(m_txtNavLog, QStringLiteral("&Navigation log"));
    m_SSTab1->addTab(m_txtWeightBalance, QStringLiteral("&Weight and Balance Sheet"));

    auto* cgPage = new QWidget(this);
    m_picCGenv->setObjectName(QStringLiteral("picCGenv"));
    // Fixed to the size of the image, so the plot is neither cropped nor stretched when the dialog
    // is resized.
    m_picCGenv->setFixedSize(log.cgPlot.size());
    m_picCGenv->setPixmap(QPixmap::fromImage(log.cgPlot));
    auto* label1 = new QLabel(
        QStringLiteral("Location of the red lines indicate the position of the center of gravity "
                       "in relation to the take off weight. The lines should cross within the CG "
                       "graph, otherwise the plane is overweight or off balance."),
        cgPage);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    auto* cgLayout = new QHBoxLayout(cgPage);
    cgLayout->addWidget(m_picCGenv, 0, Qt::AlignTop);
    cgLayout->addWidget(label1, 1, Qt::AlignTop);
    m_SSTab1->addTab(cgPage, QStringLiteral("&CG Envelope"));
    // The route map prints on a page of its own after the sheets.
    m_picRouteMap = new RouteMapPane(this);
    m_picRouteMap->setRouteMap(log.routeMap);
    m_SSTab1->addTab(m_picRouteMap, QStringLiteral("&Route Map"));
    m_SSTab1->setCurrentIndex(0);
}

QHBoxLayout* frmPrintPreview::buildButtons(const FlightLog& log)
{
    // The flag of the fuel distribution, where the pilot cannot miss it.
    m_lblFuelWarning->setObjectName(QStringLiteral("lblFuelWarning"));
    m_lblFuelWarning->setText(InsufficientCapacityWarning.trimmed());
    m_lblFuelWarning->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0); font-weight: bold;"));
    m_lblFuelWarning->setVisible(log.insufficientCapacity);

    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    m_btnPrint->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_btnPrint->setText(QStringLiteral("Print"));
    m_btnPrint->setToolTip(QStringLiteral("Print Logs "));
    m_btnPrint->setDefault(true);
    // The other push buttons turn auto-default off, so Enter still prints when one of them has the
    // focus.
    m_btnPrint->setAutoDefault(true);
    m_btnSavePdf->setObjectName(QStringLiteral("btnSavePdf"));
    m_btnSavePdf->setAutoDefault(false);
    m_btnSavePdf->setToolTip(QStringLiteral("Save the whole flight log in one PDF file"));
    m_chkCurrentSheet->setObjectName(QStringLiteral("chkCurrentSheet"));
    m_chkCurrentSheet->setToolTip(QStringLiteral("Save only the sheet shown"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_btnCancel->setText(QStringLiteral("Return"));
    m_btnCancel->setToolTip(QStringLiteral("Return to Route Editor"));
    m_btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    // While shown, the warning takes the spare width and keeps the buttons together at the right.
    buttons->addWidget(m_lblFuelWarning, 1);
    buttons->addWidget(m_btnPrint);
    buttons->addWidget(m_btnSavePdf);
    buttons->addWidget(m_chkCurrentSheet);
    buttons->addWidget(m_btnCancel);
    return buttons;
}

// Returns a list of exactly one sheet, in the form that both the printer and the PDF writer are
// given.
QList<PrintedSheet> frmPrintPreview::selectedSheets() const
{
    // The CG tab prints what the weight and balance tab prints: the sheet with its plot.
    if (m_SSTab1->currentIndex() == 0) {
        return {navigationLogSheet(m_log)};
    }
    if (m_SSTab1->currentWidget() == m_picRouteMap) {
        return {mapSheet()};
    }
    // Whatever is neither the first tab nor the map ends here, so a new tab with a sheet of its
    // own needs its own case above.
    return {weightBalanceSheet(m_log)};
}

QList<PrintedSheet> frmPrintPreview::allSheets() const
{
    return {navigationLogSheet(m_log), weightBalanceSheet(m_log), mapSheet()};
}

// The route comes from the log but the background from the pane, so paper and screen use the same
// coastlines.
PrintedSheet frmPrintPreview::mapSheet() const
{
    return routeMapSheet(m_log.routeMap, m_picRouteMap->background());
}

void frmPrintPreview::setMapBackgroundPath(const QString& path)
{
    m_picRouteMap->setBackgroundPath(path);
}

// Checks for a printer, lets the setup hook adjust or veto it, then prints the open tab's sheet.
void frmPrintPreview::print()
{
    guarded(m_prompter, [&] {
        // Asked at each click, before a QPrinter is made from the default printer.
        if (!m_hasPrinter()) {
            if (m_prompter.message(QStringLiteral("No printer is installed. Do you want to save "
                                                  "the sheet as a PDF file instead?"),
                                   MessageIcon::Question, MessageButtons::YesNo) == Answer::Yes) {
                saveAsPdf(false); // what printing would have given
            }
            // Ends here for either answer, as there is no printer to go on with.
            return;
        }
        QPrinter printer(QPrinterInfo::defaultPrinter());
        // A hook that returns false ends the job without a message; with no hook set, the default
        // printer is used unchanged.
        if (m_setupPrinter && !m_setupPrinter(printer)) {
            return;
        }
        try {
            printSheets(printer, selectedSheets());
        } catch (const Error& e) {
            m_prompter.message(QStringLiteral("Printing failed: %1").arg(e.description()),
                               MessageIcon::Exclamation);
        }
    });
}

void frmPrintPreview::saveAsPdf(bool wholeLog)
{
    guarded(m_prompter, [&] {
        // The same tests as in selectedSheets, so that the suggested name fits the content; change
        // them together. On the CG tab with wholeLog false, both give the weight and balance
        // sheet.
        const bool navLog = m_SSTab1->currentIndex() == 0;
        const bool map = m_SSTab1->currentWidget() == m_picRouteMap;
        const QString name = wholeLog ? QStringLiteral("flight-log.pdf")
                             : navLog ? QStringLiteral("navlog.pdf")
                             : map    ? QStringLiteral("route-map.pdf")
                                      : QStringLiteral("weight-and-balance.pdf");
        const QString kind = QStringLiteral("FlightLogPdf");
        const QString folder = m_pdfFolders ? fileDialogFolder(*m_pdfFolders, kind) : m_workDir;
        QString path = FileDialog::instance().getSaveFileName(this, QStringLiteral("Save as PDF"),
                                                              QDir(folder).filePath(name),
                                                              QStringLiteral("PDF files (*.pdf)"));
        // Runs before the test for a cancelled dialog, so the call also receives the empty path.
        if (m_pdfFolders) {
            rememberFileDialogFolder(*m_pdfFolders, kind, path);
        }
        if (path.isEmpty()) {
            return;
        }
        // The comparison ignores case: "Log.PDF" stays as it is, while "log.v2" becomes
        // "log.v2.pdf".
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
            path += QStringLiteral(".pdf");
        }
        try {
            // The sheets are built inside the try as well, so an Error raised while composing them
            // gets the same message.
            writeSheetsPdf(path, wholeLog ? allSheets() : selectedSheets());
        } catch (const Error& e) {
            m_prompter.message(
                QStringLiteral("The PDF file was not saved.\n\n%1").arg(e.description()),
                MessageIcon::Exclamation);
        }
    });
}

} // namespace corvane
