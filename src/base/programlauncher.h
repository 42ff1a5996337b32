// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// Starts another program (browser, system information tool, paint program) without waiting for
// it. The program is run directly, never through a shell, so a path or an argument is taken
// literally.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // True when the program was started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // False when the desktop is known to have no program for files of the MIME type, so that
    // its opener would start and then do nothing; true when it has one or cannot tell.
    virtual bool canOpen(const QString& mimeType) = 0;
};

class ProcessLauncher : public ProgramLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
    bool canOpen(const QString& mimeType) override;
};

} // namespace corvane
