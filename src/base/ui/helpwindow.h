#pragma once

#include <QWidget>

class QTextBrowser;

namespace corvane {

// The help viewer: HTML pages compiled into the program, one per topic number, shown in one
// non-modal window that stays open beside the planner's windows.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int ContentsTopic = 0;
    static constexpr int MainWindowTopic = 8;

    static void showContents() { showTopic(ContentsTopic); }
    static void showTopic(int topic);
    // The window, when it has been opened (for tests).
    static HelpWindow* instance();

    QUrl currentPage() const;

private:
    HelpWindow();
    void open(int topic);

    QTextBrowser* m_browser;
};

} // namespace corvane
