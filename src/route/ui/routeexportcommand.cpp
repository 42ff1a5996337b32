// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/routeexportcommand.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/filefolders.h"
#include "base/prompter.h"
#include "base/ui/filedialog.h"
#include "base/ui/helpwindow.h"
#include "base/writeguard.h"
#include "db/navdatabase.h"
#include "route/ui/frmrouteeditor.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

namespace {

const QString FplFilter = QStringLiteral("Garmin flight plan (*.fpl)");
const QString GpxFilter = QStringLiteral("GPX route (*.gpx)");

std::optional<RouteFileFormat> formatOfSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"fpl") {
        return RouteFileFormat::GarminFpl;
    }
    if (suffix == u"gpx") {
        return RouteFileFormat::Gpx;
    }
    return std::nullopt;
}

void exportRoute(frmRouteEditor* editor, AppContext& ctx)
{
    // A route the file could not be made of is refused before the pilot picks a file.
    RouteForExport route;
    try {
        route = readRouteForExport(ctx.db);
    } catch (const Error& e) {
        ctx.prompter.message(
            QStringLiteral("The route was not exported.\n\n%1").arg(e.description()),
            MessageIcon::Exclamation);
        return;
    }
    const QString kind = QStringLiteral("RouteExport");
    const std::optional<ExportChoice> choice =
        chooseExportFile(editor, fileDialogFolder(ctx.settings, kind),
                         defaultExportFileName(route.name, RouteFileFormat::GarminFpl));
    if (!choice) {
        return;
    }
    rememberFileDialogFolder(ctx.settings, kind, choice->path);
    // The database behind a link is refused before the pilot is asked to replace "it".
    try {
        checkWriteTarget(choice->path);
    } catch (const Error& e) {
        ctx.prompter.message(
            QStringLiteral("The route was not exported.\n\n%1").arg(e.description()),
            MessageIcon::Exclamation);
        return;
    }
    if (QFileInfo::exists(choice->path) &&
        ctx.prompter.message(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                 .arg(QDir::toNativeSeparators(choice->path)),
                             MessageIcon::Question, MessageButtons::YesNo) != Answer::Yes) {
        return;
    }
    exportEditedRoute(ctx.db, ctx.prompter, choice->format, choice->path);
}

} // namespace

std::optional<ExportChoice> chooseExportFile(QWidget* parent, const QString& folder,
                                             const QString& fileName)
{
    QFileDialog dialog(parent, QStringLiteral("Export for GPS"), folder);
    dialog.setObjectName(QStringLiteral("dlgExportRoute"));
    // The program's own dialog, so that F1 finds its help page and the replace question goes
    // through the program's messages.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({FplFilter, GpxFilter});
    const bool gpx = formatOfSuffix(fileName) == RouteFileFormat::Gpx;
    dialog.selectNameFilter(gpx ? GpxFilter : FplFilter);
    dialog.setDefaultSuffix(gpx ? QStringLiteral("gpx") : QStringLiteral("fpl"));
    dialog.selectFile(fileName);
    HelpWindow::setPageFor(&dialog, QStringLiteral("routeexport"));

    // The dialog gives a typed name the chosen type's extension; a name without one gets it too.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == GpxFilter ? QStringLiteral("gpx") : QStringLiteral("fpl"));
    });

    const FileAnswer answer = FileDialog::instance().exec(dialog);
    if (answer.path.isEmpty()) {
        return std::nullopt;
    }
    const QString path = answer.path;
    const std::optional<RouteFileFormat> bySuffix = formatOfSuffix(path);
    if (bySuffix) {
        return ExportChoice{path, *bySuffix};
    }
    const bool gpxChosen = answer.filter == GpxFilter;
    return ExportChoice{path + (gpxChosen ? QStringLiteral(".gpx") : QStringLiteral(".fpl")),
                        gpxChosen ? RouteFileFormat::Gpx : RouteFileFormat::GarminFpl};
}

void connectRouteExport(frmRouteEditor& editor, AppContext& ctx)
{
    frmRouteEditor* e = &editor;
    editor.setCommand(EditorCommand::FileExport, [e, &ctx] { exportRoute(e, ctx); });
}

} // namespace corvane
