// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

struct AppContext;
struct Preferences;

// The five preferences, and the coastlines behind the route map. Loaded afresh for each opening;
// OK stores them and replaces the in-memory copies, Cancel leaves both as they were. A map
// background that cannot be read is refused with a message when OK is pressed, so the pilot
// learns it once, here, rather than on every map.
class frmPreferences : public QDialog {
    Q_OBJECT
public:
    explicit frmPreferences(AppContext& ctx, QWidget* parent = nullptr);

    void accept() override;

private:
    void buildLayout();
    void fillPlanes();
    void showValues(const Preferences& p);
    Preferences fields() const;

    AppContext& m_ctx;
    QLineEdit* m_txtDefaultFIR;
    QLineEdit* m_txtDefaultTaxiOut;
    QComboBox* m_cmbPlane;
    QLineEdit* m_txtDefFL;
    QComboBox* m_cmbPower;
    QLineEdit* m_txtDefTransAlt;
    QLineEdit* m_txtMapBackground;
    QPushButton* m_btnMapBackground;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

} // namespace corvane
