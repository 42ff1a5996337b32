// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every writer of the program is tried against: the working folder's database as its target
// (directly, by a relative name, through a link named like the writer's file, and its journal
// through a link that leads nowhere yet), and a full file system.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

namespace corvane::test {

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes `folder` the current folder for a test's lifetime, so that relative names mean it.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_previous;
};

// The data column "target": a path to hand to the writer, relative ones meant from the working
// folder (run the writer there). Links are made by makeDatabaseLinks().
inline void databaseTargetRows(const QString& linkName)
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the database") << QStringLiteral("%1/corvane.mdb");
    QTest::newRow("by a relative name") << QStringLiteral("corvane.mdb");
    QTest::newRow("relative through a folder") << QStringLiteral("sub/../corvane.mdb");
    QTest::newRow("through a link") << QStringLiteral("%1/") + linkName;
    QTest::newRow("the journal through a link") << QStringLiteral("%1/journal-") + linkName;
}

// Makes, in the working folder `dir`, the links and folder the rows name; returns the row's target
// with `dir` filled in.
inline QString makeDatabaseLinks(const QString& dir, const QString& linkName, const QString& target)
{
    QDir(dir).mkdir(QStringLiteral("sub"));
    QFile::link(QStringLiteral("corvane.mdb"), dir + QLatin1Char('/') + linkName);
    QFile::link(QStringLiteral("corvane.mdb-journal"),
                dir + QStringLiteral("/journal-") + linkName);
    return target.contains(QStringLiteral("%1")) ? target.arg(dir) : target;
}

// A file system of its own at `folder`, full to the last byte but for the files put there before
// fill(). Needs the right to mount (root); tests skip where it is missing.
class FullDisk {
public:
    explicit FullDisk(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                            "size=256k,mode=0700") == 0;
    }
    ~FullDisk()
    {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    // Writes a file before the disk is filled: the earlier file a failed write must keep.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Takes every free byte but `room` (whole pages of 4 KiB count).
    void fill(qint64 room = 0) const
    {
        QFile filler(path(QStringLiteral(".filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        QByteArray byte(1, 'x');
        while (filler.write(byte) == 1) {
        }
        QVERIFY(filler.resize(filler.size() - room));
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

#define CORVANE_REQUIRE_MOUNT(disk)                                                                \
    do {                                                                                           \
        if (!(disk).mounted()) {                                                                   \
            QSKIP("a small file system cannot be mounted here (needs root)");                      \
        }                                                                                          \
    } while (false)

// Whether `folder` holds a file besides `expected` (a temporary file left behind).
inline QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

} // namespace corvane::test
