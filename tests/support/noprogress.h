#pragma once

#include "db/schemaupgrade.h"

namespace corvane::test {

using NoProgress = SilentUpgradeProgress;

} // namespace corvane::test
