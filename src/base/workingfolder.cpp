// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/workingfolder.h"

#include <QStandardPaths>

namespace corvane {

QString defaultWorkingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Corvane");
}

} // namespace corvane
