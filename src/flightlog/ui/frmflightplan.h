// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/flightplanmessage.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class Prompter;

// The ICAO flight plan form: every item in labelled fields in the paper form's order, filled from
// the route and the aircraft. Only what belongs to this flight is edited here (rules and type of
// flight, EOBT, date of flight, persons on board, remarks); the message below follows each change,
// or the list of every item that keeps it from being filed. The message can be copied or saved as
// a text file, the filled form saved as a PDF.
class frmFlightPlan : public QDialog {
    Q_OBJECT

public:
    frmFlightPlan(Prompter& prompter, const FlightPlanInput& input, const QString& workDir,
                  QWidget* parent = nullptr);

    const FlightPlanMessage& message() const { return m_message; }

private:
    void setUpFields(const FlightPlanFlight& flight);
    QVBoxLayout* buildItems();
    void addRouteItems(QVBoxLayout* form);
    QGroupBox* buildMessageBox();
    QHBoxLayout* buildButtons();
    void connectSignals();
    // A field that shows one item's text, filled on every change.
    QLineEdit* shown(const char* name, QString FlightPlanItems::*member);
    QPlainTextEdit* shownText(const char* name, int lines, QString FlightPlanItems::*member);
    FlightPlanFlight flight() const;
    void refreshMessage();
    void copyMessage();
    void saveText();
    void savePdf();
    QString chooseFile(const QString& title, const QString& name, const QString& extension);

    Prompter& m_prompter;
    FlightPlanInput m_input;
    QString m_workDir;
    FlightPlanMessage m_message;

    QComboBox* m_cmbRules;
    QComboBox* m_cmbType;
    QLineEdit* m_txtEOBT;
    QDateEdit* m_dateDOF;
    QLineEdit* m_txtPOB;
    QLineEdit* m_txtRemarks;
    QPlainTextEdit* m_txtMessage;
    QLabel* m_lblRefusals;
    QPushButton* m_btnCopy;
    QPushButton* m_btnSaveText;
    QPushButton* m_btnSavePdf;
    QPushButton* m_btnClose;
    std::vector<std::pair<QWidget*, QString FlightPlanItems::*>> m_shown;
};

} // namespace corvane
