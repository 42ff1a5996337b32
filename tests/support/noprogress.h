#pragma once

#include "db/schemaupgrade.h"

namespace corvane::test {

using NoProgress = SilentProgress;

} // namespace corvane::test
