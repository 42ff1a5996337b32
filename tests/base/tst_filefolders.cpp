// SPDX-License-Identifier: GPL-3.0-or-later
// Where file dialogs open: the pilot's documents folder the first time, then the folder last
// chosen for that kind of file, never the hidden data folder.
#include "base/filefolders.h"
#include "base/settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvane;

class tst_FileFolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentsFirstThenTheLastFolder();
};

void tst_FileFolders::documentsFirstThenTheLastFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // A home of our own, with no user-dirs file: the documents folder is ~/Documents.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    Settings settings(home.filePath(QStringLiteral("settings.ini")));
    const QString kind = QStringLiteral("FlightLogPdf");

    // No documents folder yet: the home folder.
    QCOMPARE(fileDialogFolder(settings, kind), home.path());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents/logs")));
    QCOMPARE(fileDialogFolder(settings, kind), home.filePath(QStringLiteral("Documents")));

    rememberFileDialogFolder(settings, kind, home.filePath(QStringLiteral("Documents/logs/a.pdf")));
    QCOMPARE(fileDialogFolder(settings, kind), home.filePath(QStringLiteral("Documents/logs")));
    // Each kind keeps its own folder; a cancelled dialog changes nothing.
    QCOMPARE(fileDialogFolder(settings, QStringLiteral("RouteExport")),
             home.filePath(QStringLiteral("Documents")));
    rememberFileDialogFolder(settings, kind, QString());
    QCOMPARE(fileDialogFolder(settings, kind), home.filePath(QStringLiteral("Documents/logs")));
    // A folder removed since: the documents folder again.
    QVERIFY(QDir(home.filePath(QStringLiteral("Documents/logs"))).removeRecursively());
    QCOMPARE(fileDialogFolder(settings, kind), home.filePath(QStringLiteral("Documents")));
}

QTEST_GUILESS_MAIN(tst_FileFolders)
#include "tst_filefolders.moc"
