// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

namespace corvane {

// What the engine does when a value is assigned to a column: converts it to the column's declared
// type, or refuses it with an Error (FieldTooSmall, TypeConversion, NumericOverflow).
//   TEXT(n), TEXT  text; longer than n refused
//   SMALLINT       16-bit whole number, rounded half to even
//   FLOAT          32-bit float
//   DOUBLE         64-bit float
//   YESNO          flag; any non-zero number is yes
// A text given for a number is read in the user's number format. Null stays null.
QVariant convertToColumnType(const QString& column, const QString& declaredType,
                             const QVariant& value);

// A declared type read once, for statements that convert many values of the same columns.
struct ColumnType {
    enum class Kind { Text, SmallInt, Float, Double, YesNo, Other };
    Kind kind = Kind::Other;
    int maxLength = -1; // TEXT(n): n; -1 for no limit
};
ColumnType parseColumnType(const QString& declaredType);
QVariant convertToColumnType(const QString& column, const ColumnType& type, const QVariant& value);

} // namespace corvane
