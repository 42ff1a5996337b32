// SPDX-License-Identifier: GPL-3.0-or-later
// Help from every window: F1 opens the window's own page, the help window goes Back and Forward
// and closes with Escape, and the contents link every page there is.
#include "app/ui/frmpreferences.h"
#include "base/ui/helpwindow.h"
#include "refdata/ui/frmsidstar.h"
#include "refdata/ui/frmsidstardata.h"
#include "refdata/ui/frmwpdata.h"
#include "refdata/ui/frmwpmenu.h"
#include "route/ui/procedureselection.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QLineEdit>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::test;

using WindowMaker = std::function<std::unique_ptr<QWidget>(AppContext&)>;
Q_DECLARE_METATYPE(WindowMaker)

class tst_Help : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void f1OpensTheWindowsPage_data();
    void f1OpensTheWindowsPage();
    void backForwardAndEscape();
    void usableFromAModalWindow();
    void contentsLinkEveryPage();
};

void tst_Help::initTestCase()
{
    HelpWindow::installHelpKey(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void tst_Help::cleanup()
{
    if (HelpWindow* help = HelpWindow::instance()) {
        help->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Help::f1OpensTheWindowsPage_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QString>("page");
    QTest::newRow("waypoint list")
        << WindowMaker([](AppContext& c) { return std::unique_ptr<QWidget>(new frmWPmenu(c)); })
        << "waypoints";
    QTest::newRow("waypoint edit")
        << WindowMaker([](AppContext& c) { return std::unique_ptr<QWidget>(new frmWPdata(c)); })
        << "waypointedit";
    QTest::newRow("preferences") << WindowMaker([](AppContext& c) {
        return std::unique_ptr<QWidget>(new frmPreferences(c));
    }) << "preferences";
    QTest::newRow("procedure list") << WindowMaker([](AppContext& c) {
        return std::unique_ptr<QWidget>(new frmSIDSTAR(c, {QStringLiteral("EFHK")}));
    }) << "sidstar";
    QTest::newRow("procedure edit") << WindowMaker([](AppContext& c) {
        return std::unique_ptr<QWidget>(new frmSIDSTARdata(c));
    }) << "sidstar";
    QTest::newRow("SID choice") << WindowMaker([](AppContext& c) {
        return std::unique_ptr<QWidget>(new frmSID(c));
    }) << "sidstar";
    QTest::newRow("a window without a page of its own")
        << WindowMaker([](AppContext&) { return std::make_unique<QWidget>(); }) << "contents";
}

void tst_Help::f1OpensTheWindowsPage()
{
    QFETCH(WindowMaker, make);
    QFETCH(QString, page);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    std::unique_ptr<QWidget> window = make(env.context());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // From whatever has the focus inside the window, a field as much as the window itself.
    QWidget* target = window->findChild<QLineEdit*>();
    QTest::keyClick(target ? target : window.get(), Qt::Key_F1);
    QVERIFY(HelpWindow::instance());
    QCOMPARE(HelpWindow::instance()->currentPage(),
             QUrl(QStringLiteral("qrc:/help/%1.html").arg(page)));
}

void tst_Help::backForwardAndEscape()
{
    HelpWindow::showContents();
    HelpWindow::showPage(QStringLiteral("waypoints"));
    HelpWindow* help = HelpWindow::instance();
    auto* back = help->findChild<QToolButton*>(QStringLiteral("btnBack"));
    auto* forward = help->findChild<QToolButton*>(QStringLiteral("btnForward"));
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    back->click();
    QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/contents.html")));
    QVERIFY(forward->isEnabled());
    forward->click();
    QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/waypoints.html")));

    QVERIFY(QTest::qWaitForWindowExposed(help));
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Escape);
    QTRY_VERIFY(!HelpWindow::instance() || !HelpWindow::instance()->isVisible());
}

// A modal window blocks every window but those tied to it: help opened from one must be tied to
// it, or it could not be scrolled or clicked while the modal window is open.
void tst_Help::usableFromAModalWindow()
{
    QDialog dialog;
    QWindow* tiedTo = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClick(&dialog, Qt::Key_F1);
        tiedTo = HelpWindow::instance()->windowHandle()->transientParent();
        dialog.reject();
    });
    dialog.exec();
    QVERIFY(tiedTo);
    QCOMPARE(tiedTo, dialog.windowHandle());

    HelpWindow::showContents();
    QVERIFY(!HelpWindow::instance()->windowHandle()->transientParent());
}

void tst_Help::contentsLinkEveryPage()
{
    HelpWindow::showContents(); // registers the pages
    QFile contents(QStringLiteral(":/help/contents.html"));
    QVERIFY(contents.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(contents.readAll());
    QDirIterator pages(QStringLiteral(":/help"), {QStringLiteral("*.html")});
    int linked = 0;
    while (pages.hasNext()) {
        const QString name = QFileInfo(pages.next()).fileName();
        if (name == QLatin1String("contents.html") || name == QLatin1String("missing.html")) {
            continue;
        }
        QVERIFY2(text.contains(QStringLiteral("href=\"%1\"").arg(name)), qPrintable(name));
        ++linked;
    }
    QVERIFY(linked >= 4);
}

QTEST_MAIN(tst_Help)
#include "tst_help.moc"
