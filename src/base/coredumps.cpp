// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/coredumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace corvane {

bool disableCoreDumps()
{
    // The hard limit stays: a program it starts (a browser, the paint program) may still raise
    // its own.
    rlimit core{};
    bool limited = ::getrlimit(RLIMIT_CORE, &core) == 0;
    core.rlim_cur = 0;
    limited = limited && ::setrlimit(RLIMIT_CORE, &core) == 0;
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

} // namespace corvane
