// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;
class QTextStream;

namespace corvane {

// Every program's exit status for a command line it does not understand.
constexpr int UsageExitStatus = 2;

// The options Qt's GUI programs take for themselves (-platform, -style, ...), so that a program
// which reads its command line before its GUI starts passes them on instead of refusing them.
void addWindowSystemOptions(QCommandLineParser& parser);

// Reads `arguments` (the program's own name first) with the program's options in `parser`, after
// adding --help and --version, which every program answers alike. Returns nothing when the program
// goes on; otherwise its exit status: 0 once the help or the version is printed (`outputFailed`
// when standard output cannot take it), UsageExitStatus for an unknown option or a missing value,
// said on standard error with a pointer to --help. A closed pipe is then reported as a failed
// write (see reportBrokenPipes).
std::optional<int> readCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                   const QString& program, int outputFailed);

// The arguments of main() as Qt reads them, before any application object exists.
QStringList commandLineArguments(int argc, char** argv);

// A write to a closed pipe fails with an error to report, rather than ending the program
// silently by a signal.
void reportBrokenPipes();

// Flushes `out` (if any) and standard output and tells whether everything written reached it. A
// full disk or a closed pipe is said on standard error, so a script never takes an empty or cut
// file for a whole one.
bool standardOutputComplete(const QString& program, QTextStream* out = nullptr);

} // namespace corvane
