// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer and its guard: what a target resolves to, what is refused, and that a failing
// write leaves the earlier file as it was and names the system's cause.
#include "base/error.h"
#include "base/safefile.h"
#include "base/writeguard.h"

#include "support/thrown.h"
#include "support/writetargets.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace corvane;
using namespace corvane::test;

class tst_SafeFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Qt Test pairs a slot with its data by name: the _data slot fills the table, then the slot
    // without the suffix runs once for each row. Renaming one without the other cuts the link.
    void refusedTargets_data();
    void refusedTargets();
    void refusalNamesTheFiles();
    void writableTargets_data();
    void writableTargets();
    void linkLoop();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();
    void fileSizeLimitKeepsTheEarlierFile();
    void renameFailureLeavesNoTemporaryFile();
    void permissionsOfTheEarlierFileStay();
    void discardedFileLeavesTheEarlierOne();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Held by pointer so that init can replace it; the old QTemporaryDir removes its folder when
    // it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The length is given because the text holds a zero byte: 15 characters, the zero and 17 more
    // make 33. Without it the array would end at the zero and hold 15 bytes.
    const QByteArray m_database = QByteArray("SQLite format 3\0 the pilot's data", 33);
};

// Qt Test calls this before every test function and every data row, so links or files made by one
// row are gone for the next.
void tst_SafeFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QFile db(path(QStringLiteral("corvane.mdb")));
    QVERIFY(db.open(QIODevice::WriteOnly));
    // The file is flushed and closed when db goes out of scope, before the test body reads it.
    db.write(m_database);
}

// Targets relative to the working folder; "->" makes a link first: "name->target".
void tst_SafeFile::refusedTargets_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("target");
    // A phrase the refusal must contain, not the whole message; refusalNamesTheFiles pins the full
    // wording.
    QTest::addColumn<QString>("kind");
    const QString database = QStringLiteral("the planner's database");
    const QString journal = QStringLiteral("a journal of the planner's database");
    const QString lock = QStringLiteral("the lock file of the planner's working folder");
    // %1 stands for the temporary folder. The rows are built before init has made that folder, so
    // its path can only be put in when the row runs.
    QTest::newRow("directly") << QStringList{} << "%1/corvane.mdb" << database;
    QTest::newRow("relative") << QStringList{} << "corvane.mdb" << database;
    QTest::newRow("dot dot") << QStringList{"sub/"} << "sub/../corvane.mdb" << database;
    QTest::newRow("link") << QStringList{"x.crv->corvane.mdb"} << "%1/x.crv" << database;
    QTest::newRow("absolute link") << QStringList{"x.crv->%1/corvane.mdb"} << "x.crv" << database;
    // Relative link text is read from the folder the link lies in, and a link may be made before
    // its target exists: here sub/ comes last in the list, after the link that passes through it.
    QTest::newRow("chain of links")
        << QStringList{"a.gpx->b.gpx", "b.gpx->sub/../corvane.mdb", "sub/"} << "a.gpx" << database;
    QTest::newRow("linked folder") << QStringList{"folder->."} << "folder/corvane.mdb" << database;
    // sub/x.pdf leads to sub/up/corvane.mdb, and sub/up is itself a link to the parent, so the
    // path ends at the database in the top folder.
    QTest::newRow("link in a linked folder, dot dot")
        << QStringList{"sub/", "sub/up->..", "sub/x.pdf->up/corvane.mdb"} << "sub/x.pdf"
        << database;
    // Refused by its name alone: init makes only the lower-case file.
    QTest::newRow("upper case") << QStringList{} << "CORVANE.MDB" << database;
    // The link points at nothing yet, so there is no file to compare; writing through it would
    // create the journal.
    QTest::newRow("journal not there yet")
        << QStringList{"x.crv->corvane.mdb-journal"} << "x.crv" << journal;
    QTest::newRow("journal") << QStringList{} << "corvane.mdb-journal" << journal;
    QTest::newRow("wal") << QStringList{} << "corvane.mdb-wal" << journal;
    QTest::newRow("shm") << QStringList{} << "corvane.mdb-shm" << journal;
    QTest::newRow("lock file") << QStringList{} << "corvane.lock" << lock;
    QTest::newRow("lock file through a link")
        << QStringList{"x.BMP->corvane.lock"} << "x.BMP" << lock;
    // A database kept elsewhere and linked into the folder: through the link its name tells,
    // and once open the real file and its journal are known.
    const QStringList linkedDatabase{"store/", "move:corvane.mdb->store/nav.db",
                                     "corvane.mdb->store/nav.db"};
    QTest::newRow("database linked from elsewhere, through the link")
        << linkedDatabase + QStringList{"x.crv->corvane.mdb"} << "x.crv" << database;
    // The name nav.db tells nothing, so this refusal rests on the open: step, which registers the
    // file through its link corvane.mdb.
    QTest::newRow("database linked from elsewhere, open")
        << linkedDatabase + QStringList{"open:corvane.mdb"} << "store/nav.db" << database;
    QTest::newRow("database linked from elsewhere, its journal")
        << linkedDatabase + QStringList{"open:corvane.mdb"} << "store/nav.db-journal" << journal;
    // An open database of any name, and its journal.
    QTest::newRow("open database") << QStringList{"open:other.db"} << "other.db" << database;
    QTest::newRow("open database's journal")
        << QStringList{"open:other.db"} << "other.db-journal" << journal;
}

namespace {

// Makes what a row's list names in `dir`: "sub/" a folder, "a->b" a link, "move:a->b" a file
// moved, "open:x" a database file registered as open.
void makeLinks(const QString& dir, const QStringList& links)
{
    // Steps run in the order listed, which matters for the linked database: its file is moved to
    // store/ before a link takes the old name.
    for (const QString& l : links) {
        if (l.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(dir).mkpath(l));
        } else if (l.startsWith(QStringLiteral("open:"))) {
            const QString file = dir + QLatin1Char('/') + l.mid(5);
            // A file that is already there keeps its content; otherwise an empty one is made, so
            // that there is a real file to register.
            if (!QFileInfo::exists(file)) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            protectDatabaseFile(file);
        } else if (l.startsWith(QStringLiteral("move:"))) {
            const QStringList parts = l.mid(5).split(QStringLiteral("->"));
            QVERIFY(QFile::rename(dir + QLatin1Char('/') + parts.at(0),
                                  dir + QLatin1Char('/') + parts.at(1)));
        } else {
            const QStringList parts = l.split(QStringLiteral("->"));
            // The first argument is the text stored in the link, the second the link itself. Only
            // %1 is replaced, so a relative target stays relative.
            QVERIFY(QFile::link(QString(parts.at(1)).replace(QStringLiteral("%1"), dir),
                                dir + QLatin1Char('/') + parts.at(0)));
        }
    }
}

} // namespace

// Sends one target through all three ways in, the bare check, writeFileSafely and SafeFile::open,
// and expects the same refusal from each with the folder untouched.
void tst_SafeFile::refusedTargets()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QFETCH(QString, kind);
    makeLinks(m_dir->path(), links);
    const CurrentFolder here(m_dir->path());
    // arg() is called only where there is a %1, as Qt prints a warning when the placeholder is
    // absent.
    const QString given =
        target.contains(QStringLiteral("%1")) ? target.arg(m_dir->path()) : target;
    // Taken after makeLinks, so the row's own links and folders count as the state to keep.
    const QStringList before = filesIn(m_dir->path());
    const QByteArray database = bytesOf(path(QStringLiteral("corvane.mdb")));

    const Error refused = thrown([&] { checkWriteTarget(given); });
    QCOMPARE(refused.number(), ErrorNumber::FileError);
    QVERIFY2(refused.description().contains(kind), qPrintable(refused.description()));
    QVERIFY2(refused.description().contains(QStringLiteral("Nothing was written")),
             qPrintable(refused.description()));

    // The writer makes the same check before it makes anything.
    const Error written = thrown([&] { writeFileSafely(given, "an export"); });
    QCOMPARE(written.description(), refused.description());
    // Construction alone does not refuse; the error is expected from open().
    SafeFile file(given);
    QCOMPARE(thrown([&] { file.open(); }).description(), refused.description());
    QCOMPARE(filesIn(m_dir->path()), before);
    QCOMPARE(bytesOf(path(QStringLiteral("corvane.mdb"))), database);
    // Matters for the row whose link leads to a journal that does not exist: a write let through
    // would have created it.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("corvane.mdb-journal"))));
}

void tst_SafeFile::refusalNamesTheFiles()
{
    const CurrentFolder here(m_dir->path());
    QVERIFY(QFile::link(QStringLiteral("corvane.mdb"), path(QStringLiteral("x.crv"))));
    const QString rule =
        QStringLiteral(" Nothing was written: Corvane never writes over its database "
                       "(corvane.mdb), the database's journals (corvane.mdb-journal, -wal, -shm) "
                       "or the working folder's lock file (corvane.lock). Choose another file "
                       "name.");
    // The temporary folder's path may itself run through a link. The message gives the resolved
    // file by its canonical path, but the name as typed under the current folder.
    const QString folder = QFileInfo(m_dir->path()).canonicalFilePath();
    QCOMPARE(thrown([&] { checkWriteTarget(QStringLiteral("corvane.mdb")); }).description(),
             QStringLiteral("The file %1/corvane.mdb is the planner's database.")
                     .arg(QDir::currentPath()) +
                 rule);
    // A target reached through a link names both ends, the link and the file it leads to; a direct
    // one, as above, is named once.
    QCOMPARE(thrown([&] { checkWriteTarget(QStringLiteral("x.crv")); }).description(),
             QStringLiteral("The file %1/x.crv leads to %2/corvane.mdb, the planner's database.")
                     .arg(QDir::currentPath(), folder) +
                 rule);
}

void tst_SafeFile::writableTargets_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("written"); // the file that gets the bytes
    QTest::newRow("plain") << QStringList{} << "x.crv"
                           << "x.crv";
    // Protected names count as whole names, not as beginnings: corvane.mdb.crv and
    // corvane.lock.old may be written.
    QTest::newRow("like the database") << QStringList{} << "corvane.mdb.crv"
                                       << "corvane.mdb.crv";
    QTest::newRow("backup of the lock") << QStringList{} << "corvane.lock.old"
                                        << "corvane.lock.old";
    QTest::newRow("link to another file") << QStringList{"x.gpx->sub/route.gpx", "sub/"} << "x.gpx"
                                          << "sub/route.gpx";
    QTest::newRow("dot dot through a real folder") << QStringList{"sub/"} << "sub/../x.pdf"
                                                   << "x.pdf";
}

void tst_SafeFile::writableTargets()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QFETCH(QString, written);
    makeLinks(m_dir->path(), links);
    const CurrentFolder here(m_dir->path());
    writeFileSafely(target, "the new file");
    QCOMPARE(bytesOf(path(written)), QByteArray("the new file"));
    // On success the check returns the canonical path of the file that receives the bytes, with
    // links already followed.
    QCOMPARE(checkWriteTarget(target), QFileInfo(path(written)).canonicalFilePath());
    // A link stays a link: the file it leads to is what is replaced.
    if (!links.isEmpty() && !target.contains(QStringLiteral(".."))) {
        // The row with sub/../x.pdf is left out by the condition above: its list makes a folder,
        // and its target is a plain file.
        QVERIFY(QFileInfo(path(target)).isSymLink());
    }
    QCOMPARE(bytesOf(path(QStringLiteral("corvane.mdb"))), m_database);
}

// a leads to b and b back to a, so following them never reaches a file. The error must be the
// system's ELOOP and name the path as it was given.
void tst_SafeFile::linkLoop()
{
    QVERIFY(QFile::link(path(QStringLiteral("b")), path(QStringLiteral("a"))));
    QVERIFY(QFile::link(path(QStringLiteral("a")), path(QStringLiteral("b"))));
    const Error e = thrown([&] { writeFileSafely(path(QStringLiteral("a")), "x"); });
    QCOMPARE(e.description(), QStringLiteral("The file %1 could not be written: %2")
                                  .arg(path(QStringLiteral("a")), qt_error_string(ELOOP)));
}

void tst_SafeFile::fullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("inPieces");
    QTest::newRow("one byte") << 1 << false;
    // 1 << 20 is 1,048,576 bytes; the row in pieces writes 100,000 bytes as 100 blocks of 1,000.
    QTest::newRow("a large file") << (1 << 20) << false;
    QTest::newRow("in pieces") << 100000 << true;
}

void tst_SafeFile::fullDiskKeepsTheEarlierFile()
{
    QFETCH(int, size);
    QFETCH(bool, inPieces);
    const FullDisk disk(path(QStringLiteral("disk")));
    CORVANE_REQUIRE_MOUNT(disk);
    const QByteArray earlier("the earlier export\r\n");
    // The earlier file must go in before fill() takes the remaining room.
    disk.put(QStringLiteral("x.crv"), earlier);
    disk.fill();

    const QByteArray content(size, 'y');
    const QString target = disk.path(QStringLiteral("x.crv"));
    const QString expected =
        QStringLiteral("The file %1 could not be written: %2").arg(target, qt_error_string(ENOSPC));
    if (inPieces) {
        SafeFile file(target);
        file.open();
        // The fault may show at any write or only at the commit, since data can be buffered, so
        // both stand inside the same call.
        const Error e = thrown([&] {
            for (qsizetype at = 0; at < content.size(); at += 1000) {
                file.write(content.mid(at, 1000));
            }
            file.commit();
        });
        QCOMPARE(e.description(), expected);
    } else {
        QCOMPARE(thrown([&] { writeFileSafely(target, content); }).description(), expected);
    }
    QCOMPARE(bytesOf(target), earlier);
    QCOMPARE(filesIn(disk.path({})), QStringList{QStringLiteral("x.crv")});
}

// Without the right to mount, a write fault from the system all the same: the file size limit.
void tst_SafeFile::fileSizeLimitKeepsTheEarlierFile()
{
    const QString target = path(QStringLiteral("x.gpx"));
    const QByteArray earlier("<gpx/>");
    writeFileSafely(target, earlier);

    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process; once it is ignored,
    // the write fails with EFBIG instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. 4096 lies
    // below the 10,000 bytes written next.
    limited.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The error is only stored here. The limit and the signal handler are put back before any
    // comparison, because a failed QCOMPARE returns at once and would leave both in force for
    // later tests.
    const Error e = thrown([&] { writeFileSafely(target, QByteArray(10000, 'z')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QCOMPARE(
        e.description(),
        QStringLiteral("The file %1 could not be written: %2").arg(target, qt_error_string(EFBIG)));
    QCOMPARE(bytesOf(target), earlier);
    QCOMPARE(filesIn(m_dir->path()),
             (QStringList{QStringLiteral("corvane.mdb"), QStringLiteral("x.gpx")}));
}

void tst_SafeFile::renameFailureLeavesNoTemporaryFile()
{
    // A folder under the target's name: a file cannot be renamed over it, and the system answers
    // EISDIR.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("x.BMP")));
    const Error e = thrown([&] { writeFileSafely(path(QStringLiteral("x.BMP")), "BM"); });
    QCOMPARE(e.description(), QStringLiteral("The file %1 could not be written: %2")
                                  .arg(path(QStringLiteral("x.BMP")), qt_error_string(EISDIR)));
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("corvane.mdb")});
}

void tst_SafeFile::permissionsOfTheEarlierFileStay()
{
    const QString target = path(QStringLiteral("private.crv"));
    writeFileSafely(target, "first");
    // Owner read and write only. A replacement file starts with the default mode, so these bits
    // have to be carried over to it.
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
    writeFileSafely(target, "second");
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    QCOMPARE(st.st_mode & 07777, 0600u);
    QCOMPARE(bytesOf(target), QByteArray("second"));
}

void tst_SafeFile::discardedFileLeavesTheEarlierOne()
{
    const QString target = path(QStringLiteral("x.crv"));
    writeFileSafely(target, "earlier");
    {
        SafeFile file(target);
        file.open();
        file.write("half of a new");
        // Never committed: a stop, an exception, the end of the program.
    }
    // Checked after the block, once the SafeFile's destructor has run.
    QCOMPARE(bytesOf(target), QByteArray("earlier"));
    QCOMPARE(filesIn(m_dir->path()),
             (QStringList{QStringLiteral("corvane.mdb"), QStringLiteral("x.crv")}));
}

QTEST_GUILESS_MAIN(tst_SafeFile)
#include "tst_safefile.moc"
