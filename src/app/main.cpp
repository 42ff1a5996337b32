// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keyloss.h"
#include "app/systeminfo.h"
#include "app/ui/application.h"
#include "app/ui/frmmain.h"
#include "base/appcontext.h"
#include "base/commandline.h"
#include "base/coredumps.h"
#include "base/instancelock.h"
#include "base/programlauncher.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "base/ui/helpwindow.h"
#include "base/ui/messageboxprompter.h"
#include "base/ui/screenfit.h"
#include "base/version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    // Before the password is read.
    corvane::disableCoreDumps();
    // Read before the GUI starts, so --version and --help answer without a screen.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The Corvane flight planner. Opens corvane.mdb in the current folder with "
                       "the password kept in the keychain; corvane-launcher starts it in "
                       "~/.local/share/Corvane."));
    corvane::addWindowSystemOptions(parser);
    if (const std::optional<int> done = corvane::readCommandLine(
            parser, corvane::commandLineArguments(argc, argv), QStringLiteral("corvane"), 1)) {
        return *done;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "corvane: unexpected argument '%s'\n",
                     qPrintable(parser.positionalArguments().first()));
        return corvane::UsageExitStatus;
    }
    QApplication app(argc, argv);
    corvane::HelpWindow::installHelpKey(app);
    corvane::keepWindowsOnScreen(app);
    corvane::installCaptionFit(app);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationVersion(corvane::programVersion());

    corvane::MessageBoxPrompter boxes;
    corvane::KeyLossPrompter prompter(boxes);
    corvane::Settings settings;
    corvane::MachineSettings machine;
    corvane::KeychainSecretStore secrets;
    corvane::ProcessLauncher launcher;

    const corvane::InstanceLock lock(QDir::currentPath());
    if (lock.alreadyRunning()) {
        static_cast<corvane::Prompter&>(prompter).message(
            corvane::alreadyRunningText(QDir::currentPath(), lock.holder()),
            corvane::MessageIcon::Exclamation);
        return 1;
    }

    // The database and the help pages are found in the working folder and in the program.
    corvane::Session session =
        corvane::startProgram(QDir::currentPath(), secrets, settings, prompter);
    if (!session.db) {
        return 1;
    }
    // Every window's event loop ends once the action that found the key lost has returned.
    prompter.watch(*session.db, [] { QCoreApplication::exit(1); });

    corvane::AppContext context{*session.db,         settings, machine,
                                session.preferences, prompter, launcher};
    corvane::frmMain window(context);
    window.show();
    return app.exec();
}
