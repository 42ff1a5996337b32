// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A full disk under the database engine, without a file system of its own: a layer over the
// engine's default file layer that lets the next N bytes be written and then fails every write
// as a full disk fails it (SQLITE_FULL, which the engine also gives for ENOSPC). Installed as the
// default for every connection opened after it; without a limit it only passes everything on.
#include "support/passthroughvfs.h"

#include <QtGlobal>
#include <sqlite3.h>

namespace corvane::test {

class DiskFullVfs {
public:
    // Installs the layer once per process; connections opened earlier keep the plain one.
    static void install()
    {
        installPassThroughVfs("corvane-disk-full",
                              [](FileChange change, int bytes, const std::function<int()>& pass) {
                                  if (change == FileChange::Write && s_room >= 0) {
                                      if (bytes > s_room) {
                                          s_room = 0;
                                          return SQLITE_FULL;
                                      }
                                      s_room -= bytes;
                                  }
                                  return pass();
                              });
    }

    // From now on the disk takes `bytes` more bytes, then no more.
    static void fillAfter(qint64 bytes) { s_room = bytes; }
    // The disk takes everything again.
    static void makeRoom() { s_room = -1; }

private:
    static inline qint64 s_room = -1; // -1: no limit
};

} // namespace corvane::test
