// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/printcommand.h"
#include "flightlog/sheetprinter.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPrinter;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace corvane {

class Prompter;
class RouteMapPane;
class Settings;

// The flight log's preview: the navigation log, the weight and balance sheet and the CG plot
// on three tabs. Printing prints the sheet shown; a PDF holds the whole flight log, or the sheet
// shown when the pilot asks for it alone. The texts can be read and scrolled but never edited.
// Stays open after printing, so the other sheet can follow.
class frmPrintPreview : public QDialog {
    Q_OBJECT

public:
    frmPrintPreview(Prompter& prompter, const FlightLog& log, const QString& workDir,
                    QWidget* parent = nullptr);

    // The PDF dialog opens in the folder the pilot last saved a flight log in, and remembers the
    // one chosen; without this, it opens in the working folder.
    void rememberPdfFolderIn(Settings& settings) { m_pdfFolders = &settings; }

    // Prints to the given printer instead of the system's default (tests print to PDF).
    using PrinterSetup = std::function<bool(QPrinter&)>;
    void setPrinterSetup(PrinterSetup setup) { m_setupPrinter = std::move(setup); }

    // Tells whether the machine has a default printer; without one, printing offers a PDF.
    using PrinterProbe = std::function<bool()>;
    void setPrinterProbe(PrinterProbe probe) { m_hasPrinter = std::move(probe); }

    // The coastlines behind the route map, from the preferences; empty for none.
    void setMapBackgroundPath(const QString& path);

private:
    void buildTabs(const FlightLog& log);
    QHBoxLayout* buildButtons(const FlightLog& log);
    QList<PrintedSheet> selectedSheets() const;
    PrintedSheet mapSheet() const;
    QList<PrintedSheet> allSheets() const;
    void print();
    void saveAsPdf(bool wholeLog);

    Prompter& m_prompter;
    FlightLog m_log;
    QString m_workDir;
    Settings* m_pdfFolders = nullptr;
    PrinterSetup m_setupPrinter;
    PrinterProbe m_hasPrinter;

    QTabWidget* m_SSTab1;
    QPlainTextEdit* m_txtNavLog;
    QPlainTextEdit* m_txtWeightBalance;
    QLabel* m_picCGenv;
    RouteMapPane* m_picRouteMap;
    QLabel* m_lblFuelWarning;
    QLabel* m_lblLoadingChecks;
    QPushButton* m_btnPrint;
    QPushButton* m_btnSavePdf;
    QCheckBox* m_chkCurrentSheet;
    QPushButton* m_btnCancel;
};

} // namespace corvane
