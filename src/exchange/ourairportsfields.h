// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the OurAirports files' fields from their bytes: most rows are plain ASCII, and making
// text of every field would cost more than the rest of the import.

#include "db/statement.h"

#include <QChar>
#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::ourairports {

// What the files leave out is written so.
inline const QString NotAvailable = QStringLiteral("N/A");

// Without surrounding blanks.
std::string_view trimmed(std::string_view v);
bool isAscii(std::string_view v);
// Compares as QString::compare(Qt::CaseInsensitive) would, without making text of plain ASCII;
// `raw` is trimmed first.
bool sameIgnoringCase(std::string_view raw, std::string_view b);
// A number in the C locale's form, surrounding blanks allowed; nothing for what is not one.
std::optional<double> number(std::string_view raw);
std::optional<double> number(const QString& text);
// A VHF aid's frequency in MHz with two decimals, a third only where the kHz figure needs it so
// that nothing is rounded away; an NDB's in kHz as the file gives it.
QString frequencyText(const QString& type, const QString& khzText);
bool isControl(QChar c);
// Four capital letters.
bool icaoLike(std::string_view code);
// A field without its surrounding blanks; text beyond ASCII is trimmed as text into `spare`.
std::string_view trimmedField(std::string_view raw, std::string& spare);
// The size n of a TEXT(n) column, or 0 for any length.
int textLength(const QList<ColumnInfo>& columns, const char* name);

} // namespace corvane::ourairports
