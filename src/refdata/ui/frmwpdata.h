// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/waypointsave.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

struct AppContext;
class CoordinateField;

// The waypoint edit window, for a new waypoint (OK reads "&OK", Apply disabled) or for a stored
// one (OK reads "&Modify", FIR and identifier locked, since they are the row's key). A refused
// save keeps the window open with what was typed; Apply saves and keeps it open.
class frmWPdata : public QDialog {
    Q_OBJECT

public:
    explicit frmWPdata(AppContext& ctx, QWidget* parent = nullptr);

    void setNewWaypoint(const WaypointFields& defaults);
    void setStoredWaypoint(const WaypointKey& key, const WaypointFields& stored);

    WaypointFields fields() const;
    WaypointSaveMode mode() const { return m_mode; }

    // The date "From model" takes the variation for: today unless set (tests).
    void setModelDate(const QDate& date) { m_modelDate = date; }

private:
    void setUpFields();
    QGridLayout* buildGrid();
    void showFields(const WaypointFields& f);
    bool save();
    void okClicked();
    void applyClicked();
    void variationFromModel();

    AppContext& m_ctx;
    WaypointSaveMode m_mode = WaypointSaveMode::Add;
    // A stored type the pick list does not hold is kept as it was rather than blanked.
    QString m_storedType;
    QDate m_modelDate;

    QLineEdit* m_txtWPName;
    QLineEdit* m_txtFIR;
    QLineEdit* m_txtICAOname;
    QComboBox* m_cmbWPType;
    CoordinateField* m_mskLat;
    CoordinateField* m_mskLon;
    QLineEdit* m_txtElev;
    CoordinateField* m_mskVar;
    QPushButton* m_btnVarFromModel;
    QLineEdit* m_txtNavIdent;
    QLineEdit* m_txtFreq;
    QLineEdit* m_txtTranAlt;
    QLineEdit* m_txtMSA;
    QLineEdit* m_txtTaxiOut;
    QPlainTextEdit* m_txtOther;
    QPushButton* m_btnOK;
    QPushButton* m_btnApply;
    QPushButton* m_btnCancel;
};

} // namespace corvane
