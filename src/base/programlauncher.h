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
};

class ProcessLauncher : public ProgramLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

} // namespace corvane
