// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/aircraftsave.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace corvane {

struct AppContext;
class EnvelopePicture;
class EnvelopePointsEditor;

// The seven-tab aircraft edit window, for a new aircraft (OK reads "&OK", Apply disabled) or a
// stored one (OK reads "&Modify", registration and type locked). The CG envelope tab draws into
// the envelope picture, which is written with the row on save; the flight plan tab's fields are
// stored with the row too. A refused save keeps the window
// open with what was typed.
class frmAcdata : public QDialog {
    Q_OBJECT

public:
    explicit frmAcdata(AppContext& ctx, QWidget* parent = nullptr);

    void setNewAircraft();
    // Fills the window from the stored row and loads its picture; an unreadable picture or scale
    // is reported and the window opens all the same. `line` is the list line it was picked by.
    void setStoredAircraft(const QString& line, const AircraftFields& stored);

    AircraftFields fields() const;
    AircraftFlightPlan flightPlanFields() const;
    AircraftSaveMode mode() const { return m_mode; }
    // The help topic of the visible tab: 10 for the first, up to 15 for the envelope; the flight
    // plan tab shares the first tab's.
    int helpTopic() const;
    EnvelopePicture* picture() const { return m_picture; }
    EnvelopePointsEditor* envelopePoints() const { return m_points; }

private:
    QWidget* generalTab();
    QWidget* weightsTab();
    QWidget* performanceTab();
    QWidget* fuelTab();
    QWidget* momentsTab();
    QWidget* envelopeTab();
    QWidget* flightPlanTab();
    QLineEdit* field(const char* name, QString AircraftFields::*member);
    QComboBox* pickList(const char* name, const QStringList& entries,
                        QString AircraftFields::*member);

    void showFields(const AircraftFields& f);
    void showFlightPlanFields(const AircraftFlightPlan& f);
    bool loadStoredPicture(const QString& registration);
    void applyScaleFromFields();
    void addLine();
    void clearPicture();
    void refreshPicture();
    void launchPaint();
    bool save();
    QString workDir() const;

    AppContext& m_ctx;
    AircraftSaveMode m_mode = AircraftSaveMode::Add;

    struct LineField {
        QLineEdit* edit;
        QString AircraftFields::*member;
    };
    struct PickField {
        QComboBox* box;
        QString AircraftFields::*member;
        QString stored; // kept when the list holds no entry for it
    };
    std::vector<LineField> m_lineFields;
    std::vector<PickField> m_pickFields;
    struct PlanField {
        QLineEdit* edit;
        QString AircraftFlightPlan::*member;
    };
    std::vector<PlanField> m_planFields;
    QComboBox* m_cmbWake = nullptr;

    QTabWidget* m_tabs;
    QLineEdit* m_txtReg = nullptr;
    QLineEdit* m_txtType = nullptr;
    QPlainTextEdit* m_txtComment = nullptr;
    QLineEdit* m_txtXorigo = nullptr;
    QLineEdit* m_txtYorigo = nullptr;
    QLineEdit* m_txtXaxis = nullptr;
    QLineEdit* m_txtYaxis = nullptr;
    QLineEdit* m_txtFrom = nullptr;
    QLineEdit* m_txtTo = nullptr;
    EnvelopePicture* m_picture = nullptr;
    EnvelopePointsEditor* m_points = nullptr; // the numeric envelope, saved with the row
    QPushButton* m_btnOK;
    QPushButton* m_btnApply;
    QPushButton* m_btnCancel;
};

} // namespace corvane
