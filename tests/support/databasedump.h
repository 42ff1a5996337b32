// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace corvane {
class NavDatabase;
}

namespace corvane::test {

// Every value of a table, one line per row in the table's own order, each value with its stored
// kind (integer, real, text, blob or null), so two dumps are equal only when the rows are.
QStringList tableDump(NavDatabase& db, const QString& table);

// The whole database: every schema object with its definition, then every table's rows.
QStringList databaseDump(NavDatabase& db);

} // namespace corvane::test
