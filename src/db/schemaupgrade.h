#pragma once

#include <QString>

namespace corvane {

class NavDatabase;

// What the structure upgrade shows while it works (the window frmDBUpdate in the program).
class UpgradeProgress {
public:
    virtual ~UpgradeProgress() = default;
    virtual void show() = 0;
    virtual void setMessage(const QString& text) = 0;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void pause(int steps) = 0; // a short idle so each step can be seen
    virtual void close() = 0;
};

// Shows nothing: for the command-line tools, which have no window to show it in, and tests.
class SilentUpgradeProgress : public UpgradeProgress {
public:
    void show() override {}
    void setMessage(const QString&) override {}
    void setRange(int, int) override {}
    void setValue(int) override {}
    void pause(int) override {}
    void close() override {}
};

// Brings a database of an older structure to the current one ("1.2"). From "1.0" it adds the six
// second-alternate columns to route_info and marks every route as having no second alternate;
// from "1.0" and "1.1" it adds the aircraft tables of "1.2" (numeric envelope, flight plan
// fields); then it records the version. A structure it does not know is refused. Does nothing when
// the version is current. Everything is done in one transaction, so an upgrade that is interrupted
// leaves the old structure and is done again at the next start. Failures are thrown to the caller.
void SchemaUpgrade(NavDatabase& db, UpgradeProgress& progress);

} // namespace corvane
