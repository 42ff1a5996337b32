// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/browser.h"
#include "app/ui/frmlocate.h"

#include "support/testenv.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// A file in `dir`, executable or not; for executables a script that writes its first argument
// next to itself, so a real start can be checked.
QString makeFile(const QString& dir, const QString& name, bool executable)
{
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(name));
    if (!f.open(QIODevice::WriteOnly)) {
        qFatal("cannot write a test file");
    }
    f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/argument.txt\"\n");
    f.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) {
        perms |= QFile::ExeOwner;
    }
    f.setPermissions(perms);
    return f.fileName();
}

QString labelPath(frmLocate& dlg)
{
    return dlg.findChild<QLabel*>(QStringLiteral("lblPath"))->text();
}

QStringList listedFiles(QListView* files)
{
    QStringList names;
    const QModelIndex root = files->rootIndex();
    for (int row = 0; row < files->model()->rowCount(root); ++row) {
        names << files->model()->index(row, 0, root).data().toString();
    }
    return names;
}

// Picks `dir` in the drive and directory lists as the pilot would, and waits for its files.
bool openFolder(frmLocate& dlg, const QString& dir)
{
    auto* drives = dlg.findChild<QComboBox*>(QStringLiteral("cmbDrive"));
    auto* dirs = dlg.findChild<QTreeView*>(QStringLiteral("lstDir"));
    auto* files = dlg.findChild<QListView*>(QStringLiteral("lstFile"));
    // The file list may show its folder through a filter.
    QAbstractItemModel* shown = files->model();
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(shown)) {
        shown = proxy->sourceModel();
    }
    QSignalSpy loaded(qobject_cast<QFileSystemModel*>(shown), &QFileSystemModel::directoryLoaded);

    drives->setCurrentIndex(drives->findData(QStorageInfo(dir).rootPath()));
    auto* dirModel = qobject_cast<QFileSystemModel*>(dirs->model());
    dirs->setCurrentIndex(dirModel->index(dir));
    if (labelPath(dlg) != QDir::toNativeSeparators(dir)) {
        return false;
    }
    return loaded.wait(5000) || !listedFiles(files).isEmpty();
}

bool clickFile(frmLocate& dlg, const QString& name)
{
    auto* files = dlg.findChild<QListView*>(QStringLiteral("lstFile"));
    const QModelIndexList found =
        files->model()->match(files->model()->index(0, 0, files->rootIndex()), Qt::DisplayRole,
                              name, 1, Qt::MatchExactly);
    if (found.isEmpty()) {
        return false;
    }
    files->scrollTo(found[0]);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(found[0]).center());
    return true;
}

// Runs `onDialog` on the modal frmLocate as soon as an event loop runs, then closes any modal
// dialog left open so that a failing test cannot hang. Lives for one test only.
class LocateWatcher {
public:
    explicit LocateWatcher(std::function<void(frmLocate&)> onDialog = {})
        : m_onDialog(std::move(onDialog))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<frmLocate*>(QApplication::activeModalWidget());
            seen = dlg != nullptr;
            if (dlg && m_onDialog) {
                m_onDialog(*dlg);
            }
            if (auto* left = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                left->reject();
            }
        });
        m_timer.start(0);
    }
    bool seen = false;

private:
    std::function<void(frmLocate&)> m_onDialog;
    QTimer m_timer;
};

} // namespace

class TestLocate : public QObject {
    Q_OBJECT

private slots:
    void browserStartsWithoutDialog();
    void pathWithBlanksIsOneProgram();
    void browserThatDoesNotStartOpensLocate();
    void opensInWorkingFolderAndListsOnlyPrograms();
    void choosingWorkingProgramStoresIt();
    void failingProgramShowsMessageAndStaysOpen();
};

void TestLocate::browserStartsWithoutDialog()
{
    TestEnvironment env;
    LocateWatcher watcher;
    showMakerWebPage(env.context(), nullptr);

    QVERIFY(!watcher.seen);
    QCOMPARE(env.launcher.attempts.size(), 1);
    QCOMPARE(env.launcher.attempts[0].program, defaultBrowser());
    QCOMPARE(env.launcher.attempts[0].arguments, QStringList{MakerWebPageAddress});
    QVERIFY(!env.settings.contains(SettingKey::Browser)); // a default is not stored
}

// Runs the real launcher: the setting is a program path, not a command line for a shell.
void TestLocate::pathWithBlanksIsOneProgram()
{
    TestEnvironment env;
    const QString program =
        makeFile(env.path(QStringLiteral("Web Browsers/My Browser")), "browse; echo", true);
    env.settings.setValue(SettingKey::Browser, program);
    ProcessLauncher launcher;
    AppContext ctx{env.db(), env.settings, env.machine, env.preferences, env.prompter, launcher};
    LocateWatcher watcher;

    showMakerWebPage(ctx, nullptr);

    QVERIFY(!watcher.seen);
    QFile out(env.path(QStringLiteral("Web Browsers/My Browser/argument.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(out.exists() && out.size() > 0, 10000);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(out.readAll()), MakerWebPageAddress);
}

void TestLocate::browserThatDoesNotStartOpensLocate()
{
    TestEnvironment env;
    const QString missing = env.path(QStringLiteral("no such browser"));
    env.settings.setValue(SettingKey::Browser, missing);
    ProcessLauncher launcher;
    AppContext ctx{env.db(), env.settings, env.machine, env.preferences, env.prompter, launcher};
    QString caption, message;
    LocateWatcher watcher([&](frmLocate& dlg) {
        caption = dlg.windowTitle();
        message = dlg.findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });

    showMakerWebPage(ctx, nullptr);

    QVERIFY(watcher.seen);
    QCOMPARE(caption, QStringLiteral("Cannot Find Your Web Browser"));
    QCOMPARE(
        message,
        QStringLiteral("Corvane was unable to locate a Web  Browser, please specify a path to it"));
    QCOMPARE(env.settings.value(SettingKey::Browser), missing); // Cancel stores nothing
    QVERIFY(env.prompter.shown.isEmpty());
}

void TestLocate::opensInWorkingFolderAndListsOnlyPrograms()
{
    TestEnvironment env;
    const QString dir = env.path(QStringLiteral("bin"));
    makeFile(dir, QStringLiteral("browser"), true);
    makeFile(dir, QStringLiteral("readme.txt"), false);
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/plugins"))); // folders are no programs

    frmLocate dlg(env.context());
    QCOMPARE(labelPath(dlg), QDir::toNativeSeparators(QDir::currentPath()));
    auto* drives = dlg.findChild<QComboBox*>(QStringLiteral("cmbDrive"));
    // The volume that holds the working folder.
    QVERIFY(QDir::currentPath().startsWith(drives->currentData().toString()));

    QVERIFY(openFolder(dlg, dir));
    auto* files = dlg.findChild<QListView*>(QStringLiteral("lstFile"));
    QTRY_COMPARE(listedFiles(files), QStringList{QStringLiteral("browser")});
}

void TestLocate::choosingWorkingProgramStoresIt()
{
    TestEnvironment env;
    const QString dir = env.path(QStringLiteral("Web Browsers"));
    const QString program = makeFile(dir, QStringLiteral("browser"), true);
    env.settings.setValue(SettingKey::Browser, env.path(QStringLiteral("gone")));

    frmLocate dlg(env.context());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(openFolder(dlg, dir));
    QTRY_VERIFY(clickFile(dlg, QStringLiteral("browser")));
    QCOMPARE(labelPath(dlg), QDir::toNativeSeparators(program));

    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);

    QCOMPARE(env.launcher.attempts.size(), 1);
    QCOMPARE(env.launcher.attempts[0].program, QDir::toNativeSeparators(program));
    QCOMPARE(env.launcher.attempts[0].arguments, QStringList{MakerWebPageAddress});
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
    QVERIFY(env.prompter.shown.isEmpty());
    // Kept for the next time.
    Settings reread(env.path(QStringLiteral("settings/user.ini")));
    QCOMPARE(reread.value(SettingKey::Browser), QDir::toNativeSeparators(program));
    QCOMPARE(browserProgram(reread), QDir::toNativeSeparators(program));
}

void TestLocate::failingProgramShowsMessageAndStaysOpen()
{
    TestEnvironment env;
    const QString dir = env.path(QStringLiteral("bin"));
    const QString program = QDir::toNativeSeparators(makeFile(dir, QStringLiteral("broken"), true));
    env.launcher.failing << program;

    frmLocate dlg(env.context());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(openFolder(dlg, dir));
    QTRY_VERIFY(clickFile(dlg, QStringLiteral("broken")));
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("btnOK"));
    QTest::mouseClick(ok, Qt::LeftButton);

    QCOMPARE(env.prompter.shown.size(), 1);
    QCOMPARE(env.prompter.shown[0].text,
             QStringLiteral("Error starting browser, Please try again"));
    QCOMPARE(env.prompter.shown[0].icon, MessageIcon::Exclamation);
    QCOMPARE(env.prompter.shown[0].buttons, MessageButtons::Ok);
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Corvane"));
    QVERIFY(dlg.isVisible());
    QVERIFY(!env.settings.contains(SettingKey::Browser));

    // A second try with a program that works closes the dialog.
    env.launcher.failing.clear();
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(env.settings.value(SettingKey::Browser), program);
}

QTEST_MAIN(TestLocate)
#include "tst_locate.moc"
