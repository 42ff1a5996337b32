// SPDX-License-Identifier: GPL-3.0-or-later
#include "plantool.h"

#include "exchangecommands.h"
#include "exportroutecommand.h"
#include "fplcommand.h"
#include "legscommand.h"
#include "ourairportscommand.h"
#include "variationcommand.h"
#include "wbcommand.h"

#include "base/commandline.h"
#include "base/coredumps.h"
#include "base/error.h"
#include "base/preferences.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "base/workingfolder.h"
#include "db/schemaupgrade.h"
#include "db/workingdatabase.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <unistd.h>
#include <vector>

namespace corvane {

namespace {

// Every command: one line here and a file of its own. `log` and `map` draw and `winds` reads GRIB
// files, so only corvane-plan-log runs them; their entries here have no function (see
// PlanExecutable).
const PlanCommand Commands[] = {
    {"legs",
     "Recalculate the edited route and print its legs and results ([--json] [--route NAME]).",
     runLegsCommand},
    {"log",
     "Print the flight log of the edited route ([--route NAME] [--date YYYY-MM-DD] "
     "[--pdf FILE]).",
     nullptr},
    {"map",
     "Draw the edited route's map ([--route NAME] (--png FILE | --svg FILE | --pdf FILE) "
     "[--size WxH]).",
     nullptr},
    {"wb",
     "Recalculate the edited route and print its zero fuel, take-off and landing points and the "
     "loading checks ([--route NAME] [--json]); exit 5 when a check failed.",
     runWbCommand},
    {"fpl",
     "Print the ICAO flight plan message of the edited route (--eobt HHMM --dof YYYY-MM-DD "
     "[--route NAME] [--pob N] [--rules I|V|Y|Z] [--type G|S|N|M|X] [--remarks TEXT]).",
     runFplCommand},
    {"export",
     "Write a reference database to an exchange file: DATABASE FILE [--fir FIR] "
     "[--skip-unwritable].",
     runExportCommand},
    {"import",
     "Read an exchange file into a reference database: DATABASE FILE (--keep-all | "
     "--replace-all).",
     runImportCommand},
    {"export-route",
     "Write the edited route as a GPS flight plan: (--fpl | --gpx) FILE [--route NAME].",
     runExportRouteCommand},
    {"import-ourairports",
     "Import OurAirports airports.csv and/or navaids.csv (FILE... (--country CC | "
     "--all-countries) --fir FIR (--keep-all | --replace-all) [--seaplane-bases] [--heliports] "
     "[--date YYYY-MM-DD] [--transition-altitude FEET]).",
     runOurAirportsCommand},
    {"variation",
     "Print the magnetic variation at a point ([--date YYYY-MM-DD] LAT LON, decimal degrees, East "
     "positive), or list the waypoints whose stored variation differs from it by 2 degrees or "
     "more (--check [--fir FIR] [--date YYYY-MM-DD]).",
     runVariationCommand},
    {"winds",
     "Fill the winds of the edited route's legs and alternates from a GRIB2 forecast file: FILE "
     "--etd YYYY-MM-DDTHH:MMZ [--route NAME] [--dry-run] [--json].",
     nullptr},
};

// Thrown once the failure to open has been reported.
struct CannotOpen {};

class ToolContext : public PlanContext {
public:
    ToolContext(QTextStream& out, QTextStream& err, QString dir, std::optional<QString> password)
        : PlanContext(out, err), m_dir(std::move(dir)), m_password(std::move(password))
    {
    }

    NavDatabase& db() override
    {
        if (!m_db) {
            try {
                SilentProgress progress;
                if (m_password) {
                    MemorySecretStore given;
                    given.write(SettingKey::DBPassword, *m_password);
                    m_db = openWorkingDatabase(m_dir, given, progress);
                } else {
                    KeychainSecretStore keychain;
                    m_db = openWorkingDatabase(m_dir, keychain, progress);
                }
            } catch (const Error& e) {
                err << "corvane-plan: cannot open the database in " << QDir(m_dir).absolutePath()
                    << ": " << e.description() << '\n';
                throw CannotOpen{};
            }
        }
        return *m_db;
    }

    const Preferences& preferences() override
    {
        if (!m_preferences) {
            Settings settings;
            m_preferences = Preferences::load(settings);
        }
        return *m_preferences;
    }

private:
    QString m_dir;
    std::optional<QString> m_password;
    std::unique_ptr<NavDatabase> m_db;
    std::optional<Preferences> m_preferences;
};

QString commandList()
{
    QString text = QStringLiteral("Commands:\n");
    for (const PlanCommand& c : Commands) {
        text +=
            QStringLiteral("  %1  %2\n")
                .arg(QString::fromLatin1(c.name).leftJustified(10), QString::fromLatin1(c.summary));
    }
    return text;
}

// One line from standard input, without its line end; the password never appears in the
// arguments, where every user of the machine could read it.
std::optional<QString> readPasswordLine()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return QString::fromUtf8(line);
}

// Hands `log`, `map` or `winds` over to corvane-plan-log with the arguments as given, before
// standard input is read, so the helper sees everything this process would have. The helper is
// looked for beside this executable, then where an installation puts it; only this executable's
// own location counts, never PATH or the environment. Returns only when no helper could be started.
int handOverToLogHelper(char** argv, const QString& command, QTextStream& err)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString places[] = {dir, QDir::cleanPath(dir + QStringLiteral("/../libexec/corvane"))};
    QString failures;
    for (const QString& place : places) {
        const QString path = place + QStringLiteral("/corvane-plan-log");
        ::execv(QFile::encodeName(path).constData(), argv);
        const int error = errno;
        failures +=
            QStringLiteral("  %1: %2\n").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        // A helper that is there but cannot start is not replaced by another one.
        if (error != ENOENT) {
            break;
        }
    }
    err << (command == u"winds"
                ? "corvane-plan: cannot start the helper corvane-plan-log, which reads forecast "
                  "files\n"
                : "corvane-plan: cannot start the flight log helper corvane-plan-log\n")
        << failures;
    return PlanExit::Failed;
}

// The working folder when --dir is not given: the current folder when it holds a database, as
// for the planner started there; otherwise the pilot's own, where the menu starts the planner.
QString defaultPlanFolder()
{
    if (QFileInfo::exists(QStringLiteral("corvane.mdb"))) {
        return QDir::currentPath();
    }
    return defaultWorkingFolder();
}

} // namespace

int planMain(int argc, char** argv, const PlanExecutable& executable)
{
    // Before the password is read; the helper, started anew by exec, does it again.
    disableCoreDumps();
    reportBrokenPipes();
    // Kept as given: the application takes its own options out of argv.
    std::vector<char*> given(argv, argv + argc);
    given.push_back(nullptr);
    const std::unique_ptr<QCoreApplication> app = executable.startApplication(argc, argv);
    const QString program = QStringLiteral("corvane-plan");
    QCoreApplication::setApplicationName(program);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The route's figures without a screen. Opens corvane.mdb in the working "
                       "folder with the password kept in the keychain, as the planner does.\n"
                       "Exit status: 0 done, 1 the database cannot be opened, 2 a wrong command "
                       "or option, 3 the command failed (standard output among it), 5 wb found a "
                       "check failed.\n\n") +
        commandList());
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("Working folder (default: the current folder when it holds corvane.mdb, "
                       "otherwise ~/.local/share/Corvane)."),
        QStringLiteral("DIR"));
    parser.addOption(dirOption);
    const QCommandLineOption stdinOption(
        QStringLiteral("password-stdin"),
        QStringLiteral("Read the database password from the first line of standard input instead "
                       "of the keychain (a machine without a keyring, tests)."));
    parser.addOption(stdinOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."),
                                 QStringLiteral("COMMAND [ARGUMENTS]"));
    // Options after the command name are the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (const std::optional<int> done =
            readCommandLine(parser, QCoreApplication::arguments(), program, PlanExit::Failed)) {
        return *done;
    }

    QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        err << "corvane-plan: no command given\n" << commandList();
        return PlanExit::Usage;
    }
    const QString name = arguments.takeFirst();
    const PlanCommand* command = nullptr;
    for (const PlanCommand& c : Commands) {
        if (name == QLatin1String(c.name)) {
            command = &c;
        }
    }
    if (!command) {
        err << "corvane-plan: unknown command '" << name << "'\n" << commandList();
        return PlanExit::Usage;
    }
    PlanRun run = command->run;
    if (!run) {
        run = name == u"map"     ? executable.runMap
              : name == u"winds" ? executable.runWinds
                                 : executable.runLog;
        if (!run) {
            err.flush();
            return handOverToLogHelper(given.data(), name, err);
        }
    }

    std::optional<QString> password;
    if (parser.isSet(stdinOption)) {
        password = readPasswordLine();
        if (!password) {
            err << "corvane-plan: cannot read the password from standard input\n";
            return PlanExit::CannotOpen;
        }
    }
    const QString dir = parser.isSet(dirOption) ? parser.value(dirOption) : defaultPlanFolder();
    ToolContext context(out, err, dir, password);
    int status = PlanExit::Failed;
    try {
        status = run(context, arguments);
    } catch (const CannotOpen&) {
        status = PlanExit::CannotOpen;
    } catch (const std::exception& e) {
        // Nothing a command does may end the program without a word (memory running out
        // among them); the database keeps what its transactions committed.
        err << "corvane-plan " << name << ": "
            << (dynamic_cast<const std::bad_alloc*>(&e) ? QStringLiteral("out of memory")
                                                        : QString::fromLocal8Bit(e.what()))
            << '\n';
        status = PlanExit::Failed;
    }
    err.flush();
    // Every command prints through `out`: what did not reach standard output fails the command,
    // so a script never takes a cut or empty file for the answer.
    // A status that reports a result (0, or wb's 5) would be a lie when the result never arrived.
    if (!standardOutputComplete(program, &out) &&
        (status == PlanExit::Ok || status > PlanExit::Failed)) {
        status = PlanExit::Failed;
    }
    return status;
}

} // namespace corvane
