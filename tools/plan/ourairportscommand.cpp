// SPDX-License-Identifier: GPL-3.0-or-later
#include "ourairportscommand.h"

#include "base/error.h"
#include "base/preferences.h"
#include "base/progress.h"
#include "base/prompter.h"
#include "base/typednumber.h"
#include "exchange/ourairports.h"

#include <QDate>
#include <QRegularExpression>

#include <optional>

namespace corvane {

namespace {

const char* const Name = "corvane-plan import-ourairports: ";

// `duplicates` stays empty until an option sets it. parse returns a result only when it is set,
// which is why runOurAirportsCommand dereferences it without a test.
struct Arguments {
    QStringList files;
    OurAirportsOptions options;
    std::optional<ReplaceChoice> duplicates;
};

std::optional<Arguments> parse(PlanContext& context, const QStringList& arguments)
{
    Arguments a;
    auto fail = [&context](const QString& text) {
        context.err << Name << text << '\n';
        return std::nullopt;
    };
    // Kept apart from the option texts because --all-countries meets the country requirement while
    // leaving options.country cleared.
    bool country = false;
    bool fir = false;
    std::optional<QString> transitionAltitude;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == u"--country" || arg == u"--fir") {
            if (i + 1 >= arguments.size()) {
                return fail(QStringLiteral("%1 needs a value").arg(arg));
            }
            // Trimmed before the test for emptiness, so a value of blanks is refused like a
            // missing one, and " de " becomes "DE".
            const QString value = arguments.at(++i).trimmed().toUpper();
            if (value.isEmpty()) {
                return fail(QStringLiteral("%1 needs a value").arg(arg));
            }
            (arg == u"--country" ? a.options.country : a.options.fir) = value;
            (arg == u"--country" ? country : fir) = true;
        } else if (arg == u"--keep-all" || arg == u"--replace-all") {
            const ReplaceChoice choice =
                arg == u"--keep-all" ? ReplaceChoice::KeepAll : ReplaceChoice::ReplaceAll;
            // Giving the same choice twice is harmless; only the opposite choice is an error.
            if (a.duplicates && *a.duplicates != choice) {
                return fail(QStringLiteral("give either --keep-all or --replace-all"));
            }
            a.duplicates = choice;
        } else if (arg == u"--date") {
            // The day the magnetic model's variation is taken for; today when not given.
            static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            // A missing value becomes an empty string, which fails the check below and so gets the
            // same message as a malformed date.
            const QString value =
                i + 1 < arguments.size() ? arguments.at(++i).trimmed() : QString();
            a.options.date = QDate::fromString(value, Qt::ISODate);
            // Both tests are needed: the pattern fixes the digits and dashes, and isValid refuses
            // days that do not exist. "2025-02-30" passes the first and fails the second.
            if (!form.match(value).hasMatch() || !a.options.date.isValid()) {
                return fail(QStringLiteral("--date needs a date as YYYY-MM-DD"));
            }
        } else if (arg == u"--transition-altitude") {
            if (i + 1 >= arguments.size()) {
                return fail(QStringLiteral("--transition-altitude needs a value"));
            }
            // Kept as typed and checked after the loop, where the option and the preference go
            // through the same conversion.
            transitionAltitude = arguments.at(++i);
        } else if (arg == u"--all-countries") {
            // The whole world under one FIR: for measuring more than for flying.
            country = true;
            // The later option wins: `--country DE --all-countries` clears the country, the
            // reverse order sets it to DE.
            a.options.country.clear();
        } else if (arg == u"--seaplane-bases") {
            a.options.seaplaneBases = true;
        } else if (arg == u"--heliports") {
            a.options.heliports = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown argument '%1'").arg(arg));
        } else {
            a.files << arg;
        }
    }
    if (a.files.isEmpty()) {
        return fail(QStringLiteral("give airports.csv, navaids.csv or both"));
    }
    if (!country) {
        return fail(QStringLiteral("--country CC is needed"));
    }
    if (!fir) {
        return fail(QStringLiteral("--fir FIR is needed"));
    }
    // The option takes precedence over the preference. The range check applies to either, and the
    // message names the one that was used.
    const QString typed = transitionAltitude.value_or(context.preferences().defTransAlt);
    const std::optional<int> feet = transitionAltitudeFeet(typed);
    if (!feet) {
        return fail(
            transitionAltitude
                ? QStringLiteral("--transition-altitude needs %1").arg(transitionAltitudeRange())
                : QStringLiteral("the preference \"Default transition altitude\" (%1) is "
                                 "not %2: give --transition-altitude FEET")
                      .arg(typed, transitionAltitudeRange()));
    }
    a.options.transitionAltitude = *feet;
    // There is no default, since the choice decides whether stored points are overwritten.
    if (!a.duplicates) {
        return fail(QStringLiteral("--keep-all or --replace-all is needed: nothing is asked "
                                   "here"));
    }
    return a;
}

// Refusals go to the error stream; there is nothing to answer.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(QTextStream& err) : m_err(err) {}

    // Answers Ok whatever buttons the message offers, so the importer never waits.
    Answer message(const QString& text, MessageIcon, MessageButtons, const QString&) override
    {
        m_err << Name << text << '\n';
        return Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }

private:
    QTextStream& m_err;
};

} // namespace

int runOurAirportsCommand(PlanContext& context, const QStringList& arguments)
{
    std::optional<Arguments> a = parse(context, arguments);
    if (!a) {
        return PlanExit::Usage;
    }
    try {
        // A taxi preference that cannot be read as a number becomes 0 and the import goes on,
        // unlike an invalid transition altitude, which stops it in parse.
        a->options.taxiOut = readTypedNumber(context.preferences().defTaxi);
    } catch (const Error&) {
        a->options.taxiOut = 0;
    }
    NavDatabase& db = context.db();
    StreamPrompter prompter(context.err);
    SilentProgress progress;
    // The hook captures this by value and ignores its arguments, so every duplicate gets the same
    // answer.
    const ReplaceChoice choice = *a->duplicates;
    ImportHooks hooks{
        progress, [choice](const QString&, const QString&, int) { return choice; }, {}};
    try {
        const std::optional<OurAirportsSummary> summary =
            importOurAirports(db, prompter, hooks, a->files, a->options);
        if (!summary) {
            return PlanExit::Failed;
        }
        context.out << ourAirportsSummaryText(*summary) << '\n';
    } catch (const Error& e) {
        context.err << Name << e.description() << '\n';
        return PlanExit::Failed;
    }
    return PlanExit::Ok;
}

} // namespace corvane
