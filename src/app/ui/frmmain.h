// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>

class QPushButton;

namespace corvane {

struct AppContext;
class frmRouteEditor;

// The main window: the panel of buttons that opens the planner's windows, the help and About
// commands, the maker's picture, and the only way to end the program (after the exit question).
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(AppContext& ctx, QWidget* parent = nullptr);

    // The button of a capability whose window is not in the program yet stays disabled.
    QPushButton* button(const char* name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* addButton(const char* name, const QString& caption);
    void buildMenus();
    void openRouteEditor();
    void openPreferences();
    void openAbout();
    void openWebPage();

    AppContext& m_ctx;
    QPointer<frmRouteEditor> m_routeEditor;
    bool m_exitConfirmed = false;
    bool m_centred = false;
};

} // namespace corvane
