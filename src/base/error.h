// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace corvane {

// Numbers carried by errors that Corvane raises itself. Errors from the database engine carry
// SQLite's own result code instead (26: "file is encrypted or is not a database").
namespace ErrorNumber {
constexpr int InvalidArgument = 5; // square root of a negative number, arcsine of |x| >= 1
constexpr int Overflow = 6;        // result outside -32768..32767
constexpr int DivisionByZero = 11;
constexpr int NoCurrentRecord = 3021;   // a lookup found no row
constexpr int FieldTooSmall = 3163;     // a text longer than its column
constexpr int UnknownField = 3265;      // a column name the table does not have
constexpr int NumericOverflow = 3349;   // a number outside its column's range
constexpr int TypeConversion = 3421;    // a text that is not a number, for a number column
constexpr int SecretUnavailable = 4001; // the keychain did not give the database password
constexpr int SecretNotFound = 4003;    // the keychain answered but holds no such entry
constexpr int SecretConflict = 4004;    // the keychain holds another database's password
constexpr int FileError = 4002;         // a file could not be created, written or read
constexpr int FolderInUse = 4006;       // another program holds the working folder's lock
constexpr int DatabaseKeyLost = 4007;   // the open database's password was changed elsewhere
constexpr int NoMagneticModelValue =
    4008; // a date outside the magnetic model, or a geographic pole
} // namespace ErrorNumber

// The one error type of the program: a number and a description, as the engine's errors have.
class Error : public std::exception {
public:
    Error(int number, QString description)
        : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
    {
    }

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

} // namespace corvane
