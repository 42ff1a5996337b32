/*
 * Fills a route's winds from a forecast file and prints the resulting plan as a table or as JSON.
 * parse() settles the arguments, run() makes the plan and stores it unless this is a dry run, and
 * the printing functions work from the arguments and the plan without touching the database.
 * Planning works in the editor's place, so a saved route is loaded there in an inner transaction,
 * its new figures are carried out in a WorkedRoute, and writeBack() stores them once the inner
 * transaction is undone. Printing starts after run() has returned, so an Error leaves no plan on
 * the output.
 */
#include "windscommand.h"

#include "savedroute.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "route/forecastfile.h"
#include "route/routewinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>

namespace corvane {

namespace {

// When parse() returns one of these, file and etd are set. An unset route means the edited one.
struct WindsArguments {
    QString file;
    std::optional<QString> route;
    QDateTime etd;
    bool dryRun = false;
    bool json = false;
};

std::optional<WindsArguments> parse(PlanContext& context, const QStringList& arguments)
{
    auto usage = [&](const QString& text) {
        context.err << "corvane-plan winds: " << text << '\n';
        return std::nullopt;
    };
    WindsArguments a;
    bool etdGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == u"--dry-run") {
            a.dryRun = true;
        } else if (arg == u"--json") {
            a.json = true;
        } else if (arg == u"--route" || arg == u"--etd") {
            if (i + 1 >= arguments.size()) {
                return usage(QStringLiteral("%1 needs a value").arg(arg));
            }
            const QString& value = arguments.at(++i);
            if (arg == u"--route") {
                a.route = value;
                // The rest of this branch reads the value as a departure time.
                continue;
            }
            const std::optional<QDateTime> etd = parseUtcMinute(value);
            if (!etd) {
                return usage(
                    QStringLiteral("--etd takes YYYY-MM-DDTHH:MMZ (UTC), not '%1'").arg(value));
            }
            a.etd = *etd;
            etdGiven = true;
        } else if (arg.startsWith(u'-') || !a.file.isEmpty()) {
            // A second file name ends up here too, as does one that begins with a dash;
            // ./-winds.grib gets round the latter.
            return usage(QStringLiteral("unknown argument '%1'").arg(arg));
        } else {
            a.file = arg;
        }
    }
    if (a.file.isEmpty()) {
        return usage(QStringLiteral("the forecast FILE is required"));
    }
    if (!etdGiven) {
        return usage(QStringLiteral("--etd YYYY-MM-DDTHH:MMZ is required"));
    }
    return a;
}

// The switch has no default, so a compiler that checks enum switches can point out a Kind added
// later. The empty text is for a value outside the enum.
const char* kindName(RouteWind::Kind kind)
{
    switch (kind) {
    case RouteWind::Kind::Leg:
        return "leg";
    case RouteWind::Kind::Alternate:
        return "alternate";
    case RouteWind::Kind::SecondAlternate:
        return "second alternate";
    }
    return "";
}

// The text carries seconds as well, and the conversion to UTC gives it a Z: 2025-03-01T06:30:00Z.
QString isoMinute(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// A missing figure becomes null, so its key stays in the object.
QJsonValue optionalNumber(const std::optional<int>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

void printJson(QTextStream& out, const WindsArguments& a, const RouteWindPlan& plan)
{
    QJsonArray winds;
    for (const RouteWind& w : plan.winds) {
        // QJsonObject sorts its keys, so the order written here is not the order printed. The
        // pressure is rounded to one decimal, 696.81 becoming 696.8, and a wind without a line
        // number gets null.
        winds.append(QJsonObject{
            {QStringLiteral("leg"), w.leg},
            {QStringLiteral("kind"), QString::fromLatin1(kindName(w.kind))},
            {QStringLiteral("line"), w.line.isNull() ? QJsonValue() : QJsonValue(w.line.toInt())},
            {QStringLiteral("level"), w.level},
            {QStringLiteral("pressure"), std::round(w.figures.pressure * 10) / 10},
            {QStringLiteral("WD"), w.figures.wind.direction},
            {QStringLiteral("WS"), w.figures.wind.speed},
            {QStringLiteral("OAT"), optionalNumber(w.oat())},
            {QStringLiteral("ISAdeviation"), optionalNumber(w.isaDeviation())},
            {QStringLiteral("time"), isoMinute(w.moment)},
            {QStringLiteral("forecastTimes"),
             QJsonArray{isoMinute(w.figures.time.before), isoMinute(w.figures.time.after)}},
        });
    }
    // "written" can be taken from the option alone because run() has finished without an Error by
    // now. A null route stands for the edited one.
    const QJsonObject root{
        {QStringLiteral("file"), a.file},
        {QStringLiteral("etd"), isoMinute(plan.etd)},
        {QStringLiteral("route"), a.route ? QJsonValue(*a.route) : QJsonValue()},
        {QStringLiteral("written"), !a.dryRun},
        {QStringLiteral("winds"), winds},
    };
    out << QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// A plus is added above zero only: 7 gives +7, 0 gives 0, -3 keeps its own minus, and a missing
// figure is a lone dash.
QString signedNumber(const std::optional<int>& v)
{
    if (!v) {
        return QStringLiteral("-");
    }
    return (*v > 0 ? QStringLiteral("+") : QString()) + QString::number(*v);
}

void printText(QTextStream& out, const WindsArguments& a, const RouteWindPlan& plan)
{
    // The headings are padded to the widths of the rows below: 24, 5, 6, 6, 3 and 3. A new width
    // has to be changed in both places.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
               .arg(QStringLiteral("Leg").leftJustified(24), QStringLiteral("Level"),
                    QStringLiteral("   hPa"), QStringLiteral("  Wind"), QStringLiteral("OAT"),
                    QStringLiteral("ISA"), QStringLiteral("Time (UTC)"));
    for (const RouteWind& w : plan.winds) {
        // Zeros fill the direction to three digits and the speed to two, so 70 degrees at 8 reads
        // 070/08.
        const QString wind = QStringLiteral("%1/%2")
                                 .arg(w.figures.wind.direction, 3, 10, QLatin1Char('0'))
                                 .arg(w.figures.wind.speed, 2, 10, QLatin1Char('0'));
        out << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                   .arg(w.leg.leftJustified(24))
                   .arg(w.level, 5)
                   .arg(w.figures.pressure, 6, 'f', 1)
                   .arg(wind.rightJustified(6))
                   .arg(w.oat() ? QString::number(*w.oat()) : QStringLiteral("-"), 3)
                   .arg(signedNumber(w.isaDeviation()), 3)
                   .arg(utcMinuteText(w.moment));
    }
    out << (a.dryRun  ? QStringLiteral("Dry run: nothing written.\n")
            : a.route ? QStringLiteral("Written to the saved route %1.\n").arg(*a.route)
                      : QStringLiteral("Written to the edited route.\n"));
}

// The saved route `name` takes the winds and figures the edited route now holds; the editor's
// own rows are the caller's to undo.
struct WorkedRoute {
    // The values of a row keep the order of the SELECT in workedRoute(), which writeBack() relies
    // on.
    RowSet legs;
    QVariantList alternates;
};

// Must run while the worked copy is still in route_editor. The column order matches the
// placeholders in writeBack(), with Line last because it goes into the WHERE clause. Taking
// first() presumes that route_info has its 'editor' row.
WorkedRoute workedRoute(NavDatabase& db)
{
    return {
        db.query(QStringLiteral("SELECT WD, WS, MT, MH, dist, GS, ETE, Line FROM route_editor")),
        db.query(QStringLiteral("SELECT ALT_wd, ALT_ws, ALT2_wd, ALT2_ws FROM route_info "
                                "WHERE route_name='editor'"))
            .first()
            .values()};
}

void writeBack(NavDatabase& db, const QString& name, const WorkedRoute& worked)
{
    // A table name cannot be a bound value, hence the quoting. Rows are matched by Line, so the
    // saved route must still have the line numbers it was loaded with.
    const QString update =
        QStringLiteral("UPDATE %1 SET WD=?, WS=?, MT=?, MH=?, dist=?, GS=?, ETE=? WHERE Line=?")
            .arg(NavDatabase::quoteIdentifier(name));
    for (const Row& leg : worked.legs) {
        db.execute(update, leg.values());
    }
    // The name is appended to the four alternate values as the fifth, for the WHERE clause.
    db.execute(QStringLiteral("UPDATE route_info SET ALT_wd=?, ALT_ws=?, ALT2_wd=?, ALT2_ws=? "
                              "WHERE route_name=?"),
               worked.alternates + QVariantList{name});
}

RouteWindPlan run(PlanContext& context, const WindsArguments& a)
{
    // Comes before the database is asked for, so a forecast file that is refused ends the command
    // first.
    const ForecastFile file(a.file);
    NavDatabase& db = context.db();
    const Preferences& preferences = context.preferences();
    if (!a.route) {
        RouteWindPlan plan = planRouteWinds(db, preferences, file, a.etd);
        if (!a.dryRun) {
            applyRouteWinds(db, preferences, plan, RouteWindowState{});
        }
        return plan;
    }
    // The saved route is worked on in the editor's place, which is then put back; only the saved
    // route keeps the result, all in one transaction.
    Transaction tx(db);
    // Declared outside the block because both have to outlive the scratch transaction.
    RouteWindPlan plan;
    WorkedRoute worked;
    {
        // Never committed: leaving the block undoes the loaded copy and brings back the editor's
        // own rows, while tx stays open.
        Transaction scratch(db);
        loadSavedRoute(db, *a.route);
        plan = planRouteWinds(db, preferences, file, a.etd);
        if (a.dryRun) {
            // Leaves with neither transaction committed, so a dry run changes no route.
            return plan;
        }
        applyRouteWinds(db, preferences, plan, RouteWindowState{});
        // Has to come after the winds are applied and before the block ends, when these rows are
        // gone.
        worked = workedRoute(db);
    }
    // Belongs after the block: written inside it, the saved route's new figures would be rolled
    // back with the scratch copy.
    writeBack(db, *a.route, worked);
    tx.commit();
    return plan;
}

} // namespace

int runWindsCommand(PlanContext& context, const QStringList& arguments)
{
    const std::optional<WindsArguments> a = parse(context, arguments);
    if (!a) {
        return PlanExit::Usage;
    }
    // Declared before the try block because the printing below it needs the plan.
    RouteWindPlan plan;
    try {
        plan = run(context, *a);
    } catch (const Error& e) {
        context.err << "corvane-plan winds: " << e.description() << '\n';
        return PlanExit::Failed;
    }
    if (a->json) {
        printJson(context.out, *a, plan);
    } else {
        printText(context.out, *a, plan);
    }
    return PlanExit::Ok;
}

} // namespace corvane
