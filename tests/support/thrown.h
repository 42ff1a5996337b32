// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/error.h"

#include <QMetaType>
#include <functional>

namespace corvane::test {

// A call for a table of failure cases.
using Call = std::function<void()>;

// The number of the Error the call throws, or 0 when it throws none.
inline int thrownErrorNumber(const Call& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// The Error the call throws; number 0 and no description when it throws none.
inline Error thrown(const Call& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e;
    }
    return Error(0, {});
}

} // namespace corvane::test

Q_DECLARE_METATYPE(corvane::test::Call)
