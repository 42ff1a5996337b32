#include "route/ui/routecommands.h"

#include "base/appcontext.h"
#include "route/routestorage.h"
#include "route/ui/frmalt.h"
#include "route/ui/frmdeleteroute.h"
#include "route/ui/frmdep.h"
#include "route/ui/frmopenroute.h"
#include "route/ui/frmrouteeditor.h"

namespace corvane {

namespace {

// Runs a preliminaries dialog; the route is recalculated whether it ended with OK or Cancel.
template <typename Dialog> void runPreliminary(frmRouteEditor* editor, AppContext& ctx)
{
    {
        Dialog dialog(ctx, editor);
        dialog.exec();
    }
    editor->recalculate();
    editor->refreshHeader();
}

} // namespace

void connectRouteStorage(frmRouteEditor& editor, AppContext& ctx)
{
    frmRouteEditor* e = &editor;
    editor.setCommand(EditorCommand::FileNew, [e, &ctx] {
        if (!NewRoute(ctx.db, ctx.prompter, ctx.preferences)) {
            return;
        }
        e->state() = RouteWindowState{};
        e->recalculate();
        e->clearHeader();
    });
    editor.setCommand(EditorCommand::FileSave, [e, &ctx] {
        const RouteHeaderFields header = e->header();
        SaveRoute(ctx.db, ctx.prompter, header.from, header.to);
    });
    editor.setCommand(EditorCommand::FileOpen, [e, &ctx] {
        const QString name = frmOpenRoute::choose(ctx, e);
        const bool opened = OpenRoute(ctx.db, name);
        e->recalculate();
        if (opened) {
            e->refreshHeader();
        }
    });
    editor.setCommand(EditorCommand::FileDelete, [e, &ctx] { frmDeleteRoute::showFor(ctx, e); });
    editor.setCommand(EditorCommand::PrelsDeparture, [e, &ctx] { runPreliminary<frmDep>(e, ctx); });
    editor.setCommand(EditorCommand::PrelsArrival, [e, &ctx] { runPreliminary<frmArr>(e, ctx); });
    editor.setCommand(EditorCommand::PrelsAlternate, [e, &ctx] { runPreliminary<frmAlt>(e, ctx); });
    editor.setCommand(EditorCommand::PrelsSecondAlternate,
                      [e, &ctx] { runPreliminary<frmSAlt>(e, ctx); });
}

} // namespace corvane
