// SPDX-License-Identifier: GPL-3.0-or-later
#include "fplcommand.h"

#include "savedroute.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "flightlog/flightplaninput.h"

#include <optional>

namespace corvane {

namespace {

struct FplArguments {
    std::optional<QString> route;
    FlightPlanFlight flight;
    bool eobtGiven = false;
};

std::optional<FplArguments> parse(PlanContext& context, const QStringList& arguments)
{
    auto usage = [&](const QString& text) {
        context.err << "corvane-plan fpl: " << text << '\n';
        return std::nullopt;
    };
    static const QStringList known{"--route", "--eobt", "--dof",    "--pob",
                                   "--rules", "--type", "--remarks"};
    FplArguments a;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (!known.contains(option)) {
            return usage(QStringLiteral("unknown argument '%1'").arg(option));
        }
        if (i + 1 >= arguments.size()) {
            return usage(QStringLiteral("%1 needs a value").arg(option));
        }
        const QString& value = arguments.at(++i);
        if (option == u"--route") {
            a.route = value;
        } else if (option == u"--eobt") {
            a.flight.eobt = value;
            a.eobtGiven = true;
        } else if (option == u"--dof") {
            a.flight.dateOfFlight = QDate::fromString(value, Qt::ISODate);
            if (!a.flight.dateOfFlight.isValid()) {
                return usage(QStringLiteral("--dof takes YYYY-MM-DD, not '%1'").arg(value));
            }
        } else if (option == u"--pob") {
            bool ok = false;
            const int pob = value.toInt(&ok);
            if (!ok) {
                return usage(QStringLiteral("--pob takes a whole number, not '%1'").arg(value));
            }
            a.flight.personsOnBoard = pob;
        } else if (option == u"--rules") {
            a.flight.rules = value;
        } else if (option == u"--type") {
            a.flight.type = value;
        } else {
            a.flight.remarks = value;
        }
    }
    if (!a.eobtGiven) {
        return usage(QStringLiteral("--eobt HHMM is required"));
    }
    if (!a.flight.dateOfFlight.isValid()) {
        return usage(QStringLiteral("--dof YYYY-MM-DD is required"));
    }
    return a;
}

} // namespace

int runFplCommand(PlanContext& context, const QStringList& arguments)
{
    const std::optional<FplArguments> a = parse(context, arguments);
    if (!a) {
        return PlanExit::Usage;
    }
    NavDatabase& db = context.db();
    FlightPlanMessage message;
    try {
        message = onRecalculatedRoute(
            db, context.preferences(), a->route, [&](const RouteResults& results) {
                return buildFlightPlanMessage(loadFlightPlanInput(db, results, a->flight));
            });
    } catch (const Error& e) {
        context.err << "corvane-plan fpl: " << e.description() << '\n';
        return PlanExit::Failed;
    }
    if (!message.refusals.isEmpty()) {
        for (const QString& refusal : message.refusals) {
            context.err << "corvane-plan fpl: " << refusal << '\n';
        }
        return PlanExit::Failed;
    }
    context.out << message.text << '\n';
    return PlanExit::Ok;
}

} // namespace corvane
