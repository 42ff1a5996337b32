// SPDX-License-Identifier: GPL-3.0-or-later
// Files that change together with rows: staged beside the target before the commit, put in place
// after it, finished by the next opening when a kill came between, and nothing left behind.
#include "base/error.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/navdatabase.h"
#include "db/stagedfiles.h"
#include "db/workingdatabase.h"
#include "support/noprogress.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Follows a file change through its stages: constructing a StagedFile writes a hidden file beside
// the target, record() notes it inside an open Transaction, and committed() is called once the
// commit has succeeded. finishStagedFiles then carries out what is recorded and drops the record.
// The tests break this sequence at different points and compare three things: the target's bytes,
// the number of records and the hidden files left in the folder.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Returns void because the Qt check macros leave the function with a plain return.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// QDir::Hidden is needed since names with a leading dot are otherwise left out. The pattern also
// matches temporary files of other writers, not just staged ones.
QStringList hiddenFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral(".corvane*")}, QDir::Files | QDir::Hidden);
}

// A database without the table counts as having no records, so this can be asked before anything
// was ever staged.
int recorded(NavDatabase& db)
{
    return db.tableExists(StagedFilesTable)
               ? db.query(QStringLiteral("SELECT count(*) FROM staged_files"))
                     .first()
                     .value(0)
                     .toInt()
               : 0;
}

} // namespace

class tst_StagedFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replacedAfterTheCommitOnly();
    void rolledBackLeavesNothing();
    void removal();
    void failureStaysRecordedForTheNextTry();
    void nextOpeningFinishesAndStraysGo();
};

void tst_StagedFiles::replacedAfterTheCommitOnly()
{
    TestEnvironment env;
    const QString target = env.path(QStringLiteral("D-EDST.BMP"));
    writeBytes(target, "old");
    {
        StagedFile staged(env.db(), target, "new");
        // The hidden file exists before the transaction begins, so the new content is on disk by
        // the time the row is written.
        QCOMPARE(hiddenFiles(env.dir()).size(), 1);
        Transaction tx(env.db());
        staged.record();
        tx.commit();
        staged.committed();
    }
    // Committed: the record holds the new content beside the untouched target.
    QCOMPARE(bytesOf(target), QByteArray("old"));
    QCOMPARE(recorded(env.db()), 1);
    finishStagedFiles(env.db());
    QCOMPARE(bytesOf(target), QByteArray("new"));
    QCOMPARE(recorded(env.db()), 0);
    QCOMPARE(hiddenFiles(env.dir()), QStringList());
}

// The transaction is declared after the staged file and so is destroyed first. With no commit()
// its row is rolled back, and only then does the StagedFile go.
void tst_StagedFiles::rolledBackLeavesNothing()
{
    TestEnvironment env;
    const QString target = env.path(QStringLiteral("D-EDST.BMP"));
    writeBytes(target, "old");
    {
        StagedFile staged(env.db(), target, "new");
        Transaction tx(env.db());
        staged.record();
    }
    finishStagedFiles(env.db());
    QCOMPARE(bytesOf(target), QByteArray("old"));
    QCOMPARE(recorded(env.db()), 0);
    QCOMPARE(hiddenFiles(env.dir()), QStringList());

    // A folder in the target's place fails before anything is recorded.
    QVERIFY(QDir(env.dir()).mkdir(QStringLiteral("D-EOTH.BMP")));
    try {
        // record() is not called here, so the Error has to come from the constructor.
        StagedFile staged(env.db(), env.path(QStringLiteral("D-EOTH.BMP")), "new");
        QFAIL("a folder was taken for a file");
    } catch (const Error& e) {
        QCOMPARE(e.number(), ErrorNumber::FileError);
    }
    QCOMPARE(hiddenFiles(env.dir()), QStringList());
}

// A removal needs no StagedFile, only a record made inside the transaction. The file stays until
// finishStagedFiles runs.
void tst_StagedFiles::removal()
{
    TestEnvironment env;
    const QString target = env.path(QStringLiteral("D-EDST.BMP"));
    writeBytes(target, "old");
    Transaction tx(env.db());
    stageRemoval(env.db(), target);
    tx.commit();
    QVERIFY(QFile::exists(target));
    finishStagedFiles(env.db());
    QVERIFY(!QFile::exists(target));
    QCOMPARE(recorded(env.db()), 0);
}

void tst_StagedFiles::failureStaysRecordedForTheNextTry()
{
    TestEnvironment env;
    const QString target = env.path(QStringLiteral("D-EDST.BMP"));
    {
        StagedFile staged(env.db(), target, "new");
        Transaction tx(env.db());
        staged.record();
        tx.commit();
        staged.committed();
    }
    // Something takes the target's place before the file is put there.
    QVERIFY(QDir(env.dir()).mkpath(QStringLiteral("D-EDST.BMP/inside")));
    try {
        finishStagedFiles(env.db());
        QFAIL("a folder was replaced");
    } catch (const Error& e) {
        QVERIFY2(e.description().startsWith(
                     QStringLiteral("The file %1 could not be changed: ").arg(target)),
                 qPrintable(e.description()));
    }
    // The record must outlive the failure, since the retry below finds the new content through it
    // once the folder is gone.
    QCOMPARE(recorded(env.db()), 1);
    QVERIFY(QDir(env.path(QStringLiteral("D-EDST.BMP"))).removeRecursively());
    finishStagedFiles(env.db());
    QCOMPARE(bytesOf(target), QByteArray("new"));
    QCOMPARE(recorded(env.db()), 0);
}

void tst_StagedFiles::nextOpeningFinishesAndStraysGo()
{
    TestEnvironment env;
    const QString target = env.path(QStringLiteral("D-EDST.BMP"));
    writeBytes(target, "old");
    {
        StagedFile staged(env.db(), target, "new");
        Transaction tx(env.db());
        staged.record();
        tx.commit();
        staged.committed();
    }
    // A save killed before its commit, and another writer's file at work.
    writeBytes(env.path(QStringLiteral(".corvane-staged-0123456789abcdef.tmp")), "killed");
    writeBytes(env.path(QStringLiteral(".corvane-fedcba9876543210.tmp")), "an export");
    env.closeDatabase();

    MemorySecretStore secrets;
    // openWorkingDatabase is handed only the folder and the secret store, so the password has to
    // be stored first.
    secrets.write(SettingKey::DBPassword, TestPassword);
    NoProgress progress;
    auto db = openWorkingDatabase(env.dir(), secrets, progress);
    QCOMPARE(bytesOf(target), QByteArray("new"));
    QCOMPARE(recorded(*db), 0);
    // Opening used up the recorded file, and the two written by hand remain. Clearing strays is a
    // separate call.
    QCOMPARE(hiddenFiles(env.dir()).size(), 2);
    removeStrayStagedFiles(*db);
    // Only the name beginning with .corvane-staged- is removed; the export's file may still be in
    // use by its writer.
    QCOMPARE(hiddenFiles(env.dir()), QStringList{".corvane-fedcba9876543210.tmp"});
}

QTEST_GUILESS_MAIN(tst_StagedFiles)
#include "tst_stagedfiles.moc"
