#pragma once

// A full disk under the database engine, without a file system of its own: a layer over the
// engine's default file layer that lets the next N bytes be written and then fails every write
// as a full disk fails it (SQLITE_FULL, which the engine also gives for ENOSPC). Installed as the
// default for every connection opened after it; without a limit it only passes everything on.
#include <QtGlobal>
#include <sqlite3.h>

namespace corvane::test {

class DiskFullVfs {
public:
    // Installs the layer once per process; connections opened earlier keep the plain one.
    static void install()
    {
        if (s_installed) {
            return;
        }
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = sqlite3_vfs{};
        s_vfs.iVersion = 1;
        s_vfs.szOsFile = static_cast<int>(sizeof(File)) + s_real->szOsFile;
        s_vfs.mxPathname = s_real->mxPathname;
        s_vfs.zName = "corvane-disk-full";
        s_vfs.xOpen = open;
        s_vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) {
            return s_real->xDelete(s_real, name, syncDir);
        };
        s_vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return s_real->xAccess(s_real, name, flags, out);
        };
        s_vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
            return s_real->xFullPathname(s_real, name, size, out);
        };
        s_vfs.xRandomness = [](sqlite3_vfs*, int size, char* out) {
            return s_real->xRandomness(s_real, size, out);
        };
        s_vfs.xSleep = [](sqlite3_vfs*, int micro) { return s_real->xSleep(s_real, micro); };
        s_vfs.xCurrentTime = [](sqlite3_vfs*, double* out) {
            return s_real->xCurrentTime(s_real, out);
        };
        s_vfs.xGetLastError = [](sqlite3_vfs*, int size, char* out) {
            return s_real->xGetLastError(s_real, size, out);
        };
        sqlite3_vfs_register(&s_vfs, 1);
        s_installed = true;
    }

    // From now on the disk takes `bytes` more bytes, then no more.
    static void fillAfter(qint64 bytes) { s_room = bytes; }
    // The disk takes everything again.
    static void makeRoom() { s_room = -1; }
    // Writes refused since the disk filled.
    static int refused() { return s_refused; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
    {
        if (s_room >= 0) {
            if (amount > s_room) {
                s_room = 0;
                ++s_refused;
                return SQLITE_FULL;
            }
            s_room -= amount;
        }
        return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        static const sqlite3_io_methods methods = {
            1,
            [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
            [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
                return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
            },
            write,
            [](sqlite3_file* f, sqlite3_int64 size) {
                return real(f)->pMethods->xTruncate(real(f), size);
            },
            [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            },
            [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); },
            [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); },
            [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            },
            [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
        };
        auto* f = reinterpret_cast<File*>(file);
        f->base.pMethods = nullptr;
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        const int rc = s_real->xOpen(s_real, name, f->real, flags, outFlags);
        if (f->real->pMethods) {
            f->base.pMethods = &methods;
        }
        return rc;
    }

    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline bool s_installed = false;
    static inline qint64 s_room = -1; // -1: no limit
    static inline int s_refused = 0;
};

} // namespace corvane::test
