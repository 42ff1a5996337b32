#pragma once

#include "db/schemaupgrade.h"

namespace corvane::test {

// An upgrade progress that shows nothing.
struct NoProgress : UpgradeProgress {
    void show() override {}
    void setMessage(const QString&) override {}
    void setRange(int, int) override {}
    void setValue(int) override {}
    void pause(int) override {}
    void close() override {}
};

} // namespace corvane::test
