// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ui/selectall.h"
#include "refdata/coordinates.h"
#include "refdata/ui/coordinatefield.h"
#include "support/scriptedprompter.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace corvane;
using corvane::test::ScriptedPrompter;
using Kind = CoordinateField::Kind;

Q_DECLARE_METATYPE(CoordinateField::Kind)

class TestCoordinateField : public QObject {
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void pastedSign();
    void emptiedFieldIsRejected_data();
    void emptiedFieldIsRejected();
    void selectAllText();
    void selectAllOnFocus();
};

void TestCoordinateField::typing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("parsed");

    QTest::newRow("latitude, + is N") << Kind::Latitude << "+602525"
                                      << "N60 25.25" << 6025.25f;
    QTest::newRow("latitude, - is S") << Kind::Latitude << "-335210"
                                      << "S33 52.10" << -3352.1f;
    QTest::newRow("latitude, lower case raised") << Kind::Latitude << "n6025"
                                                 << "N60 25.__" << 6025.0f;
    QTest::newRow("latitude, partly typed") << Kind::Latitude << "+602"
                                            << "N60 2_.__" << 602.0f;
    // A sign typed after the letter is a letter too, and no digit place takes it.
    QTest::newRow("latitude, sign in a digit place") << Kind::Latitude << "+-6+0"
                                                     << "N60 __.__" << 60.0f;
    QTest::newRow("longitude, + is E") << Kind::Longitude << "+0251010"
                                       << "E025 10.10" << 2510.1f;
    QTest::newRow("longitude, - is W") << Kind::Longitude << "-1182400"
                                       << "W118 24.00" << -11824.0f;
    QTest::newRow("variation, + is E") << Kind::Variation << "+007"
                                       << "E007" << 7.0f;
    QTest::newRow("variation, - is W") << Kind::Variation << "-012"
                                       << "W012" << -12.0f;
}

void TestCoordinateField::typing()
{
    QFETCH(Kind, kind);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(float, parsed);

    CoordinateField field(kind);
    QTest::keyClicks(&field, keys);
    QCOMPARE(field.maskedText(), text);

    ScriptedPrompter prompter;
    const float value = kind == Kind::Latitude    ? ParseLatitude(field.maskedText(), prompter)
                        : kind == Kind::Longitude ? ParseLongitude(field.maskedText(), prompter)
                                                  : ParseVariation(field.maskedText(), prompter);
    QCOMPARE(value, parsed);
    QVERIFY(prompter.shown.isEmpty());
}

// Pasted text reaches the mask without the key translation: its digit places take no sign.
void TestCoordinateField::pastedSign()
{
    CoordinateField field(Kind::Latitude);
    field.insert(QStringLiteral("S-5"));
    QCOMPARE(field.maskedText(), QStringLiteral("S5_ __.__"));
}

void TestCoordinateField::emptiedFieldIsRejected_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("message");

    QTest::newRow("latitude") << Kind::Latitude << "+602525"
                              << "___ __.__"
                              << "Check Format for latitude";
    QTest::newRow("longitude") << Kind::Longitude << "-1182400"
                               << "____ __.__"
                               << "Check format for Longitude";
    QTest::newRow("variation") << Kind::Variation << "+007"
                               << "____"
                               << "Check format for Variation";
}

void TestCoordinateField::emptiedFieldIsRejected()
{
    QFETCH(Kind, kind);
    QFETCH(QString, keys);
    QFETCH(QString, emptied);
    QFETCH(QString, message);

    CoordinateField field(kind);
    QTest::keyClicks(&field, keys);
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QCOMPARE(field.maskedText(), emptied);

    ScriptedPrompter prompter;
    const float value = kind == Kind::Latitude    ? ParseLatitude(field.maskedText(), prompter)
                        : kind == Kind::Longitude ? ParseLongitude(field.maskedText(), prompter)
                                                  : ParseVariation(field.maskedText(), prompter);
    QCOMPARE(value, InvalidCoordinate);
    QCOMPARE(prompter.texts(), QStringList{message});
}

void TestCoordinateField::selectAllText()
{
    QLineEdit plain;
    plain.setText(QStringLiteral("EGLL"));
    plain.setCursorPosition(0);
    SelectAllText(&plain);
    QCOMPARE(plain.selectedText(), QStringLiteral("EGLL"));

    // The selection start stays where it is.
    plain.setCursorPosition(2);
    SelectAllText(&plain);
    QCOMPARE(plain.selectedText(), QStringLiteral("LL"));

    // A masked field's length counts its prompt characters.
    CoordinateField lat(Kind::Latitude);
    QTest::keyClicks(&lat, QStringLiteral("+60"));
    lat.setCursorPosition(0);
    SelectAllText(&lat);
    QCOMPARE(lat.selectionStart(), 0);
    QCOMPARE(lat.selectionLength(), 9);

    QPlainTextEdit notes;
    notes.setPlainText(QStringLiteral("first line\nsecond line"));
    QTextCursor cursor = notes.textCursor();
    cursor.setPosition(0);
    notes.setTextCursor(cursor);
    SelectAllText(&notes);
    QCOMPARE(notes.textCursor().selectionStart(), 0);
    QCOMPARE(notes.textCursor().selectionEnd(), int(notes.toPlainText().size()));
}

// Entered afresh, masked or multi-line, a field comes up with its whole text selected.
void TestCoordinateField::selectAllOnFocus()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* name = new QLineEdit(QStringLiteral("Helsinki"));
    auto* lat = new CoordinateField(Kind::Latitude);
    auto* notes = new QPlainTextEdit(QStringLiteral("first line\nsecond line"));
    layout->addWidget(name);
    layout->addWidget(lat);
    layout->addWidget(notes);
    lat->setText(QStringLiteral("N60 25.25"));
    for (QWidget* field :
         {static_cast<QWidget*>(name), static_cast<QWidget*>(lat), static_cast<QWidget*>(notes)}) {
        corvane::selectAllOnFocus(field);
    }

    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    lat->setCursorPosition(0);
    lat->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(lat->selectedText(), QStringLiteral("N60 25.25"));

    notes->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(notes->textCursor().selectionEnd(), int(notes->toPlainText().size()));
    QCOMPARE(notes->textCursor().selectionStart(), 0);

    name->setCursorPosition(0);
    name->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(name->selectedText(), QStringLiteral("Helsinki"));
}

QTEST_MAIN(TestCoordinateField)
#include "tst_coordinatefield.moc"
