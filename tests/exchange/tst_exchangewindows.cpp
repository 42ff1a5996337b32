// SPDX-License-Identifier: GPL-3.0-or-later
// The import/export window, the FIR prompt, the replace prompt and the progress window driven as
// the pilot drives them, and the exit question answered during an import.
#include "app/ui/frmmain.h"
#include "base/ui/helpwindow.h"
#include "exchange/ui/frmcriteria.h"
#include "exchange/ui/frmimpexp.h"
#include "exchange/ui/frmreplace.h"
#include "exchangefixture.h"
#include "support/modalwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// Acts on every modal window of the given name as it shows, one action each, in order.
class ModalScript : public QObject {
public:
    using Action = std::function<void(QDialog*)>;
    // The script has to exist before the click that opens the window. A modal window runs its own
    // event loop and the click returns after it has ended, so the timer, which fires inside that
    // loop, is what gets the actions in.
    ModalScript(QString name, QList<Action> actions)
        : m_name(std::move(name)), m_actions(std::move(actions))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A window still open after its action is met again on the next tick, and m_last keeps
            // it from using up a second action. As a QPointer it turns null when that window is
            // deleted, so a later window at the same address still counts as new.
            if (!d || d->objectName() != m_name || d == m_last) {
                return;
            }
            m_last = d;
            // Windows beyond the end of the list are rejected without being counted.
            if (m_actions.isEmpty()) {
                d->reject();
                return;
            }
            // The count and the removal from the list are done before the action has run, because
            // an action may start an event loop in which this timer fires again.
            ++shown;
            m_actions.takeFirst()(d);
        });
        m_timer.start(10);
    }
    // Counts the windows an action was run on, not the windows seen.
    int shown = 0;

private:
    QString m_name;
    QList<Action> m_actions;
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

void selectFile(frmImpExp& w, const QString& name)
{
    auto* list = child<QListWidget>(&w, "File1");
    const auto items = list->findItems(name, Qt::MatchExactly);
    // A failing check returns from this helper alone; the test is marked as failed, but its caller
    // carries on.
    QVERIFY2(!items.isEmpty(), qPrintable(name));
    list->setCurrentItem(items.first());
}

} // namespace

class tst_ExchangeWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so number formats do not depend on the machine's locale or
    // on an earlier test.
    void init() { QLocale::setDefault(QLocale::c()); }
    void windowSwitchesBetweenExportAndImport();
    void exportAsksForFirAndAppendsCrv();
    void exportWithoutNameWarnsAndStaysOpen();
    void exportThroughALinkToTheDatabaseIsRefused();
    void criterionPromptHasOnlyContinue();
    void importQuestionsAndReplacePrompts();
    void replacePromptTextsAndCloseBox();
    void fatalErrorHelpOpensTopic29();
    void exitDuringImportStopsCleanly();
};

void tst_ExchangeWindows::windowSwitchesBetweenExportAndImport()
{
    TestEnvironment env;
    // The files exist before the window does. They are made in reverse order, with one of another
    // extension, so the list checked further down shows both the sorting and the filter on crv.
    writeBytes(env.path(QStringLiteral("b.crv")), "");
    writeBytes(env.path(QStringLiteral("a.crv")), "");
    writeBytes(env.path(QStringLiteral("notes.txt")), "");
    frmImpExp w(env.context());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Database Import/Export"));
    QVERIFY(!w.isModal());
    // Export is the state the window opens in, so the first group of checks needs no click.
    QVERIFY(child<QRadioButton>(&w, "optExport")->isChecked());
    auto* cmb = child<QComboBox>(&w, "cmbDB");
    QCOMPARE(cmb->currentText(), QStringLiteral("Waypoint Database"));
    QStringList entries;
    for (int i = 0; i < cmb->count(); ++i) {
        entries << cmb->itemText(i);
    }
    QCOMPARE(entries, (QStringList{"Waypoint Database", "Aircraft Database", "SID Database",
                                   "STAR Database"}));
    auto* action = child<QPushButton>(&w, "btnAction");
    auto* frame = child<QGroupBox>(&w, "fraFile");
    QCOMPARE(action->text(), QStringLiteral("Export"));
    QCOMPARE(frame->title(), QStringLiteral("Insert Filename"));
    QVERIFY(child<QLineEdit>(&w, "txtFName")->isVisible());
    QVERIFY(!child<QListWidget>(&w, "File1")->isVisible());

    // click() emits its signals directly, so the captions and the visibility can be checked on the
    // next lines without waiting.
    child<QRadioButton>(&w, "optImport")->click();
    QCOMPARE(action->text(), QStringLiteral("Import"));
    QCOMPARE(frame->title(), QStringLiteral("Select File to Import"));
    QVERIFY(!child<QLineEdit>(&w, "txtFName")->isVisible());
    auto* files = child<QListWidget>(&w, "File1");
    QVERIFY(files->isVisible());
    // The taller list moves the note down rather than covering it.
    auto* note = child<QLabel>(&w, "lblNote");
    // Layout changes are posted as events; the geometries compared below are up to date only after
    // these have been handled.
    QCoreApplication::processEvents();
    QVERIFY2(files->geometry().bottom() < note->geometry().top(),
             qPrintable(QStringLiteral("list bottom %1, note top %2")
                            .arg(files->geometry().bottom())
                            .arg(note->geometry().top())));
    // The group box that holds the taller list must still fit inside the window.
    QVERIFY(w.rect().contains(frame->geometry()));
    QStringList listed;
    for (int i = 0; i < files->count(); ++i) {
        listed << files->item(i)->text();
    }
    QCOMPARE(listed, (QStringList{"a.crv", "b.crv"}));

    // The help window is reached through one shared instance, so it is closed again here and does
    // not stay open into the tests that follow.
    child<QPushButton>(&w, "btnHelp")->click();
    QVERIFY(HelpWindow::instance());
    QVERIFY(HelpWindow::instance()->currentPage().toString().endsWith(QStringLiteral("/28.html")));
    HelpWindow::instance()->close();
}

void tst_ExchangeWindows::exportAsksForFirAndAppendsCrv()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    {
        // On the heap because a successful export closes and deletes the window; the QPointer
        // shows when that has happened.
        auto* w = new frmImpExp(env.context());
        w->show();
        QPointer<frmImpExp> alive(w);
        // The name already ends in .crv, and the export still appends its own, hence wp.crv.crv
        // below.
        child<QLineEdit>(w, "txtFName")->setText(QStringLiteral("wp.crv"));
        // Typed in lower case, while the header of the file must show ZZZZ: the prompt turns the
        // criterion into capitals.
        ModalScript fir(QStringLiteral("frmCriteria"), {[](QDialog* d) {
                            QTest::keyClicks(child<QLineEdit>(d, "txtCriteria"),
                                             QStringLiteral("zzzz"));
                            child<QPushButton>(d, "btnContinue")->click();
                        }});
        // Returns after the FIR prompt has been answered and the export is done, so the count can
        // be checked directly.
        child<QPushButton>(w, "btnAction")->click();
        QCOMPARE(fir.shown, 1);
        // The deletion may wait for the event loop, so this polls instead of checking once.
        QTRY_VERIFY(!alive);
        const QByteArray file = fileBytes(env.path(QStringLiteral("wp.crv.crv")));
        QVERIFY(file.contains("# Database dumped:Waypoint Database with FIR=ZZZZ criteria "
                              "applied\r\n"));
        // LAKESIDE and HILLTOP have FIR ZZZZ and MARSH has YYYY, which makes 2 of the 3 waypoints.
        // This line must be the last of the file and end in CR LF.
        QVERIFY(file.endsWith("# Number of records in file  2\r\n"));
        QCOMPARE(env.prompter.texts(),
                 QStringList{QStringLiteral("Waypoint Database Exported Successfully")});
    }
    // Aircraft: no FIR prompt, the total line.
    env.prompter.clear();
    // The first window is gone by now, so the aircraft export starts from a new one.
    auto* w = new frmImpExp(env.context());
    w->show();
    child<QComboBox>(w, "cmbDB")->setCurrentIndex(1);
    child<QLineEdit>(w, "txtFName")->setText(QStringLiteral("ac"));
    ModalScript fir(QStringLiteral("frmCriteria"), {});
    child<QPushButton>(w, "btnAction")->click();
    QCOMPARE(fir.shown, 0);
    // XXABC and XXNUL. The closing line of an aircraft export is worded differently from the one
    // with a FIR criterion.
    QVERIFY(fileBytes(env.path(QStringLiteral("ac.crv")))
                .contains("# Total number of records in this file 2\r\n"));
}

void tst_ExchangeWindows::exportWithoutNameWarnsAndStaysOpen()
{
    TestEnvironment env;
    // A refused export leaves the window open, so here it can live on the stack, unlike the
    // windows that delete themselves after a success.
    frmImpExp w(env.context());
    w.show();
    child<QPushButton>(&w, "btnAction")->click();
    QCOMPARE(env.prompter.texts(),
             QStringList{
                 QStringLiteral("You didn't specify a file name to export to. Please try again")});
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Exclamation);
    QVERIFY(w.isVisible());
}

// x.crv leads to corvane.mdb: refused before the FIR is asked, and the window stays for another
// name.
void tst_ExchangeWindows::exportThroughALinkToTheDatabaseIsRefused()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    // The link target is relative and resolves from the link's own directory, which makes it the
    // database of this environment.
    QVERIFY(QFile::link(QStringLiteral("corvane.mdb"), env.path(QStringLiteral("x.crv"))));
    // Taken before the attempt, to show afterwards that the refusal came before a single byte of
    // the database was changed.
    const QByteArray database = fileBytes(env.databasePath());
    frmImpExp w(env.context());
    w.show();
    // The appended extension turns this into x.crv, the name of the link.
    child<QLineEdit>(&w, "txtFName")->setText(QStringLiteral("x"));
    ModalScript fir(QStringLiteral("frmCriteria"), {});
    child<QPushButton>(&w, "btnAction")->click();
    QCOMPARE(fir.shown, 0);
    QCOMPARE(env.prompter.shown.size(), 1);
    QVERIFY2(env.prompter.shown.at(0).text.startsWith(
                 QStringLiteral("The file %1 leads to ").arg(env.path(QStringLiteral("x.crv")))),
             qPrintable(env.prompter.shown.at(0).text));
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Exclamation);
    QVERIFY(w.isVisible());
    QCOMPARE(fileBytes(env.databasePath()), database);
    // The link must also survive as a link, not be replaced by a regular file of the same name.
    QVERIFY(QFileInfo(env.path(QStringLiteral("x.crv"))).isSymLink());
}

void tst_ExchangeWindows::criterionPromptHasOnlyContinue()
{
    frmCriteria prompt;
    // Shown with show() and not exec(), so the test keeps control and can send keys to it
    // directly.
    prompt.show();
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Do you want to set criteria for export"));
    // A plain QDialog is rejected by Escape. This one has to stay, because its sole way out is
    // Continue.
    QTest::keyClick(&prompt, Qt::Key_Escape);
    QVERIFY(prompt.isVisible());
    QTest::keyClicks(child<QLineEdit>(&prompt, "txtCriteria"), QStringLiteral("eddm"));
    QCOMPARE(prompt.criterion(), QStringLiteral("EDDM"));
    child<QPushButton>(&prompt, "btnContinue")->click();
    QVERIFY(!prompt.isVisible());
    QCOMPARE(prompt.result(), int(QDialog::Accepted));
}

void tst_ExchangeWindows::importQuestionsAndReplacePrompts()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    SilentProgress silent;
    // Exported before the table is changed, so all.crv holds the three original rows in the order
    // 1 LAKESIDE, 2 HILLTOP, 3 MARSH.
    ExportDatabase(env.db(), env.prompter, silent, ExchangeDatabase::Waypoints,
                   env.path(QStringLiteral("all.crv")), {}, fixedExportOptions());
    // With HILLTOP gone from the table, record 2 of the file has nothing to collide with and is
    // added without a prompt.
    env.db().execute(QStringLiteral("DELETE FROM wpdata WHERE icao_name='ZZHT'"));
    // The two rows left are renamed, so the final names tell a replaced row from a kept one.
    env.db().execute(QStringLiteral("UPDATE wpdata SET wp_name='OLD'"));
    env.prompter.clear();

    auto* w = new frmImpExp(env.context());
    QPointer<frmImpExp> alive(w);
    w->show();
    child<QRadioButton>(w, "optImport")->click();
    // No to the first question: nothing happens. Yes without a file: the warning.
    env.prompter.answer(Answer::No);
    child<QPushButton>(w, "btnAction")->click();
    env.prompter.answer(Answer::Yes);
    child<QPushButton>(w, "btnAction")->click();
    // The question answered No, the question answered Yes, and the warning that no file was
    // selected.
    QCOMPARE(env.prompter.texts().size(), 3);
    QCOMPARE(env.prompter.texts().at(2), QStringLiteral("You didn't select any files to import"));
    QCOMPARE(env.prompter.shown.at(0).buttons, MessageButtons::YesNo);
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Information);
    QVERIFY(env.prompter.texts().at(0).startsWith(
        QStringLiteral("It is recommended that you export your current database")));
    env.prompter.clear();

    // A double click imports: LAKESIDE replaced, HILLTOP added, then Keep All for MARSH.
    selectFile(*w, QStringLiteral("all.crv"));
    QStringList details;
    // Replace holds for one record, so the next collision asks again; Keep All then answers for
    // the rest of the file.
    ModalScript replace(QStringLiteral("frmReplace"),
                        {[&details](QDialog* d) {
                             details << child<QLabel>(d, "lblDetails")->text();
                             child<QPushButton>(d, "btnReplace")->click();
                         },
                         [&details](QDialog* d) {
                             details << child<QLabel>(d, "lblDetails")->text();
                             child<QPushButton>(d, "btnKeepAll")->click();
                         }});
    auto* files = child<QListWidget>(w, "File1");
    // The list's own double-click signal: synthetic double clicks do not reach item views on
    // every platform plugin.
    emit files->itemDoubleClicked(files->currentItem());
    // The name in the prompt is the FIR and the ident, and the number is the position in the file:
    // 1 and 3, since record 2 raised no question.
    QCOMPARE(details, (QStringList{"Record name: ZZZZ ZZAB\nRecord number:1",
                                   "Record name: YYYY YYMA\nRecord number:3"}));
    // The first text is taken from the prompter itself, so the check is that exactly two messages
    // came and that the last one counts 2 records: one replaced and one added, with the kept MARSH
    // left out.
    QCOMPARE(env.prompter.texts(),
             (QStringList{env.prompter.shown.at(0).text, "Imported 2 records successfully."}));
    QTRY_VERIFY(!alive);
    const RowSet rows =
        env.db().query(QStringLiteral("SELECT wp_name FROM wpdata ORDER BY wp_name"));
    QStringList names;
    for (const Row& r : rows) {
        names << r.text(QStringLiteral("wp_name"));
    }
    // HILLTOP came back from the file, LAKESIDE was overwritten with its original name, and OLD is
    // the MARSH row that Keep All left alone.
    QCOMPARE(names, (QStringList{"HILLTOP", "LAKESIDE", "OLD"}));
}

void tst_ExchangeWindows::replacePromptTextsAndCloseBox()
{
    frmReplace prompt(QStringLiteral("XXABC"), QStringLiteral("C172"), 7);
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Do you want to replace records"));
    QCOMPARE(child<QLabel>(&prompt, "lblQuestion")->text(),
             QStringLiteral("Do you want to replace a record that already exists in the database"));
    QVERIFY(child<QLabel>(&prompt, "lblQuestion")->font().bold());
    QVERIFY(child<QPushButton>(&prompt, "btnKeepThis")->isDefault());
    // The ampersand marks the shortcut letter. The four letters K, E, R and A differ, so each
    // shortcut reaches one button.
    const QList<std::pair<const char*, QString>> captions{{"btnKeepThis", "&Keep This"},
                                                          {"btnKeepAll", "K&eep All"},
                                                          {"btnReplace", "&Replace"},
                                                          {"btnReplaceAll", "Replace &All"}};
    for (const auto& [name, caption] : captions) {
        QCOMPARE(child<QPushButton>(&prompt, name)->text(), caption);
    }
    prompt.show();
    prompt.close(); // the close box
    // Closing the window counts as the mildest answer: this record is kept, and nothing is decided
    // for the ones after it.
    QCOMPARE(prompt.choice(), ReplaceChoice::KeepThis);
}

void tst_ExchangeWindows::fatalErrorHelpOpensTopic29()
{
    TestEnvironment env;
    // A complete record of 14 fields whose fifth, the latitude, is a word instead of a number;
    // that alone makes the import fail.
    writeBytes(env.path(QStringLiteral("bad.crv")),
               "N;ZZZZ;AAAA;Rep;north;2;3;0;N/A;N/A;0;N/A;0;N/A\r\n");
    frmImpExp w(env.context());
    w.show();
    child<QRadioButton>(&w, "optImport")->click();
    selectFile(w, QStringLiteral("bad.crv"));
    // The answers are used in the order they are queued: Yes lets the import start, and Help
    // answers the error message that follows.
    env.prompter.answer(Answer::Yes);
    env.prompter.answer(Answer::Help);
    child<QPushButton>(&w, "btnAction")->click();
    QCOMPARE(env.prompter.shown.last().title, QStringLiteral("Fatal error importing files"));
    QVERIFY(HelpWindow::instance());
    QVERIFY(HelpWindow::instance()->currentPage().toString().endsWith(QStringLiteral("/29.html")));
    HelpWindow::instance()->close();
    QVERIFY(w.isVisible()); // a failed import leaves the window open
}

void tst_ExchangeWindows::exitDuringImportStopsCleanly()
{
    TestEnvironment env;
    // Large enough for the import to be still at work when the timer below first sees the progress
    // text.
    constexpr int Records = 20000;
    QByteArray file;
    for (int i = 0; i < Records; ++i) {
        // The idents differ from one another and the table starts without these rows, so no
        // replace prompt gets in the way.
        file += "N;ZZZZ;P" + QByteArray::number(i) + ";Rep;1;2;3;0;N/A;N/A;0;N/A;0;N/A\r\n";
    }
    writeBytes(env.path(QStringLiteral("big.crv")), file);
    frmMain main(env.context());
    main.show();
    child<QPushButton>(&main, "btnImpExp")->click();
    // The main window creates the import window itself, so the test fetches it here and watches it
    // through a QPointer, as it is deleted while the test runs.
    QPointer<frmImpExp> w = frmImpExp::loaded();
    QVERIFY(w);
    child<QRadioButton>(w, "optImport")->click();
    selectFile(*w, QStringLiteral("big.crv"));

    // The exit question, once records are being written.
    bool actionDisabled = false;
    QTimer exit;
    // The import handles events while it works, and that is when this fires, inside the click()
    // further down. The checks come first because the progress window may not exist yet or may
    // still show another stage.
    connect(&exit, &QTimer::timeout, &main, [&] {
        auto* progress = w ? w->findChild<QWidget*>(QStringLiteral("frmProgress")) : nullptr;
        if (!progress || !child<QLabel>(progress, "lblMsg")
                              ->text()
                              .startsWith(QStringLiteral("Importing data"))) {
            return;
        }
        // Stopped before the window is closed, since the exit question could let the timer fire
        // again and ask twice.
        exit.stop();
        // Recorded now because the state is gone once the import has stopped: the button must be
        // disabled and the import running.
        actionDisabled = !child<QPushButton>(w, "btnAction")->isEnabled() && w->running();
        main.close();
    });
    exit.start(5);
    // Both answers are queued before the click, which does not return until the import has ended.
    env.prompter.answer(Answer::Yes); // proceed with the import
    env.prompter.answer(Answer::Yes); // exit
    child<QPushButton>(w, "btnAction")->click();
    // Also fails when the timer never got as far as closing the window, since the flag starts out
    // false.
    QVERIFY(actionDisabled);
    QCOMPARE(env.prompter.texts().at(1), QStringLiteral("Do you really want to exit Corvane"));
    QCOMPARE(env.prompter.texts().size(), 2); // no message after the stop
    QTRY_VERIFY(!w);

    // The rows are counted through a newly opened database, so they are what really reached the
    // file.
    env.reopen();
    const int kept = rowCount(env.db(), QStringLiteral("wpdata"));
    // The stop must leave a part of the file imported: more than nothing, yet fewer than the 20000
    // records.
    QVERIFY2(kept > 0 && kept < Records, qPrintable(QString::number(kept)));
    QCOMPARE(rowCount(env.db(), QStringLiteral("wpdata")), kept);
    QCOMPARE(integrity(env.db()), QStringLiteral("ok"));
    const RowSet last = env.db().query(QStringLiteral("SELECT max(rowid) FROM wpdata"));
    // The table began empty, so a highest rowid equal to the number of rows means that they run
    // from 1 without a gap.
    QCOMPARE(last.first().value(0).toInt(), kept);
}

QTEST_MAIN(tst_ExchangeWindows)
#include "tst_exchangewindows.moc"
