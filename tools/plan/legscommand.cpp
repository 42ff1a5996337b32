// SPDX-License-Identifier: GPL-3.0-or-later
#include "legscommand.h"
#include "savedroute.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "route/recalculate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace corvane {

namespace {

// The grid's columns: the three texts, then the whole numbers.
const QStringList TextColumns{QStringLiteral("AWY"), QStringLiteral("FIR"),
                              QStringLiteral("CheckPoint")};
const QStringList LegColumns{
    QStringLiteral("Line"),       QStringLiteral("AWY"), QStringLiteral("FIR"),
    QStringLiteral("CheckPoint"), QStringLiteral("WD"),  QStringLiteral("WS"),
    QStringLiteral("MT"),         QStringLiteral("MH"),  QStringLiteral("dist"),
    QStringLiteral("GS"),         QStringLiteral("ETE")};
const int ColumnWidths[] = {5, 7, 5, 11, 4, 4, 4, 4, 5, 4, 4};

QList<QPair<QString, QString>> resultTexts(const RouteResults& r)
{
    return {{QStringLiteral("txtSTARdist"), r.txtSTARdist},
            {QStringLiteral("txtSTARtime"), r.txtSTARtime},
            {QStringLiteral("txtALTdct"), r.txtALTdct},
            {QStringLiteral("txtALT"), r.txtALT},
            {QStringLiteral("txtAltTime"), r.txtAltTime},
            {QStringLiteral("txtAltBurn"), r.txtAltBurn},
            {QStringLiteral("txtTotDist"), r.txtTotDist},
            {QStringLiteral("txtTotTime"), r.txtTotTime},
            {QStringLiteral("txtTotITime"), r.txtTotITime}};
}

QJsonValue jsonValue(const QString& column, const QVariant& v)
{
    if (v.isNull()) {
        return QJsonValue::Null;
    }
    if (TextColumns.contains(column) || v.typeId() == QMetaType::QString) {
        return v.toString();
    }
    return v.toDouble();
}

void printJson(QTextStream& out, const RowSet& legs, const Recalculation& r)
{
    QJsonArray legArray;
    for (const Row& row : legs) {
        QJsonObject leg;
        for (const QString& column : LegColumns) {
            leg.insert(column, jsonValue(column, row.value(column)));
        }
        legArray.append(leg);
    }
    QJsonObject results;
    for (const auto& [name, text] : resultTexts(r.state.results)) {
        results.insert(name, text);
    }
    results.insert(QStringLiteral("Alt2dct"), r.state.results.Alt2dct);
    results.insert(QStringLiteral("Alt2dist"), r.state.results.Alt2dist);
    QJsonObject root;
    root.insert(QStringLiteral("legs"), legArray);
    root.insert(QStringLiteral("results"), results);
    root.insert(QStringLiteral("printable"), r.printable);
    out << QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// One line of fixed columns: texts to the left, numbers to the right, a blank between columns.
QString columnsLine(const QStringList& cells)
{
    QStringList out;
    for (int i = 0; i < cells.size(); ++i) {
        const bool text = TextColumns.contains(LegColumns.at(i));
        out << (text ? cells.at(i).leftJustified(ColumnWidths[i])
                     : cells.at(i).rightJustified(ColumnWidths[i]));
    }
    QString line = out.join(QLatin1Char(' '));
    while (line.endsWith(QLatin1Char(' '))) {
        line.chop(1);
    }
    return line;
}

void printText(QTextStream& out, const RowSet& legs, const Recalculation& r)
{
    out << columnsLine(LegColumns) << '\n';
    for (const Row& row : legs) {
        QStringList cells;
        for (const QString& column : LegColumns) {
            cells << row.text(column);
        }
        out << columnsLine(cells) << '\n';
    }
    out << '\n';
    for (const auto& [name, text] : resultTexts(r.state.results)) {
        out << name << ' ' << text << '\n';
    }
    out << "Alt2dct " << r.state.results.Alt2dct << '\n';
    out << "Alt2dist " << r.state.results.Alt2dist << '\n';
    out << "printable " << (r.printable ? "yes" : "no") << '\n';
}

} // namespace

int runLegsCommand(PlanContext& context, const QStringList& arguments)
{
    bool json = false;
    std::optional<QString> route;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == u"--json") {
            json = true;
        } else if (a == u"--route" && i + 1 < arguments.size()) {
            route = arguments.at(++i);
        } else {
            context.err << "corvane-plan legs: "
                        << (a == u"--route" ? QStringLiteral("--route needs a route name")
                                            : QStringLiteral("unknown argument '%1'").arg(a))
                        << '\n';
            return PlanExit::Usage;
        }
    }
    NavDatabase& db = context.db();
    try {
        // A saved route is worked out on a copy in the editor's place that is rolled back, so
        // neither it nor the edited route changes.
        std::optional<Transaction> scratch;
        if (route) {
            scratch.emplace(db);
            loadSavedRoute(db, *route);
        }
        // A window that has just opened: the route results start as the window's boxes do.
        const Recalculation r = RecalculateRoute(db, context.preferences(), RouteWindowState{});
        // The rows would show an earlier run's legs.
        if (!r.notStored.isEmpty()) {
            context.err << "corvane-plan legs: the recalculation could not be stored: "
                        << r.notStored << '\n';
            return PlanExit::Failed;
        }
        const RowSet legs = db.query(
            QStringLiteral("SELECT Line, AWY, FIR, CheckPoint, WD, WS, MT, MH, dist, GS, ETE "
                           "FROM route_editor ORDER BY Line"));
        scratch.reset();
        if (json) {
            printJson(context.out, legs, r);
        } else {
            printText(context.out, legs, r);
        }
    } catch (const Error& e) {
        context.err << "corvane-plan legs: " << e.description() << '\n';
        return PlanExit::Failed;
    }
    return PlanExit::Ok;
}

} // namespace corvane
