// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file layer over the engine's default one that passes every call on, for the tests that
// watch or fail the calls that change the database's files: a kill at each change, a disk that
// fills up. Version 1 of the layer: no shared memory or memory mapping, which the rollback
// journal does not need.
#include <functional>

namespace corvane::test {

enum class FileChange { Write, Truncate, Sync, Delete };

// Called for every change instead of the layer below: `pass` makes the change and returns the
// engine's result code; the hook returns its own (a failure it stands for, or pass()'s). `bytes`
// is the size of a write, else 0.
using FileChangeHook = int (*)(FileChange change, int bytes, const std::function<int()>& pass);

// Registers the layer under `name` over the default file layer of the moment, as the default for
// every connection opened after it. Once per name and process; a second call changes nothing.
void installPassThroughVfs(const char* name, FileChangeHook hook);

} // namespace corvane::test
