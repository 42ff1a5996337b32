// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ui/helpwindow.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

// The help pages live in the static UI library; a static library's resources are registered by
// hand.
static void registerHelpPages()
{
    Q_INIT_RESOURCE(corvane);
}

namespace corvane {

namespace {
QPointer<HelpWindow> s_window;
const char* const PageProperty = "corvaneHelpPage";

QUrl pageUrl(const QString& page)
{
    const QString path = QStringLiteral(":/help/%1.html").arg(page);
    return QFile::exists(path) ? QUrl(QStringLiteral("qrc") + path)
                               : QUrl(QStringLiteral("qrc:/help/missing.html"));
}

QString pageOf(int topic)
{
    return topic == HelpWindow::ContentsTopic ? QStringLiteral("contents") : QString::number(topic);
}

// F1 that no shortcut of the active window took: the page of the nearest window up from the
// focus that names one, else the contents.
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 || !watched->isWidgetType()) {
            return false;
        }
        for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            const QVariant page = w->property(PageProperty);
            if (page.isValid()) {
                HelpWindow::showPage(page.toString());
                return true;
            }
        }
        HelpWindow::showContents();
        return true;
    }
};

QToolButton* toolButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

HelpWindow::HelpWindow()
    : QWidget(nullptr, Qt::Window), m_browser(new QTextBrowser(this)),
      m_btnBack(toolButton("btnBack", QStringLiteral("< &Back"), this)),
      m_btnForward(toolButton("btnForward", QStringLiteral("&Forward >"), this))
{
    registerHelpPages();
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Corvane Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenExternalLinks(true);
    auto* contents = toolButton("btnContents", QStringLiteral("&Contents"), this);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(6, 6, 6, 0);
    bar->addWidget(m_btnBack);
    bar->addWidget(m_btnForward);
    bar->addWidget(contents);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_browser);
    resize(640, 560);

    m_btnBack->setEnabled(false);
    m_btnForward->setEnabled(false);
    connect(m_btnBack, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_btnForward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_btnBack, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_btnForward, &QToolButton::setEnabled);
    connect(contents, &QToolButton::clicked, this, [this] { open(pageOf(ContentsTopic)); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // F1 in the help itself shows how to use it: the contents.
    setPageFor(this, ContentsTopic);
}

HelpWindow* HelpWindow::instance()
{
    return s_window.data();
}

void HelpWindow::showTopic(int topic)
{
    showPage(pageOf(topic));
}

void HelpWindow::showPage(const QString& name)
{
    if (!s_window) {
        s_window = new HelpWindow();
    }
    s_window->open(name);
}

void HelpWindow::setPageFor(QWidget* window, const QString& page)
{
    window->setProperty(PageProperty, page);
}

void HelpWindow::installHelpKey(QApplication& app)
{
    app.installEventFilter(new HelpKeyFilter(&app));
}

void HelpWindow::open(const QString& page)
{
    m_browser->setSource(pageUrl(page));
    show();
    // A modal window blocks every window but its own: help asked for from one would be shown
    // but could not be scrolled or followed. Tied to the modal window, it stays usable and on
    // top of it; tied to nothing otherwise.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this) {
        modal = nullptr;
    }
    windowHandle()->setTransientParent(modal ? modal->windowHandle() : nullptr);
    raise();
    activateWindow();
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}

} // namespace corvane
