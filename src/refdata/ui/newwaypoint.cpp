// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/newwaypoint.h"

#include "base/appcontext.h"
#include "base/ui/guard.h"
#include "refdata/ui/frmwpdata.h"
#include "refdata/ui/frmwpmenu.h"

#include <QPointer>

namespace corvane {

void runNewWaypointCommand(AppContext& ctx, QWidget* parent)
{
    guarded(ctx.prompter, [&] {
        // Without an open list window the filter is "All", so the type proposed is "Rep".
        const QPointer<frmWPmenu> list = frmWPmenu::loaded();
        const WaypointFilter filter = list ? list->filter() : WaypointFilter::All;
        {
            frmWPdata dialog(ctx, parent);
            dialog.setNewWaypoint(newWaypointFields(ctx.preferences, filter));
            dialog.exec();
        }
        if (list) {
            list->refresh();
        }
    });
}

} // namespace corvane
