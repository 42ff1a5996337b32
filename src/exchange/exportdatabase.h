// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/exchangeformat.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace corvane {

class Progress;
class NavDatabase;
class Prompter;

// What an export takes from its surroundings, so that tests can fix it.
struct ExportOptions {
    QString caption;  // the main window's caption, for line 2
    QDate today;      // the creation date of line 2
    QLocale regional; // the writer's regional settings: decimal separator and medium date
};

// Today, the planner's caption and the user's regional settings.
ExportOptions currentExportOptions();

enum class ExportResult {
    Written,        // the records were written
    EmptyTable,     // the table is empty: a file of the header lines only was written
    NothingMatched, // no row of the FIR criterion: nothing written
    Declined,       // values the format cannot carry, and the pilot chose not to export the rest
    Failed,         // the file or the database failed; said in a message
    Stopped,        // the program is ending; nothing written
};

// Writes `database` (or, with a FIR criterion, its rows of that FIR) to the file `path`, as the
// exchange file format lays it out, and tells the pilot the outcome. The file is replaced whole
// or not at all: whatever stops the export leaves an earlier file of that name as it was.
ExportResult ExportDatabase(NavDatabase& db, Prompter& prompter, Progress& progress,
                            ExchangeDatabase database, const QString& path,
                            const QString& criterion, const ExportOptions& options);

// A value as a record field: numbers in the regional number format with at most `digits`
// significant digits and no trailing zeros, texts with each CR turned into a blank and each LF
// dropped, appended to `out` in UTF-8.
void appendNumberField(QByteArray& out, double value, int digits, const QByteArray& separator);

} // namespace corvane
