// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

// The files of a working folder that no writer of the program may replace: the database, the
// journals the engine keeps beside it, and the lock that keeps a second planner out. An export
// written over one of them destroys every waypoint, aircraft and route, or the next open would
// take a text file for a journal to roll back.
inline const QString DatabaseFileName = QStringLiteral("corvane.mdb");
inline const QString InstanceLockFileName = QStringLiteral("corvane.lock");

// The file a write to `path` really replaces: a relative name taken from the current folder, the
// folders resolved as the file system resolves them ("..", linked folders), and every symbolic
// link of the file itself followed, also one whose target does not exist yet. Throws
// Error(FileError) when the links cannot be followed (a loop) or the path names a folder.
QString resolveWriteTarget(const QString& path);

// Keeps writes away from an open database whatever its name: the file and its journals.
void protectDatabaseFile(const QString& databasePath);

// The one check every writer makes before it writes anything: throws Error(FileError), naming
// the files, when `path` is or leads to a database of Corvane (corvane.mdb in any folder, or an
// open one), one of its journals (-journal, -wal, -shm) or a working folder's lock file. Returns
// the resolved target, which is what the writer then replaces.
QString checkWriteTarget(const QString& path);

} // namespace corvane
