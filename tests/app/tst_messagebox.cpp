// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes keep their whole caption readable: a box is never narrower than its caption.
#include "base/ui/messageboxprompter.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QtTest>

using namespace corvane;

// Shows windows with captions longer than their contents and compares the resulting width with
// what the caption needs. Message boxes go through MessageBoxPrompter and are measured by a timer
// while they are up. Other dialogs rely on installCaptionFit, which has to be applied to the
// application before they are shown, and are measured against captionWidth. The last test repeats
// this for dialogs whose size is dictated by their layout, once for each kind of layout.
class tst_MessageBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxIsAsWideAsItsCaption_data();
    void boxIsAsWideAsItsCaption();
    void windowIsAsWideAsItsCaption();
    void fixedLayoutWidenedToItsCaption_data();
    void fixedLayoutWidenedToItsCaption();
};

void tst_MessageBox::boxIsAsWideAsItsCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("short text, longer caption") << "Start New Route"
                                                << "Are you sure";
    QTest::newRow("long caption") << "A Route is about to be deleted, with a caption far longer"
                                  << "Sure?";
}

void tst_MessageBox::boxIsAsWideAsItsCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    int width = 0;
    int wanted = 0;
    // message() blocks until the box is answered, so the measuring is queued first and runs in the
    // box's event loop. accept() then ends the box and lets message() return, while the captured
    // locals still exist.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // A copy is made bold, so the box keeps its own font and the caption is measured in the
        // wider face.
        QFont bold = box->font();
        bold.setBold(true);
        wanted = QFontMetrics(bold).horizontalAdvance(caption);
        width = box->width();
        box->accept();
    });
    MessageBoxPrompter prompter;
    // Called through the Prompter interface, as code holding only a Prompter& would do.
    static_cast<Prompter&>(prompter).message(text, MessageIcon::Question, MessageButtons::YesNo,
                                             caption);
    // Stays 0 when the timer met no message box, so the width check below means something only
    // after this.
    QVERIFY(wanted > 0);
    QVERIFY2(width >= wanted + CaptionAllowance,
             qPrintable(QStringLiteral("%1 < %2").arg(width).arg(wanted + CaptionAllowance)));
}

// Other windows are widened at their showing, keeping their centre; a fixed width stays.
void tst_MessageBox::windowIsAsWideAsItsCaption()
{
    installCaptionFit(*qApp);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Give data for Alternate Destination, a long caption"));
    new QLabel(QStringLiteral("FL"), &dialog);
    // The starting centre is x = 359, halfway between 300 and 419. Whole-pixel rounding can move
    // it by one when the width grows, hence the tolerance of 1 below.
    dialog.setGeometry(300, 200, 120, 80);
    dialog.show();
    const int wanted = captionWidth(dialog);
    QVERIFY(wanted > CaptionAllowance);
    QCOMPARE(dialog.width(), wanted);
    QVERIFY(qAbs(dialog.geometry().center().x() - QRect(300, 200, 120, 80).center().x()) <= 1);

    QDialog wide;
    wide.setWindowTitle(QStringLiteral("Short"));
    // Already 100 pixels wider than its caption needs, so it must keep its width: the caption sets
    // a minimum and never shrinks a window.
    wide.resize(captionWidth(wide) + 100, 80);
    wide.show();
    QCOMPARE(wide.width(), captionWidth(wide) + 100);

    QDialog fixed;
    fixed.setWindowTitle(dialog.windowTitle());
    // Sets the minimum and maximum width alike to 120, and this limit wins over the same long
    // caption that widened the first dialog.
    fixed.setFixedSize(120, 80);
    fixed.show();
    QCOMPARE(fixed.width(), 120);
}

// Most dialogs take their size from a fixed-size layout: the layout is widened instead.
void tst_MessageBox::fixedLayoutWidenedToItsCaption_data()
{
    // Chooses the layout class: box gives a QVBoxLayout, form a QFormLayout, and anything else a
    // QGridLayout.
    QTest::addColumn<QString>("kind");
    QTest::newRow("column") << "box";
    QTest::newRow("form") << "form";
    QTest::newRow("grid") << "grid";
}

void tst_MessageBox::fixedLayoutWidenedToItsCaption()
{
    QFETCH(QString, kind);
    installCaptionFit(*qApp);
    QWidget owner;
    // Gives the dialog a known place to be centred over: the owner's middle is x = 499, so the
    // dialog's may lie between 479 and 519.
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    QDialog dialog(&owner);
    dialog.setWindowTitle(QStringLiteral("Give data for Alternate Destination, a long caption"));
    QLayout* layout = nullptr;
    if (kind == u"box") {
        auto* box = new QVBoxLayout(&dialog);
        box->addWidget(new QLabel(QStringLiteral("FL")));
        layout = box;
    } else if (kind == u"form") {
        auto* form = new QFormLayout(&dialog);
        form->addRow(QStringLiteral("FL"), new QLabel(QStringLiteral("50")));
        layout = form;
    } else {
        auto* grid = new QGridLayout(&dialog);
        grid->addWidget(new QLabel(QStringLiteral("FL")), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("50")), 0, 1);
        layout = grid;
    }
    // With this constraint Qt holds the dialog at the layout's size hint, so resizing the dialog
    // alone would not last. Unlike the setFixedSize() case above, widening is expected here.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog.show();
    QVERIFY2(dialog.width() >= captionWidth(dialog),
             qPrintable(QStringLiteral("%1 < %2").arg(dialog.width()).arg(captionWidth(dialog))));
    // Still placed over its owner as a dialog is, at its new width.
    QVERIFY2(qAbs(dialog.geometry().center().x() - owner.geometry().center().x()) <= 20,
             qPrintable(QStringLiteral("%1 far from %2")
                            .arg(dialog.geometry().center().x())
                            .arg(owner.geometry().center().x())));
}

QTEST_MAIN(tst_MessageBox)
#include "tst_messagebox.moc"
