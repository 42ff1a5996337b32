// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/ui/flightplancommand.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/prompter.h"
#include "db/navdatabase.h"
#include "flightlog/flightplaninput.h"
#include "flightlog/ui/frmflightplan.h"
#include "route/ui/frmrouteeditor.h"

#include <QFileInfo>

namespace corvane {

void installFlightPlanCommand(frmRouteEditor& editor, AppContext& ctx)
{
    frmRouteEditor* e = &editor;
    editor.setCommand(EditorCommand::FileFlightPlan, [e, &ctx] {
        // Filled from the route as it stands now, whatever changed it since the last
        // recalculation.
        e->recalculate();
        if (!e->printable()) {
            return; // the editor's note says why, and the command is now disabled
        }
        FlightPlanInput input;
        try {
            input = loadFlightPlanInput(ctx.db, e->state().results, FlightPlanFlight{});
        } catch (const Error& error) {
            ctx.prompter.message(
                QStringLiteral("The flight plan cannot be filled from this route: %1")
                    .arg(error.description()),
                MessageIcon::Exclamation);
            return;
        }
        frmFlightPlan form(ctx.prompter, input, QFileInfo(ctx.db.path()).absolutePath(), e);
        form.exec();
    });
}

} // namespace corvane
