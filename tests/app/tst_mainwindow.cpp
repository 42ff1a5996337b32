// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its buttons and menus, help, the maker's web page, and the exit question.
#include "app/browser.h"
#include "app/ui/frmmain.h"
#include "base/ui/helpwindow.h"
#include "support/testenv.h"

#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

// Drives a real frmMain, built on a fresh TestEnvironment in each test, with clicks, keys and
// triggered actions, and then checks what came of them. Questions land in env.prompter, which
// gives the answer queued beforehand, and browser starts are read back from env.launcher.
// exitQuestion and dialogsOpen run once for each row of their _data function. Menu actions and the
// picture are looked up by object name, so a renamed one fails here even when the window still
// works.
class tst_MainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captionsAndStates();
    void exitQuestion_data();
    void exitQuestion();
    void helpCommands();
    void webPageFromThePicture();
    void dialogsOpen_data();
    void dialogsOpen();
};

void tst_MainWindow::captionsAndStates()
{
    TestEnvironment env;
    frmMain w(env.context());
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvane v1.0"));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));

    const QList<std::tuple<const char*, QString, bool>> buttons{
        {"btnFlightPlan", "&Route Editor", true},  {"btnPreferences", "&Preferences", true},
        {"btnWPdata", "&Waypoint Database", true}, {"btnSIDSTAR", "&SID and STAR Database", true},
        {"btnAcdata", "Air&craft Database", true}, {"btnImpExp", "&Import/Export", true},
        {"btnQuit", "&Quit Program", true},
    };
    for (const auto& [name, caption, enabled] : buttons) {
        QPushButton* b = w.button(name);
        // The name doubles as the failure text, and a missing button ends the test here, before b
        // is dereferenced.
        QVERIFY2(b, name);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->isEnabled(), enabled);
    }
    const QList<QAction*> menus = w.menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.first()->text(), QStringLiteral("&About"));
    QCOMPARE(w.findChild<QAction*>(QStringLiteral("mnuAboutHelp"))->text(),
             QStringLiteral("&Help Contents..."));
    QCOMPARE(w.findChild<QAction*>(QStringLiteral("mnuAbout"))->text(),
             QStringLiteral("&About Corvane..."));
}

void tst_MainWindow::exitQuestion_data()
{
    QTest::addColumn<bool>("useQuitButton");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("close box, No") << false << Answer::No;
    QTest::newRow("close box, Yes") << false << Answer::Yes;
    QTest::newRow("Quit Program, No") << true << Answer::No;
    QTest::newRow("Quit Program, Yes") << true << Answer::Yes;
}

void tst_MainWindow::exitQuestion()
{
    QFETCH(bool, useQuitButton);
    QFETCH(Answer, answer);
    TestEnvironment env;
    frmMain w(env.context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);

    // Must be queued before the click or close, because the question is asked and answered while
    // that call is still running.
    env.prompter.answer(answer);
    if (useQuitButton) {
        QTest::mouseClick(w.button("btnQuit"), Qt::LeftButton);
    } else {
        w.close();
    }

    // Exactly one question on both paths: a Quit button that asked and then closed a window that
    // asks again would give 2.
    QCOMPARE(env.prompter.shown.size(), 1);
    const auto& m = env.prompter.shown.first();
    QCOMPARE(m.text, QStringLiteral("Do you really want to exit Corvane"));
    QCOMPARE(m.icon, MessageIcon::Question);
    QCOMPARE(m.buttons, MessageButtons::YesNo);
    QCOMPARE(m.title, QStringLiteral("Corvane"));
    // No refuses the close and keeps the window on screen, Yes lets it go, so visibility alone
    // tells the two outcomes apart.
    QCOMPARE(w.isVisible(), answer == Answer::No);
    // No leaves everything as it was, the database connected.
    if (answer == Answer::No) {
        QVERIFY(!env.db().query(QStringLiteral("SELECT * FROM Parameters")).isEmpty());
    }
}

void tst_MainWindow::helpCommands()
{
    TestEnvironment env;
    frmMain w(env.context());
    w.show();
    // Waits until the window is active, not just exposed, since Qt matches window shortcuts only
    // in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));

    QTest::keyClick(&w, Qt::Key_F1);
    HelpWindow* help = HelpWindow::instance();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    // Being non-modal, the help leaves the main window usable, which the menu command below relies
    // on while the help is still open.
    QVERIFY(!help->isModal());
    QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/8.html")));

    w.findChild<QAction*>(QStringLiteral("mnuAboutHelp"))->trigger();
    QCOMPARE(HelpWindow::instance(), help); // one help window
    QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/contents.html")));
    // The window is the shared instance, so it is closed here rather than left on screen for the
    // tests that follow.
    help->close();
}

void tst_MainWindow::webPageFromThePicture()
{
    TestEnvironment env;
    frmMain w(env.context());
    w.show();
    QWidget* picture = w.findChild<QWidget*>(QStringLiteral("picLogo"));
    QVERIFY(picture);
    QTest::mouseDClick(picture, Qt::LeftButton);
    QCOMPARE(env.launcher.attempts.size(), 1);
    QCOMPARE(env.launcher.attempts.first().program, defaultBrowser());
    // Compares the whole list, so the address has to be the single argument.
    QCOMPARE(env.launcher.attempts.first().arguments, QStringList{MakerWebPageAddress});
    QVERIFY(env.prompter.shown.isEmpty());
}

void tst_MainWindow::dialogsOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("preferences") << "btnPreferences"
                                 << "frmPreferences";
    QTest::newRow("about") << "mnuAbout"
                           << "frmAbout";
}

void tst_MainWindow::dialogsOpen()
{
    QFETCH(QString, command);
    QFETCH(QString, dialog);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmMain w(env.context());
    w.show();
    QString seen;
    // The command opens a modal dialog and does not return until it is closed. The timer is
    // therefore set first and fires inside the dialog's own event loop, where it notes the name
    // and rejects the dialog; without it the test would hang. If no modal window is up, seen stays
    // empty and the comparison fails.
    QTimer::singleShot(0, [&seen] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            seen = m->objectName();
            if (auto* d = qobject_cast<QDialog*>(m)) {
                d->reject();
            }
        }
    });
    // A row may name a button or a menu action: btnPreferences is found as a QPushButton and
    // clicked, while mnuAbout is not, so it is triggered as a QAction.
    if (auto* b = w.findChild<QPushButton*>(command)) {
        b->click();
    } else {
        w.findChild<QAction*>(command)->trigger();
    }
    QCOMPARE(seen, dialog);
    QVERIFY(env.prompter.shown.isEmpty());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
