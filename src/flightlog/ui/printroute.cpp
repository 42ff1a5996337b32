// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/ui/printroute.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/settings.h"
#include "db/navdatabase.h"
#include "flightlog/loadingchecks.h"
#include "flightlog/mapbackground.h"
#include "flightlog/printcommand.h"
#include "flightlog/printsources.h"
#include "flightlog/ui/frmprintpreview.h"
#include "refdata/aircraftenvelope.h"
#include "refdata/ui/newwaypoint.h"
#include "route/recalculate.h"
#include "route/ui/frmrouteeditor.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QPalette>
#include <QWidget>

#include <optional>

namespace corvane {

void runPrintCommand(AppContext& ctx, const RouteResults& results, QWidget* parent,
                     const std::function<void()>& recalculate)
{
    const QString workDir = QFileInfo(ctx.db.path()).absolutePath();
    std::optional<FlightLog> log;
    try {
        const QColor background =
            parent ? parent->palette().color(QPalette::Window) : QColor(240, 240, 240);
        log = buildFlightLog(ctx.db, results, workDir, QDate::currentDate(),
                             QLocale::system().dateFormat(QLocale::ShortFormat), background);
    } catch (const std::exception&) {
        QStringList missing;
        try {
            missing = missingCheckpoints(ctx.db);
        } catch (const Error&) {
            // The question stands without the names.
        }
        if (askToCreateWaypoint(ctx.prompter, missing)) {
            runNewWaypointCommand(ctx, parent);
        }
        if (recalculate) {
            recalculate();
        }
        return;
    }
    frmPrintPreview preview(ctx.prompter, *log, workDir, parent);
    preview.setMapBackgroundPath(ctx.settings.value(SettingKey::MapBackground));
    // The pilot's own folders, never the working folder the database lives in.
    preview.rememberPdfFolderIn(ctx.settings);
    preview.exec();
}

void installPrintCommand(frmRouteEditor& editor, AppContext& ctx)
{
    frmRouteEditor* e = &editor;
    editor.setCommand(EditorCommand::FilePrint, [e, &ctx] {
        // The log is built from the route as it stands now, whatever changed it since the
        // last recalculation.
        e->recalculate();
        if (!e->printable()) {
            return; // the editor's note says why, and the command is now disabled
        }
        runPrintCommand(ctx, e->state().results, e, [e] { e->recalculate(); });
    });
    editor.setLoadingCheck([e, &ctx] {
        const PrintSources sources = loadPrintSources(ctx.db, e->state().results);
        return failedCheckMessages(checkLoading(
            sources, computeFuelPlan(sources),
            readEnvelope(ctx.db, sources.aircraft.text(QStringLiteral("registration")))));
    });
}

} // namespace corvane
