// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/schemaupgrade.h"

namespace corvane::test {

using NoProgress = SilentProgress;

} // namespace corvane::test
