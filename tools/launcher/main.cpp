// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-launcher: what the applications menu starts. The planner opens the database of the
// folder it is started in; from the menu there is no such folder, so this changes to the per-user
// working folder and starts the planner there, offering to install the database first when the
// folder has none.
#include "setupoffer.h"

#include "base/commandline.h"
#include "base/ui/messageboxprompter.h"
#include "base/workingfolder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv)
{
    // Read before the GUI starts, so --version and --help answer without a screen.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Starts the Corvane flight planner in ~/.local/share/Corvane, offering to "
                       "install the database there first."));
    corvane::addWindowSystemOptions(parser);
    const QString program = QStringLiteral("corvane-launcher");
    if (const std::optional<int> done = corvane::readCommandLine(
            parser, corvane::commandLineArguments(argc, argv), program, 1)) {
        return *done;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "corvane-launcher: unexpected argument '%s'\n",
                     qPrintable(parser.positionalArguments().first()));
        return corvane::UsageExitStatus;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("example.corvane.Corvane"));

    const QString workDir = corvane::defaultWorkingFolder();
    const QString bin = QCoreApplication::applicationDirPath();

    if (!QFileInfo::exists(workDir + QStringLiteral("/corvane.mdb"))) {
        corvane::frmSetupOffer offer(workDir, bin + QStringLiteral("/corvane-setup"));
        if (offer.exec() != QDialog::Accepted) {
            return 0;
        }
    }
    if (!QProcess::startDetached(bin + QStringLiteral("/corvane"), {}, workDir)) {
        corvane::MessageBoxPrompter boxes;
        corvane::Prompter& prompter = boxes;
        prompter.message(QStringLiteral("Corvane could not be started from %1.")
                             .arg(QDir::toNativeSeparators(bin)),
                         corvane::MessageIcon::Error);
        return 1;
    }
    return 0;
}
