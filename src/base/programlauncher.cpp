#include "base/programlauncher.h"

#include <QProcess>

namespace corvane {

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(program, arguments);
}

} // namespace corvane
