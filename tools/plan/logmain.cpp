// corvane-plan-log: the helper corvane-plan hands `log` over to. It links the GUI libraries the
// flight log's drawing and PDF need.
#include "logcommand.h"
#include "plantool.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // The PDF needs the fonts that only a GUI application loads; the tool never shows a window, so
    // it needs no screen either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return corvane::planMain(
        argc, argv,
        {.startApplication = [](int& c, char** v) -> std::unique_ptr<QCoreApplication> {
             return std::make_unique<QGuiApplication>(c, v);
         },
         .runLog = corvane::runLogCommand});
}
