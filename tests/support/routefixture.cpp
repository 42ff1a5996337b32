// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/routefixture.h"

#include "base/preferences.h"
#include "route/newroute.h"
#include "support/testenv.h"

namespace corvane::test {

namespace {

const QString Fir = QStringLiteral("TEST");

void point(NavDatabase& db, const char* ident, const char* type, double latitude,
           double longitude = 0)
{
    db.insert(QStringLiteral("wpdata"),
              waypointRecord(Fir, QString::fromLatin1(ident), QString::fromLatin1(type), latitude,
                             longitude));
}

void set(Record& record, const char* column, const QVariant& value)
{
    for (auto& [name, v] : record) {
        if (name == QLatin1String(column)) {
            v = value;
            return;
        }
    }
    qFatal("no column %s", column);
}

} // namespace

void createSampleRoute(NavDatabase& db)
{
    Transaction tx(db);
    point(db, "DEP", "AD", 0);
    point(db, "A", "Rep", 100);
    point(db, "B", "Rep", 200);
    point(db, "C", "Rep", 208);
    point(db, "D", "Rep", 218);
    point(db, "DEST", "AD", 238);
    point(db, "ALT", "AD", 320);
    point(db, "ALT2", "AD", 350);
    point(db, "E", "Rep", 100, 1.05);

    db.insert(QStringLiteral("acdata"), {{QStringLiteral("registration"), QStringLiteral("TEST1")},
                                         {QStringLiteral("climb_rate"), 500},
                                         {QStringLiteral("climb_tas"), 60},
                                         {QStringLiteral("cruise_tas75"), 120},
                                         {QStringLiteral("cruise_tas65"), 100},
                                         {QStringLiteral("descent_tas"), 100},
                                         {QStringLiteral("descent_rate"), 500},
                                         {QStringLiteral("ff_climb"), 30},
                                         {QStringLiteral("ff_75_cruise"), 24},
                                         {QStringLiteral("ff_65_cruise"), 20},
                                         {QStringLiteral("ff_descent"), 12}});

    Preferences defaults;
    defaults.defAC = QStringLiteral("TEST1");
    defaults.defFL = QStringLiteral("50");
    defaults.defCruise = QStringLiteral("High Power");
    Record editor = newEditorRow(defaults);
    set(editor, "departure_fir", Fir);
    set(editor, "departure_AD", QStringLiteral("DEP"));
    set(editor, "destination_fir", Fir);
    set(editor, "destination_AD", QStringLiteral("DEST"));
    set(editor, "ALT_fir", Fir);
    set(editor, "ALT_name", QStringLiteral("ALT"));
    set(editor, "ALT_fl", 30);
    set(editor, "ALT_dist", 10);
    db.execute(QStringLiteral("DELETE FROM route_info WHERE route_name='editor'"));
    db.insert(QStringLiteral("route_info"), editor);

    db.execute(QStringLiteral("DELETE FROM route_editor"));
    const char* checkpoints[] = {"A", "B", "C", "D"};
    int line = 10;
    for (const char* cp : checkpoints) {
        db.insert(QStringLiteral("route_editor"),
                  {{QStringLiteral("Line"), line},
                   {QStringLiteral("FIR"), Fir},
                   {QStringLiteral("CheckPoint"), QString::fromLatin1(cp)},
                   {QStringLiteral("WD"), 0},
                   {QStringLiteral("WS"), 0},
                   {QStringLiteral("MT"), StaleLeg[0]},
                   {QStringLiteral("MH"), StaleLeg[1]},
                   {QStringLiteral("dist"), StaleLeg[2]},
                   {QStringLiteral("GS"), StaleLeg[3]},
                   {QStringLiteral("ETE"), StaleLeg[4]}});
        line += 10;
    }
    tx.commit();
}

void setEditorValue(NavDatabase& db, const QString& column, const QVariant& value)
{
    db.update(QStringLiteral("route_info"), {{column, value}}, QStringLiteral("route_name=?"),
              {QStringLiteral("editor")});
}

void setLegValue(NavDatabase& db, int line, const QString& column, const QVariant& value)
{
    db.update(QStringLiteral("route_editor"), {{column, value}}, QStringLiteral("Line=?"), {line});
}

QList<QList<int>> computedLegs(NavDatabase& db)
{
    QList<QList<int>> legs;
    for (const Row& r :
         db.query(QStringLiteral("SELECT MT, MH, dist, GS, ETE FROM route_editor ORDER BY Line"))) {
        QList<int> leg;
        for (int i = 0; i < 5; ++i) {
            leg << r.value(i).toInt();
        }
        legs << leg;
    }
    return legs;
}

} // namespace corvane::test
