// SPDX-License-Identifier: GPL-3.0-or-later
// No window opens beyond the screen's available area: the fitting, and the route editor, whose
// grid asks for more than a 1280-pixel screen has, shown as the program shows it.
#include "base/ui/screenfit.h"
#include "route/ui/frmrouteeditor.h"
#include "support/testenv.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

bool inside(QWidget* w)
{
    return w->screen()->availableGeometry().contains(w->frameGeometry());
}

} // namespace

class tst_ScreenFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { keepWindowsOnScreen(*qApp); }
    void windowsAreFitted_data();
    void windowsAreFitted();
    void routeEditorFits();
};

void tst_ScreenFit::windowsAreFitted_data()
{
    QTest::addColumn<QRect>("asked"); // in screen coordinates, relative to the available area
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("too large") << QRect(0, 0, 9000, 9000) << QSize(100, 100);
    QTest::newRow("beyond the bottom right") << QRect(5000, 5000, 200, 150) << QSize(0, 0);
    QTest::newRow("beyond the top left") << QRect(-900, -900, 200, 150) << QSize(0, 0);
}

void tst_ScreenFit::windowsAreFitted()
{
    QFETCH(QRect, asked);
    QFETCH(QSize, minimum);
    QWidget w;
    w.setMinimumSize(minimum);
    const QRect area = w.screen()->availableGeometry();
    w.setGeometry(asked.translated(area.topLeft()));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    QVERIFY2(inside(&w), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                        .arg(w.frameGeometry().x())
                                        .arg(w.frameGeometry().y())
                                        .arg(w.frameGeometry().width())
                                        .arg(w.frameGeometry().height())));
    // A window that fits keeps its size.
    if (asked.width() < area.width()) {
        QCOMPARE(w.size(), asked.size());
    }
}

void tst_ScreenFit::routeEditorFits()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmRouteEditor editor(env.context());
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::processEvents();
    QVERIFY(inside(&editor));
}

QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
