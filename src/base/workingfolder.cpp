#include "base/workingfolder.h"

#include <QStandardPaths>

namespace corvane {

QString defaultWorkingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Corvane");
}

} // namespace corvane
