// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QApplication;
class QTextBrowser;
class QToolButton;

namespace corvane {

// The help viewer: HTML pages compiled into the program, one per topic number or name, shown in
// one non-modal window that stays open beside the planner's windows. It has Back and Forward and
// closes with Escape.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int ContentsTopic = 0;
    static constexpr int MainWindowTopic = 8;

    static void showContents() { showTopic(ContentsTopic); }
    static void showTopic(int topic);
    // A page by name: "waypoints" shows waypoints.html.
    static void showPage(const QString& name);
    // The window, when it has been opened (for tests).
    static HelpWindow* instance();

    // The page F1 opens anywhere in `window` (a topic number or a page name). Windows without one
    // open the contents.
    static void setPageFor(QWidget* window, const QString& page);
    static void setPageFor(QWidget* window, int topic)
    {
        setPageFor(window, QString::number(topic));
    }
    // F1 in any window of the program opens that window's page, unless the window binds F1
    // itself.
    static void installHelpKey(QApplication& app);

    QUrl currentPage() const;

private:
    HelpWindow();
    void open(const QString& page);

    QTextBrowser* m_browser;
    QToolButton* m_btnBack;
    QToolButton* m_btnForward;
};

} // namespace corvane
