#include "base/ui/helpwindow.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

// The help pages live in the static UI library; a static library's resources are registered by
// hand.
static void registerHelpPages()
{
    Q_INIT_RESOURCE(corvane);
}

namespace corvane {

namespace {
QPointer<HelpWindow> s_window;

QUrl pageOf(int topic)
{
    const QString name =
        topic == HelpWindow::ContentsTopic ? QStringLiteral("contents") : QString::number(topic);
    const QString path = QStringLiteral(":/help/%1.html").arg(name);
    return QFile::exists(path) ? QUrl(QStringLiteral("qrc") + path)
                               : QUrl(QStringLiteral("qrc:/help/missing.html"));
}
} // namespace

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window), m_browser(new QTextBrowser(this))
{
    registerHelpPages();
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Corvane Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
}

HelpWindow* HelpWindow::instance()
{
    return s_window.data();
}

void HelpWindow::showTopic(int topic)
{
    if (!s_window) {
        s_window = new HelpWindow();
    }
    s_window->open(topic);
}

void HelpWindow::open(int topic)
{
    m_browser->setSource(pageOf(topic));
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}

} // namespace corvane
