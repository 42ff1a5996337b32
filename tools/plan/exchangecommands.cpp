// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchangecommands.h"

#include "base/error.h"
#include "base/progress.h"
#include "base/prompter.h"
#include "base/writeguard.h"
#include "db/navdatabase.h"
#include "exchange/exportdatabase.h"
#include "exchange/importfile.h"

#include <QFileInfo>
#include <optional>

namespace corvane {

namespace {

const QString SkipUnwritable = QStringLiteral("--skip-unwritable");
const QString KeepAll = QStringLiteral("--keep-all");
const QString ReplaceAll = QStringLiteral("--replace-all");

// The window's messages as lines of text: news of success on standard output, everything else
// on standard error, so a scheduled job's mail shows what went wrong. A question is answered as
// the command's options say, and the answer is printed after it.
class TextPrompter : public Prompter {
public:
    TextPrompter(PlanContext& context, Answer questions) : m_context(context), m_answer(questions)
    {
    }

    Answer message(const QString& text, MessageIcon icon, MessageButtons buttons,
                   const QString&) override
    {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const bool question =
            buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel;
        QTextStream& stream =
            icon == MessageIcon::Information && !question ? m_context.out : m_context.err;
        if (question) {
            stream << line << ' ' << (m_answer == Answer::Yes ? "Yes" : "No") << '\n';
            stream.flush();
            return m_answer;
        }
        stream << line << '\n';
        stream.flush();
        return buttons == MessageButtons::OkCancel ? Answer::Cancel : Answer::Ok;
    }

    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }

private:
    PlanContext& m_context;
    Answer m_answer;
};

struct Arguments {
    ExchangeDatabase database = ExchangeDatabase::Waypoints;
    QString file; // absolute, a relative name taken from the current folder as a shell does
    QStringList flags;
    QString fir;
};

// DATABASE, FILE and the options the command knows, in any order; nothing after a usage message.
std::optional<Arguments> parse(PlanContext& context, const QString& command, QStringList arguments,
                               const QStringList& flags, bool takesFir)
{
    const auto usage = [&](const QString& text) {
        context.err << "corvane-plan " << command << ": " << text << '\n';
        return std::nullopt;
    };
    Arguments parsed;
    QStringList positional;
    while (!arguments.isEmpty()) {
        const QString a = arguments.takeFirst();
        if (takesFir && a == u"--fir") {
            if (arguments.isEmpty()) {
                return usage(QStringLiteral("--fir needs a value"));
            }
            // Typed FIRs become upper case, as the window's field makes them.
            parsed.fir = arguments.takeFirst().toUpper();
        } else if (flags.contains(a)) {
            parsed.flags << a;
        } else if (a.startsWith(u"--")) {
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2) {
        return usage(
            QStringLiteral("give the database (waypoints, aircraft, sids or stars) and the file"));
    }
    const std::optional<ExchangeDatabase> database = databaseByCommandName(positional.at(0));
    if (!database) {
        return usage(QStringLiteral("unknown database '%1'; use waypoints, aircraft, sids or stars")
                         .arg(positional.at(0)));
    }
    parsed.database = *database;
    parsed.file = QFileInfo(positional.at(1)).absoluteFilePath();
    return parsed;
}

} // namespace

int runExportCommand(PlanContext& context, const QStringList& arguments)
{
    const std::optional<Arguments> a =
        parse(context, QStringLiteral("export"), arguments, {SkipUnwritable}, true);
    if (!a) {
        return PlanExit::Usage;
    }
    if (a->database == ExchangeDatabase::Aircraft && !a->fir.isEmpty()) {
        context.err << "corvane-plan export: aircraft have no FIR; export them without --fir\n";
        return PlanExit::Usage;
    }
    // Without the window's ".crv" a slip of the keyboard could name the database itself.
    NavDatabase& db = context.db();
    try {
        checkWriteTarget(a->file);
    } catch (const Error& e) {
        context.err << "corvane-plan export: " << e.description() << '\n';
        return PlanExit::Failed;
    }
    TextPrompter prompter(context, a->flags.contains(SkipUnwritable) ? Answer::Yes : Answer::No);
    SilentProgress progress;
    const ExportResult result = ExportDatabase(db, prompter, progress, a->database, a->file, a->fir,
                                               currentExportOptions());
    // An empty table still gives the file of its header lines; any other end leaves no file.
    return result == ExportResult::Written || result == ExportResult::EmptyTable ? PlanExit::Ok
                                                                                 : PlanExit::Failed;
}

int runImportCommand(PlanContext& context, const QStringList& arguments)
{
    const std::optional<Arguments> a = parse(context, QStringLiteral("import"), arguments,
                                             {KeepAll, ReplaceAll, SkipUnwritable}, false);
    if (!a) {
        return PlanExit::Usage;
    }
    if (a->flags.contains(KeepAll) == a->flags.contains(ReplaceAll)) {
        context.err << "corvane-plan import: give either --keep-all or --replace-all for the "
                       "records that are stored already\n";
        return PlanExit::Usage;
    }
    const ReplaceChoice choice =
        a->flags.contains(KeepAll) ? ReplaceChoice::KeepAll : ReplaceChoice::ReplaceAll;
    NavDatabase& db = context.db();
    TextPrompter prompter(context, Answer::No);
    SilentProgress progress;
    ImportHooks hooks{
        progress, [choice](const QString&, const QString&, int) { return choice; }, {}};
    return ImportFile(db, prompter, hooks, a->file, a->database) ? PlanExit::Ok : PlanExit::Failed;
}

} // namespace corvane
