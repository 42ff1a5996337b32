// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan-log: the helper corvane-plan hands `log`, `map` and `winds` over to. It links the
// GUI libraries the flight log's drawing, the map and the PDF need, and the GRIB reader.
#include "logcommand.h"
#include "mapcommand.h"
#include "plantool.h"
#include "windscommand.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <optional>

int main(int argc, char** argv)
{
    // The PDF needs the fonts that only a GUI application loads; the tool never shows a window, so
    // it needs no screen either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A GUI application looks into the session's runtime folder as it starts and warns on
    // standard error when there is none (a scheduled job, su). The tool keeps no session state:
    // an empty private folder, removed again at the end, stands in for it.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace(QDir::tempPath() + QStringLiteral("/corvane-runtime-XXXXXX"));
        if (runtime->isValid()) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
        }
    }
    return corvane::planMain(
        argc, argv,
        {.startApplication = [](int& c, char** v) -> std::unique_ptr<QCoreApplication> {
             return std::make_unique<QGuiApplication>(c, v);
         },
         .runLog = corvane::runLogCommand,
         .runMap = corvane::runMapCommand,
         .runWinds = corvane::runWindsCommand});
}
