// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/routeexport.h"

#include <QString>
#include <optional>

class QWidget;

namespace corvane {

struct AppContext;
class frmRouteEditor;

// Gives the route editor its File item "E&xport for GPS..." (mnuFileExport) and enables it: the
// edited route, checked first, then a file name and format from the pilot, then the file.
void connectRouteExport(frmRouteEditor& editor, AppContext& ctx);

struct ExportChoice {
    QString path;
    RouteFileFormat format;
};

// The file dialog of the export (objectName "dlgExportRoute"), opened in `folder` with
// `fileName` proposed. The format follows the chosen file type; a name typed without an
// extension gets the type's. Nothing when the pilot cancels.
std::optional<ExportChoice> chooseExportFile(QWidget* parent, const QString& folder,
                                             const QString& fileName);

} // namespace corvane
