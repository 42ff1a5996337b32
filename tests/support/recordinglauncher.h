// SPDX-License-Identifier: GPL-3.0-or-later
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
    bool canOpen(const QString& mimeType) override
    {
        queried << mimeType;
        return !nothingOpens;
    }
    QList<Started> attempts;
    QSet<QString> failing;
    bool failAll = false;
    QStringList queried;       // MIME types asked about
    bool nothingOpens = false; // the desktop has no program for any file
};

} // namespace corvane::test
