// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/exchangeformat.h"

#include <QString>
#include <functional>

namespace corvane {

class Progress;
class NavDatabase;
class Prompter;

// The pilot's answer to a record whose key is stored already; it stays the mode of the import
// until the next question. The numbers are those the replace prompt gives.
enum class ReplaceChoice { KeepThis = 0, KeepAll = -1, Replace = 1, ReplaceAll = 2 };

// The answers over one import: a "this one" answer holds for one record, an "all" answer for the
// rest of the import.
class ReplaceAnswers {
public:
    // Whether the stored record is replaced; `ask` is called for the answer unless an "all"
    // answer stands.
    template <typename Ask> bool replaces(Ask&& ask)
    {
        if (m_last != ReplaceChoice::KeepAll && m_last != ReplaceChoice::ReplaceAll) {
            m_last = ask();
        }
        return m_last == ReplaceChoice::Replace || m_last == ReplaceChoice::ReplaceAll;
    }

private:
    ReplaceChoice m_last = ReplaceChoice::KeepThis;
};

struct ImportHooks {
    Progress& progress;
    // Asks about a duplicate: its two key fields and the record number so far.
    std::function<ReplaceChoice(const QString& first, const QString& second, int record)>
        askReplace;
    // Opens a help topic (the fatal error's Help button).
    std::function<void(int topic)> showHelp;
};

struct ImportOptions {
    // Records are committed together at most this long after the first of them: a commit with
    // full synchronisation waits for the disk, and one per record would make a country's
    // waypoints take minutes. Each record is kept whole or not at all whatever the batch.
    qint64 batchMs = 1000;
};

inline constexpr int ImportHelpTopic = 29;
inline constexpr int ExchangeHelpTopic = 28;

// Reads the exchange file `path` into `database`: first checks that every data line has the
// table's number of fields (nothing is written otherwise), then adds the new records and asks
// about the stored ones. Records are kept as they are added, so an import that stops at a record
// the database refuses keeps those before it; none is ever kept in part. Returns true when the
// whole file was imported.
bool ImportFile(NavDatabase& db, Prompter& prompter, ImportHooks& hooks, const QString& path,
                ExchangeDatabase database, const ImportOptions& options = {});

} // namespace corvane
