// SPDX-License-Identifier: GPL-3.0-or-later
#include "wbcommand.h"

#include "savedroute.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "flightlog/fuelplan.h"
#include "flightlog/loadingchecks.h"
#include "flightlog/printsources.h"
#include "refdata/aircraftenvelope.h"

#include <QLocale>

#include <optional>

namespace corvane {

namespace {

// An unset route means the edited one. An empty name given after --route is still a name and is
// looked up as a saved route.
struct WbArguments {
    std::optional<QString> route;
    bool json = false;
};

std::optional<WbArguments> parse(PlanContext& context, const QStringList& arguments)
{
    WbArguments a;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == u"--json") {
            a.json = true;
        } else if (option == u"--route" && i + 1 < arguments.size()) {
            // Steps over the value, so the loop does not read it as an option. A --route that is
            // the last word fails the test above and falls to the refusal, which picks its message
            // by looking at the option again.
            a.route = arguments.at(++i);
        } else {
            context.err << "corvane-plan wb: "
                        << (option == u"--route"
                                ? QStringLiteral("--route needs a value")
                                : QStringLiteral("unknown argument '%1'").arg(option))
                        << '\n';
            return std::nullopt;
        }
    }
    return a;
}

// Numbers as they are, unrounded: the shortest text that reads back as the same double.
QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Keeps three answers apart: inside, outside, and null when there is no answer. Folding null into
// false would report an unchecked point as outside the envelope.
QString jsonInside(const std::optional<bool>& inside)
{
    if (!inside) {
        return QStringLiteral("null");
    }
    return *inside ? QStringLiteral("true") : QStringLiteral("false");
}

// Written by hand so that the keys keep the documented order.
QString jsonPoint(const LoadingPoint& p)
{
    // One arg() call with all five texts fills the places in a single pass, so nothing inserted is
    // searched for place markers again.
    return QStringLiteral(R"({"fuel": %1, "weight": %2, "moment": %3, "cg": %4, "inside": %5})")
        .arg(number(p.fuel), number(p.weight), number(p.moment), number(p.cg),
             jsonInside(p.inside));
}

QString json(const LoadingChecks& c)
{
    QStringList codes;
    for (const QString& code : c.warnings) {
        codes << QLatin1Char('"') + code + QLatin1Char('"');
    }
    // The points are complete JSON objects already and go in unquoted. Without warnings the join
    // is empty and the list reads [].
    return QStringLiteral(R"({"points": {"zero_fuel": %1, "take_off": %2, "landing": %3}, )"
                          R"("burn_off_inside": %4, "warnings": [%5]})")
        .arg(jsonPoint(c.zeroFuel), jsonPoint(c.takeOff), jsonPoint(c.landing),
             jsonInside(c.burnOffInside), codes.join(QStringLiteral(", ")));
}

QString envelopeWord(const std::optional<bool>& inside)
{
    if (!inside) {
        return QStringLiteral("NOT CHECKED");
    }
    return *inside ? QStringLiteral("IN") : QStringLiteral("OUT");
}

QString text(const LoadingChecks& c)
{
    // The heading is spaced by hand to the widths used in line(): 9, 9, 11, 11 and 10 characters,
    // a space, then the envelope word. Change both together. "zero fuel" fills its 9 exactly, and
    // a weight of 1234.5 becomes "1234.50" after four spaces. Padding never cuts, so a longer
    // figure pushes the rest of its line to the right.
    QString t = QStringLiteral("POINT         FUEL     WEIGHT     MOMENT        CG ENVELOPE\n");
    auto line = [&](const char* label, const LoadingPoint& p) {
        t += QString::fromLatin1(label).leftJustified(9) +
             QString::number(p.fuel, 'f', 2).rightJustified(9) +
             QString::number(p.weight, 'f', 2).rightJustified(11) +
             QString::number(p.moment, 'f', 2).rightJustified(11) +
             QString::number(p.cg, 'f', 5).rightJustified(10) + QLatin1Char(' ') +
             envelopeWord(p.inside) + QLatin1Char('\n');
    };
    line("zero fuel", c.zeroFuel);
    line("take-off", c.takeOff);
    line("landing", c.landing);
    t += QStringLiteral("burn-off line %1\n").arg(envelopeWord(c.burnOffInside));
    // The closing line depends on whether there are messages, whereas the exit status comes from
    // checks.failed() in runWbCommand().
    const QStringList messages = loadingCheckMessages(c);
    t += messages.isEmpty() ? QStringLiteral("All loading checks passed.\n")
                            : messages.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return t;
}

} // namespace

int runWbCommand(PlanContext& context, const QStringList& arguments)
{
    const std::optional<WbArguments> a = parse(context, arguments);
    if (!a) {
        return PlanExit::Usage;
    }
    NavDatabase& db = context.db();
    LoadingChecks checks;
    try {
        // The lambda runs while the copy of a saved route still stands in the editor's place, so
        // whatever it needs from the database must be read here. The checks are returned by value
        // and outlive the rollback that follows.
        checks = onRecalculatedRoute(
            db, context.preferences(), a->route, [&](const RouteResults& results) {
                const PrintSources sources = loadPrintSources(db, results);
                return checkLoading(
                    sources, computeFuelPlan(sources),
                    readEnvelope(db, sources.aircraft.text(QStringLiteral("registration"))));
            });
    } catch (const Error& e) {
        context.err << "corvane-plan wb: " << e.description() << '\n';
        return PlanExit::Failed;
    }
    // The report is printed before the status is chosen, so a failed check still shows all its
    // figures.
    context.out << (a->json ? json(checks) + QLatin1Char('\n') : text(checks));
    return checks.failed() ? PlanExit::CheckFailed : PlanExit::Ok;
}

} // namespace corvane
