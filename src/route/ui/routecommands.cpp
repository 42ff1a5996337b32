// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/routecommands.h"

#include "base/appcontext.h"
#include "base/ui/guard.h"
#include "route/routestorage.h"
#include "route/ui/frmalt.h"
#include "route/ui/frmdeleteroute.h"
#include "route/ui/frmdep.h"
#include "route/ui/frmopenroute.h"
#include "route/ui/frmrouteeditor.h"

#include <memory>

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

// What the edited route was when it was last opened, saved or started, and the saved route it
// came from: Open and New ask before dropping changes, and Save before replacing another route.
struct EditedRoute {
    QVariantList content;
    QString source;
};

bool save(frmRouteEditor* e, AppContext& ctx, EditedRoute& edited)
{
    const QString name = editedRouteName(ctx.db);
    if (!name.isEmpty() && isSavedRoute(ctx.db, name) &&
        name.compare(edited.source, Qt::CaseInsensitive) != 0 &&
        ctx.prompter.message(
            QStringLiteral("A saved route named %1 already exists. Replace it with the route "
                           "being edited?")
                .arg(name),
            MessageIcon::Question, MessageButtons::YesNo,
            QStringLiteral("Save Route")) != Answer::Yes) {
        return false;
    }
    const RouteHeaderFields header = e->header();
    if (!saveRoute(ctx.db, ctx.prompter, header.from, header.to)) {
        return false;
    }
    edited = {editedRouteContent(ctx.db), name};
    return true;
}

// Before the edited route is replaced: when it changed, asks whether to save it first. Returns
// whether to go on.
bool changesKept(frmRouteEditor* e, AppContext& ctx, EditedRoute& edited)
{
    if (editedRouteContent(ctx.db) == edited.content) {
        return true;
    }
    const QString name = editedRouteName(ctx.db);
    const QString text = name.isEmpty() || name == QStringLiteral("_")
                             ? QStringLiteral("Save changes to the route being edited?")
                             : QStringLiteral("Save changes to route %1?").arg(name);
    switch (ctx.prompter.message(text, MessageIcon::Question, MessageButtons::YesNoCancel)) {
    case Answer::Yes:
        return save(e, ctx, edited);
    case Answer::No:
        return true;
    default:
        return false;
    }
}

} // namespace

void connectRouteStorage(frmRouteEditor& editor, AppContext& ctx)
{
    frmRouteEditor* e = &editor;
    auto edited = std::make_shared<EditedRoute>();
    guarded(ctx.prompter, [&] { edited->content = editedRouteContent(ctx.db); });
    editor.setCommand(EditorCommand::FileNew, [e, &ctx, edited] {
        if (!changesKept(e, ctx, *edited) || !newRoute(ctx.db, ctx.prompter, ctx.preferences)) {
            return;
        }
        e->state() = RouteWindowState{};
        e->recalculate();
        e->clearHeader();
        *edited = {editedRouteContent(ctx.db), QString()};
    });
    editor.setCommand(EditorCommand::FileSave, [e, &ctx, edited] { save(e, ctx, *edited); });
    editor.setCommand(EditorCommand::FileOpen, [e, &ctx, edited] {
        const QString name = frmOpenRoute::choose(ctx, e);
        if (name.isEmpty() || !changesKept(e, ctx, *edited)) {
            return;
        }
        const bool opened = openRoute(ctx.db, name);
        e->recalculate();
        if (opened) {
            e->refreshHeader();
            *edited = {editedRouteContent(ctx.db), name};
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
