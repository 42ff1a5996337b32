#pragma once

#include "base/programlauncher.h"

#include <QList>
#include <QSet>

namespace corvane::test {

// Records every start; programs named in `failing` (or every program when failAll) do not start.
class RecordingLauncher : public ProgramLauncher {
public:
    struct Started {
        QString program;
        QStringList arguments;
    };
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        attempts.append({program, arguments});
        return !failAll && !failing.contains(program);
    }
    QList<Started> attempts;
    QSet<QString> failing;
    bool failAll = false;
};

} // namespace corvane::test
