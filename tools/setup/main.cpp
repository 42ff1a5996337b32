// corvane-setup [--password P] [DIR]: installs Corvane's delivered database in DIR (default: the
// per-user data folder) and stores its password in the keychain.
#include "installation.h"

#include "base/error.h"
#include "base/secretstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-setup"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Installs the Corvane navigation database in DIR and stores its password "
                       "in the keychain."));
    parser.addHelpOption();
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password of the new database."),
                                      QStringLiteral("password"), QStringLiteral("vqm"));
    parser.addOption(password);
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("Working folder (default: %1)")
                                     .arg(QStringLiteral("~/.local/share/Corvane")));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    const QString dir =
        args.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/Corvane")
                       : args.first();
    try {
        corvane::KeychainSecretStore secrets;
        corvane::install(dir, parser.value(password), secrets);
    } catch (const corvane::Error& e) {
        std::fprintf(stderr, "corvane-setup: %s\n", qPrintable(e.description()));
        return 1;
    }
    std::printf("Corvane is installed in %s\n", qPrintable(QDir(dir).absolutePath()));
    std::printf("The database holds a few sample waypoints, procedures and the aircraft XXABC;\n"
                "they are sample data, not for navigation.\n");
    return 0;
}
