#include "route/ui/routecommands.h"

#include "base/appcontext.h"
#include "route/routestorage.h"
#include "route/ui/frmalt.h"
#include "route/ui/frmdeleteroute.h"
#include "route/ui/frmdep.h"
#include "route/ui/frmopenroute.h"
#include "route/ui/frmrouteeditor.h"

#include <QLineEdit>

namespace corvane {

namespace {

QLineEdit* box(frmRouteEditor* editor, const char* name)
{
    return editor->findChild<QLineEdit*>(QString::fromLatin1(name));
}

QString boxText(frmRouteEditor* editor, const char* name)
{
    const QLineEdit* b = box(editor, name);
    return b ? b->text() : QString();
}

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
    editor.setCommand(QStringLiteral("mnuFileNew"), [e, &ctx] {
        if (!NewRoute(ctx.db, ctx.prompter, ctx.preferences)) {
            return;
        }
        e->state() = RouteWindowState{};
        e->recalculate();
        for (const char* name : {"txtFrom", "txtTo", "txtAC", "txtTotDist", "txtTotTime"}) {
            if (QLineEdit* b = box(e, name)) {
                b->clear();
            }
        }
    });
    editor.setCommand(QStringLiteral("mnuFileSave"), [e, &ctx] {
        SaveRoute(ctx.db, ctx.prompter, boxText(e, "txtFrom"), boxText(e, "txtTo"));
    });
    editor.setCommand(QStringLiteral("mnuFileOpen"), [e, &ctx] {
        const QString name = frmOpenRoute::choose(ctx, e);
        const bool opened = OpenRoute(ctx.db, name);
        e->recalculate();
        if (opened) {
            e->refreshHeader();
        }
    });
    editor.setCommand(QStringLiteral("mnuFileDelete"),
                      [e, &ctx] { frmDeleteRoute::showFor(ctx, e); });
    editor.setCommand(QStringLiteral("mnuPrelsDeparture"),
                      [e, &ctx] { runPreliminary<frmDep>(e, ctx); });
    editor.setCommand(QStringLiteral("mnuPrelsArrival"),
                      [e, &ctx] { runPreliminary<frmArr>(e, ctx); });
    editor.setCommand(QStringLiteral("mnuPrelsAlternate"),
                      [e, &ctx] { runPreliminary<frmAlt>(e, ctx); });
    editor.setCommand(QStringLiteral("mnuPrelsSecondAlternate"),
                      [e, &ctx] { runPreliminary<frmSAlt>(e, ctx); });
}

} // namespace corvane
