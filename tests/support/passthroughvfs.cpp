// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/passthroughvfs.h"

#include <QtGlobal>
#include <cstring>
#include <sqlite3.h>

namespace corvane::test {

namespace {

// What the layer passes on to, kept in the layer's pAppData.
struct Layer {
    sqlite3_vfs vfs;
    sqlite3_vfs* real;
    FileChangeHook hook;
};

struct File {
    sqlite3_file base;
    sqlite3_file* real;
    const Layer* layer;
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

int changed(sqlite3_file* f, FileChange change, int bytes, const std::function<int()>& pass)
{
    return reinterpret_cast<File*>(f)->layer->hook(change, bytes, pass);
}

const Layer* layerOf(sqlite3_vfs* vfs)
{
    return static_cast<const Layer*>(vfs->pAppData);
}

const sqlite3_io_methods FileMethods = {
    1,
    [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); },
    [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
        return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
    },
    [](sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
        return changed(f, FileChange::Write, amount, [&] {
            return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
        });
    },
    [](sqlite3_file* f, sqlite3_int64 size) {
        return changed(f, FileChange::Truncate, 0,
                       [&] { return realOf(f)->pMethods->xTruncate(realOf(f), size); });
    },
    [](sqlite3_file* f, int flags) {
        return changed(f, FileChange::Sync, 0,
                       [&] { return realOf(f)->pMethods->xSync(realOf(f), flags); });
    },
    [](sqlite3_file* f, sqlite3_int64* size) {
        return realOf(f)->pMethods->xFileSize(realOf(f), size);
    },
    [](sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); },
    [](sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); },
    [](sqlite3_file* f, int* out) {
        return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
    },
    [](sqlite3_file* f, int op, void* arg) {
        return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
    },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const Layer* layer = layerOf(vfs);
    auto* f = reinterpret_cast<File*>(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->layer = layer;
    const int rc = layer->real->xOpen(layer->real, name, f->real, flags, outFlags);
    if (f->real->pMethods) {
        f->base.pMethods = &FileMethods;
    }
    return rc;
}

} // namespace

void installPassThroughVfs(const char* name, FileChangeHook hook)
{
    if (sqlite3_vfs_find(name)) {
        return;
    }
    // Registered for the rest of the process: the engine keeps the pointer.
    auto* layer = new Layer{};
    layer->real = sqlite3_vfs_find(nullptr);
    layer->hook = hook;
    sqlite3_vfs& v = layer->vfs;
    v.iVersion = 1;
    v.szOsFile = static_cast<int>(sizeof(File)) + layer->real->szOsFile;
    v.mxPathname = layer->real->mxPathname;
    v.zName = name;
    v.pAppData = layer;
    v.xOpen = open;
    v.xDelete = [](sqlite3_vfs* vfs, const char* file, int syncDir) {
        const Layer* l = layerOf(vfs);
        return l->hook(FileChange::Delete, 0,
                       [&] { return l->real->xDelete(l->real, file, syncDir); });
    };
    v.xAccess = [](sqlite3_vfs* vfs, const char* file, int flags, int* out) {
        return layerOf(vfs)->real->xAccess(layerOf(vfs)->real, file, flags, out);
    };
    v.xFullPathname = [](sqlite3_vfs* vfs, const char* file, int size, char* out) {
        return layerOf(vfs)->real->xFullPathname(layerOf(vfs)->real, file, size, out);
    };
    v.xRandomness = [](sqlite3_vfs* vfs, int size, char* out) {
        return layerOf(vfs)->real->xRandomness(layerOf(vfs)->real, size, out);
    };
    v.xSleep = [](sqlite3_vfs* vfs, int micro) {
        return layerOf(vfs)->real->xSleep(layerOf(vfs)->real, micro);
    };
    v.xCurrentTime = [](sqlite3_vfs* vfs, double* out) {
        return layerOf(vfs)->real->xCurrentTime(layerOf(vfs)->real, out);
    };
    v.xGetLastError = [](sqlite3_vfs* vfs, int size, char* out) {
        return layerOf(vfs)->real->xGetLastError(layerOf(vfs)->real, size, out);
    };
    if (sqlite3_vfs_register(&v, 1) != SQLITE_OK) {
        qFatal("the test file layer %s could not be registered", name);
    }
}

} // namespace corvane::test
