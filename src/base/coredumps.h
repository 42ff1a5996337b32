// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// A program that holds the database password must not leave it in a core file when it crashes:
// no core file at all (a core size of 0) and not dumpable (which also covers a core handler that
// ignores the size, and keeps other processes of the user from reading its memory). Called first
// thing in main(). Returns false when the system refused either; the program runs on all the same.
bool disableCoreDumps();

} // namespace corvane
