// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-setup: installs Corvane's delivered database in DIR (default: the per-user data folder)
// and stores its password in the keychain; changes that password, or stores the password of a
// database brought from elsewhere. Passwords are asked for, never taken from the arguments.
#include "installation.h"
#include "passwordinput.h"

#include "base/commandline.h"
#include "base/coredumps.h"
#include "base/error.h"
#include "base/secretstore.h"
#include "base/workingfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

const QString kDeliveredPassword = QStringLiteral("vqm");
const QString kProgram = QStringLiteral("corvane-setup");

[[noreturn]] void fail(const QString& text, int status = 1)
{
    std::fprintf(stderr, "corvane-setup: %s\n", qPrintable(text));
    std::exit(status);
}

// What was printed must have reached standard output, or the run is not a success.
int finished()
{
    return corvane::standardOutputComplete(kProgram) ? 0 : 1;
}

struct Options {
    QCommandLineOption passwordStdin{
        QStringLiteral("password-stdin"),
        QStringLiteral("Ask for the new database's password (on the terminal, or one line of "
                       "standard input) instead of using the delivered one.")};
    QCommandLineOption change{
        QStringLiteral("change-password"),
        QStringLiteral("Re-encrypt DIR's database with a new password and store it in the "
                       "keychain. The present one is taken from the keychain.")};
    QCommandLineOption store{
        QStringLiteral("store-password"),
        QStringLiteral("Ask for the password of DIR's database (one brought from another "
                       "machine), check that it opens it, and store it in the keychain in place "
                       "of whatever the keychain held.")};
    QCommandLineOption replace{
        QStringLiteral("replace-keychain-password"),
        QStringLiteral("When installing: replace a different password already in the keychain "
                       "(another working folder's, which then no longer opens).")};
    // Refused with an explanation rather than as an unknown option.
    QCommandLineOption oldPassword{QStringLiteral("password"), QString(),
                                   QStringLiteral("password")};
};

// Options that cannot be taken, or not together, and more than one folder.
void refuseMisuse(const QCommandLineParser& parser, const Options& o)
{
    if (parser.isSet(o.oldPassword)) {
        fail(QStringLiteral("--password is no longer taken: a password in the arguments can be "
                            "read by every user of this machine. Use --password-stdin."),
             corvane::UsageExitStatus);
    }
    if (parser.isSet(o.change) && parser.isSet(o.store)) {
        fail(QStringLiteral("--change-password and --store-password cannot be used together."),
             corvane::UsageExitStatus);
    }
    if (parser.positionalArguments().size() > 1) {
        fail(QStringLiteral("Only one working folder may be given."), corvane::UsageExitStatus);
    }
}

// Installs, changes or stores the password as the options say; the exit status.
int run(const QCommandLineParser& parser, const Options& o, const QString& dir)
{
    const QString shownDir = QDir(dir).absolutePath();
    try {
        corvane::KeychainSecretStore secrets;
        if (parser.isSet(o.change)) {
            const QString password = corvane::readPassword(QStringLiteral("New password"), true);
            corvane::changePassword(dir, password, secrets);
            std::printf("The database in %s has its new password, stored in the keychain.\n",
                        qPrintable(shownDir));
            return finished();
        }
        if (parser.isSet(o.store)) {
            const QString password =
                corvane::readPassword(QStringLiteral("Password of the database"), false);
            const bool stored = corvane::storePassword(dir, password, secrets);
            std::printf(stored ? "The password opens the database in %s and is stored in the "
                                 "keychain.\n"
                               : "The keychain holds the password of the database in %s "
                                 "already.\n",
                        qPrintable(shownDir));
            return finished();
        }
        const bool delivered = !parser.isSet(o.passwordStdin);
        const QString password =
            delivered ? kDeliveredPassword
                      : corvane::readPassword(QStringLiteral("Password of the new database"), true);
        corvane::install(dir, password, secrets, parser.isSet(o.replace));
        std::printf("Corvane is installed in %s\n", qPrintable(shownDir));
        std::printf(
            "The database holds a few sample waypoints, procedures and the aircraft XXABC;\n"
            "they are sample data, not for navigation.\n");
        if (delivered) {
            std::printf("It has the delivered password, which is public. Change it with:\n"
                        "  corvane-setup --change-password %s\n",
                        qPrintable(shownDir));
        }
    } catch (const corvane::Error& e) {
        fail(e.description(), e.number() == corvane::ErrorNumber::SecretConflict
                                  ? corvane::SetupExitKeychainConflict
                                  : 1);
    }
    return finished();
}

} // namespace

int main(int argc, char** argv)
{
    // Before any password is read.
    corvane::disableCoreDumps();
    corvane::reportBrokenPipes();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-setup"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Installs the Corvane navigation database in DIR and stores its password in the "
        "keychain.\nWithout --password-stdin the new database gets the delivered password, which "
        "is public: change it with --change-password.\nPasswords are asked for on the terminal "
        "without echo, or read as one line from standard input when that is not a terminal.\n"
        "Exit status: 0 done, 1 failed, 2 a wrong option or argument, 4 the keychain holds a "
        "different password (another "
        "working folder's) and nothing was changed."));
    Options o;
    o.oldPassword.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({o.passwordStdin, o.change, o.store, o.replace, o.oldPassword});
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("Working folder (default: %1)")
                                     .arg(QStringLiteral("~/.local/share/Corvane")));
    if (const std::optional<int> done =
            corvane::readCommandLine(parser, QCoreApplication::arguments(), kProgram, 1)) {
        return *done;
    }

    refuseMisuse(parser, o);
    const QStringList args = parser.positionalArguments();
    return run(parser, o, args.isEmpty() ? corvane::defaultWorkingFolder() : args.first());
}
