// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/routewinds.h"

#include <QDialog>

#include <memory>
#include <optional>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace corvane {

struct AppContext;
class ForecastFile;
class frmRouteEditor;

// Winds from Forecast File: the pilot picks a GRIB2 file and the ETD (UTC, the file's first time
// at first); the table shows what would be written, leg by leg and for the alternates; Apply
// writes it all and closes, with the route recalculated. Nothing is written before Apply, and a
// file or route the forecast cannot serve shows why in the dialog with Apply disabled.
class frmWinds : public QDialog {
    Q_OBJECT

public:
    explicit frmWinds(AppContext& ctx, QWidget* parent = nullptr);
    ~frmWinds() override;

    // Reads the file as if picked with Browse.
    void openFile(const QString& path);

private:
    void setUpFields();
    void buildLayout();
    void browse();
    void preview();
    void apply();
    void showPlan(const RouteWindPlan& plan);
    void showProblem(const QString& text);

    AppContext& m_ctx;
    std::unique_ptr<ForecastFile> m_file;
    std::optional<RouteWindPlan> m_plan;
    QLineEdit* m_txtFile;
    QPushButton* m_btnBrowse;
    QDateTimeEdit* m_dtpETD;
    QLabel* m_lblFile;
    QTableWidget* m_grdWinds;
    QLabel* m_lblProblem;
    QPushButton* m_btnApply;
    QPushButton* m_btnCancel;
};

// Gives the route editor its item Preliminaries, Winds from Forecast File...
void connectRouteWinds(frmRouteEditor& editor, AppContext& ctx);

} // namespace corvane
