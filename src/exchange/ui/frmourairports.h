// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace corvane {

struct AppContext;

// Imports the public OurAirports files: the pilot picks airports.csv, navaids.csv or both, a
// country from those the files hold, the FIR to store the points under and the kinds to take.
class frmOurAirports : public QDialog {
    Q_OBJECT
public:
    // `stopRequested` tells a running import that the program is ending.
    frmOurAirports(AppContext& ctx, std::function<bool()> stopRequested, QWidget* parent = nullptr);

    // Reads the chosen files' countries into the list, keeping the chosen one where it is still
    // there. Reading is skipped when the files are those read last.
    void refreshCountries();

    // The day the magnetic model's variation is taken for: today unless set (tests).
    void setModelDate(const QDate& date) { m_modelDate = date; }

    // Not while an import runs: its frames still use the window.
    void reject() override;

private:
    QGroupBox* buildFilesBox();
    QGroupBox* buildStoreBox();
    void browse(QLineEdit* target, const QString& caption);
    QStringList files() const;
    void runImport();

    AppContext& m_ctx;
    std::function<bool()> m_stopRequested;
    QLineEdit* m_txtAirports;
    QLineEdit* m_txtNavaids;
    QComboBox* m_cmbCountry;
    QLineEdit* m_txtFIR;
    QLineEdit* m_txtTransAlt;
    QCheckBox* m_chkAerodromes;
    QCheckBox* m_chkSeaplaneBases;
    QCheckBox* m_chkHeliports;
    QCheckBox* m_chkNavaids;
    QStringList m_countriesOf; // the files the list was read from
    bool m_running = false;
    QDate m_modelDate;
};

} // namespace corvane
