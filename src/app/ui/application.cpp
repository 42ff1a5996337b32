// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/application.h"

#include "app/ui/frmdbupdate.h"
#include "base/error.h"
#include "base/prompter.h"

namespace corvane {

Session startProgram(const QString& workDir, SecretStore& secrets, Settings& settings,
                     Prompter& prompter)
{
    frmDBUpdate progress;
    QString failure;
    QString hint;
    try {
        return startSession(workDir, secrets, settings, progress);
    } catch (const Error& e) {
        failure = e.description();
        hint = startFailureHint(e, workDir);
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    prompter.message(startFailureText(failure, hint), MessageIcon::Error, MessageButtons::Ok,
                     StartFailureTitle);
    return {};
}

} // namespace corvane
