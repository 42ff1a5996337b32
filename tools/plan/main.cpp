// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan: every command but `log` runs here without the GUI libraries, which keeps the start
// short for scripts and imports.
#include "plantool.h"

int main(int argc, char** argv)
{
    return corvane::planMain(argc, argv, {.startApplication = [](int& c, char** v) {
                                 return std::make_unique<QCoreApplication>(c, v);
                             }});
}
