// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/aircraftloading.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace corvane {

struct AppContext;
class frmRouteEditor;

// "Enter Aircraft information": the aircraft, cruise level and power, the loads in the seat rows
// and compartments, the extra fuel and the reserves of the route being edited, stored in the
// editor row on OK. Every opening starts from the design defaults and fills what the row holds.
class frmSelAC : public QDialog {
    Q_OBJECT

public:
    explicit frmSelAC(AppContext& ctx, QWidget* parent = nullptr);

    LoadingFields fields() const;
    // The registration stored by OK (for the route editor's aircraft field).
    const QString& storedRegistration() const { return m_stored; }

private:
    void buildTabs();
    QGridLayout* buildChoices();
    void fillFields(const LoadingOpening& opening);
    void aircraftChosen();
    void okClicked();

    AppContext& m_ctx;
    QString m_stored;
    QComboBox* m_cmbAC;
    QLineEdit* m_txtCruise;
    QComboBox* m_cmbCruisePower;
    QLabel* m_lblWeightInfo;
    QTabWidget* m_tabs;
    QLineEdit* m_rows[5];
    QLineEdit* m_txtExtraFuel;
    QLineEdit* m_bags[4];
    QLineEdit* m_txtRouteReserve;
    QLineEdit* m_txtHolding;
    QLineEdit* m_txtFinalReserve;
};

// Shows the dialog; the registration stored by OK, nothing after Cancel.
std::optional<QString> runAircraftSelection(AppContext& ctx, QWidget* parent);

// Gives the route editor its "Air&craft selection and loading..." command: the dialog, then the
// route worked out again and the aircraft box refreshed, whichever button closed it (the power
// setting and the aircraft change every leg).
void installAircraftCommand(frmRouteEditor& editor, AppContext& ctx);

} // namespace corvane
