// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvane {

struct AppContext;

// The About box: title, version, a line about the product, and a way to the system information
// tool.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(AppContext& ctx, QWidget* parent = nullptr);

private:
    void showSystemInfo();

    AppContext& m_ctx;
    QLabel* m_lblTitle;
    QLabel* m_lblVersion;
    QLabel* m_lblDescription;
    QPushButton* m_btnOK;
    QPushButton* m_btnSysInfo;
};

} // namespace corvane
