// Message boxes keep their whole caption readable: a box is never narrower than its caption.
#include "base/ui/messageboxprompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

using namespace corvane;

class tst_MessageBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxIsAsWideAsItsCaption_data();
    void boxIsAsWideAsItsCaption();
};

void tst_MessageBox::boxIsAsWideAsItsCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("short text, longer caption") << "Start New Route" << "Are you sure";
    QTest::newRow("long caption") << "A Route is about to be deleted, with a caption far longer"
                                  << "Sure?";
}

void tst_MessageBox::boxIsAsWideAsItsCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    int width = 0;
    int wanted = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QFont bold = box->font();
        bold.setBold(true);
        wanted = QFontMetrics(bold).horizontalAdvance(caption);
        width = box->width();
        box->accept();
    });
    MessageBoxPrompter prompter;
    static_cast<Prompter&>(prompter).message(text, MessageIcon::Question, MessageButtons::YesNo,
                                             caption);
    QVERIFY(wanted > 0);
    QVERIFY2(width >= wanted + CaptionAllowance,
             qPrintable(QStringLiteral("%1 < %2").arg(width).arg(wanted + CaptionAllowance)));
}

QTEST_MAIN(tst_MessageBox)
#include "tst_messagebox.moc"
