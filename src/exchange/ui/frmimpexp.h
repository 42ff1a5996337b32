// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/exchangeformat.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace corvane {

struct AppContext;
class frmProgress;

// The import/export window. It does not block the main window; while its export or import runs
// the action button is disabled, so one run at a time.
class frmImpExp : public QWidget {
    Q_OBJECT
public:
    explicit frmImpExp(AppContext& ctx, QWidget* parent = nullptr);
    ~frmImpExp() override;

    // The main window's "&Import/Export": the one window, opened or brought to the front.
    static frmImpExp* open(AppContext& ctx, QWidget* owner);
    static frmImpExp* loaded();
    // The program is ending: a running export or import stops after its current record.
    static void stopRunning();

    bool running() const { return m_running; }
    void refreshFiles();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QGroupBox* buildActionBox();
    QGroupBox* buildDatabaseBox();
    void buildFileBox();
    void actionChanged();
    void runAction();
    void runExport();
    void runImport();
    void openOurAirports();
    ExchangeDatabase database() const;

    AppContext& m_ctx;
    QRadioButton* m_optExport;
    QRadioButton* m_optImport;
    QComboBox* m_cmbDB;
    QGroupBox* m_fraFile;
    QLineEdit* m_txtFName;
    QListWidget* m_file1;
    QPushButton* m_btnAction;
    bool m_running = false;
    bool m_stop = false;
    bool m_closeWhenDone = false;
};

} // namespace corvane
