// SPDX-License-Identifier: GPL-3.0-or-later
#include "seeding.h"

#include "base/preferences.h"
#include "db/navdatabase.h"
#include "db/schema.h"
#include "route/newroute.h"
#include "route/recalculate.h"

namespace corvane {

namespace {

struct SamplePoint {
    const char* name;
    const char* fir;
    const char* ident;
    const char* type;
    double latitude; // packed degrees and minutes
    double longitude;
    double elevation;
    int variation;
    const char* navIdent;
    const char* freq;
    double transitionAltitude;
    const char* msa;
    double taxiOut;
};

// Positions and figures are rounded approximations for demonstration only.
const SamplePoint kPoints[] = {
    {"Helsinki-Vantaa (sample)", "EFES", "EFHK", "AD", 6019.02, 2457.48, 179, 10, "N/A", "118.600",
     5000, "2000", 10},
    {"Turku (sample)", "EFES", "EFTU", "AD", 6030.88, 2215.75, 161, 9, "N/A", "118.300", 5000,
     "2100", 5},
    {"Tampere-Pirkkala (sample)", "EFES", "EFTP", "AD", 6124.89, 2336.23, 390, 10, "N/A", "118.700",
     5000, "2400", 5},
    {"Jyvaskyla (sample)", "EFES", "EFJY", "AD", 6223.95, 2540.68, 459, 11, "N/A", "118.100", 5000,
     "2600", 5},
    {"Mariehamn (sample)", "EFES", "EFMA", "AD", 6007.36, 1953.89, 17, 8, "N/A", "119.200", 5000,
     "1500", 5},
    {"Helsinki VOR/DME (sample)", "EFES", "HEL", "Nav", 6018.50, 2456.80, 0, 10, "HEL", "114.200",
     0, "N/A", 0},
    {"Tampere VOR/DME (sample)", "EFES", "TPR", "Nav", 6125.00, 2336.50, 0, 10, "TPR", "112.300", 0,
     "N/A", 0},
    {"Hyvinkaa (sample)", "EFES", "HYV", "Rep", 6033.00, 2451.00, 0, 10, "N/A", "N/A", 0, "N/A", 0},
    {"Forssa (sample)", "EFES", "FOR", "Rep", 6048.00, 2335.00, 0, 9, "N/A", "N/A", 0, "N/A", 0},
    {"Salo (sample)", "EFES", "SAL", "Rep", 6023.00, 2308.00, 0, 9, "N/A", "N/A", 0, "N/A", 0},
    {"Lahti (sample)", "EFES", "LAH", "Rep", 6059.00, 2540.00, 0, 10, "N/A", "N/A", 0, "N/A", 0},
};

struct SampleProcedure {
    const char* table;
    const char* aerodrome;
    const char* name;
    double length;
};

const SampleProcedure kProcedures[] = {
    {"SID", "EFHK", "HYV 1A (sample)", 14},  {"SID", "EFHK", "SAL 1B (sample)", 18},
    {"SID", "EFTU", "SAL 1T (sample)", 12},  {"STAR", "EFHK", "HYV 1H (sample)", 22},
    {"STAR", "EFTP", "FOR 1P (sample)", 25}, {"STAR", "EFTU", "SAL 1S (sample)", 15},
};

QString str(const char* text)
{
    return QString::fromUtf8(text);
}

void insertPoint(NavDatabase& db, const SamplePoint& p)
{
    db.insert(QStringLiteral("wpdata"), {{QStringLiteral("wp_name"), str(p.name)},
                                         {QStringLiteral("wp_fir"), str(p.fir)},
                                         {QStringLiteral("icao_name"), str(p.ident)},
                                         {QStringLiteral("Type"), str(p.type)},
                                         {QStringLiteral("latitude"), p.latitude},
                                         {QStringLiteral("longitude"), p.longitude},
                                         {QStringLiteral("elevation"), p.elevation},
                                         {QStringLiteral("Var"), p.variation},
                                         {QStringLiteral("nav_aid_ident"), str(p.navIdent)},
                                         {QStringLiteral("freq"), str(p.freq)},
                                         {QStringLiteral("tran_alt"), p.transitionAltitude},
                                         {QStringLiteral("MSA"), str(p.msa)},
                                         {QStringLiteral("taxi_out"), p.taxiOut},
                                         {QStringLiteral("other_info"), SampleDataNote}});
}

// A four-seat, single-engine piston aircraft in kilograms, litres and metres, with the envelope
// picture's scale: arms 1.90 to 2.60 m across, weights 600 to 1250 kg up.
void insertDefaultAircraft(NavDatabase& db)
{
    auto n = [](const char* column, double value) {
        return QPair<QString, QVariant>(QString::fromLatin1(column), value);
    };
    auto t = [](const char* column, const char* value) {
        return QPair<QString, QVariant>(QString::fromLatin1(column), QString::fromUtf8(value));
    };
    db.insert(QStringLiteral("acdata"), {t("registration", "XXABC"),
                                         t("Type", "P28A"),
                                         t("equipment", "SDFGRY/S"),
                                         {QStringLiteral("comment"), SampleDataNote},
                                         n("ew", 710),
                                         n("mtow", 1157),
                                         n("mlw", 1157),
                                         n("mzfw", 1157),
                                         t("unit_weights", "Kg"),
                                         n("climb_rate", 600),
                                         n("climb_tas", 80),
                                         n("cruise_tas75", 118),
                                         n("cruise_tas65", 108),
                                         n("descent_tas", 120),
                                         n("descent_rate", 500),
                                         n("ff_taxi", 4),
                                         n("ff_climb", 40),
                                         n("ff_75_cruise", 36),
                                         n("ff_65_cruise", 31),
                                         n("ff_descent", 25),
                                         t("fuel_type", "AVGAS"),
                                         n("fuel_capacity1", 95),
                                         n("fuel_capacity2", 95),
                                         n("fuel_capacity3", 0),
                                         n("fuel_capacity4", 0),
                                         n("total_unused", 8),
                                         t("unit_fuel", "Ltrs"),
                                         n("base_moment", 2.18),
                                         n("seats_1", 2.05),
                                         n("seats_2", 3.00),
                                         n("seats_3", 0),
                                         n("seats_4", 0),
                                         n("seats_5", 0),
                                         n("baggage_1", 3.62),
                                         n("baggage_2", 0),
                                         n("baggage_3", 0),
                                         n("baggage_4", 0),
                                         n("fuel_moment_1", 2.41),
                                         n("fuel_moment_2", 2.41),
                                         n("fuel_moment_3", 0),
                                         n("fuel_moment_4", 0),
                                         t("unit_moments", "meters"),
                                         n("cg_Xorigo", 1.9),
                                         n("cg_Yorigo", 600),
                                         n("cg_Xaxis", 0.7),
                                         n("cg_Yaxis", 650)});
    writeEnvelope(db, QStringLiteral("XXABC"), sampleAircraftEnvelope());
}

struct SampleLeg {
    int line;
    const char* airway;
    const char* checkpoint;
    int windDirection;
    int windSpeed;
};

// Helsinki to Tampere by Hyvinkaa and Forssa, with the sample SID and STAR, Turku as alternate and
// the sample aircraft.
const SampleLeg kSampleLegs[] = {{10, "HYV1A", "HYV", 270, 15}, {20, "DCT", "FOR", 260, 20}};

void setColumn(Record& record, const char* column, const QVariant& value)
{
    for (auto& [name, v] : record) {
        if (name == QLatin1String(column)) {
            v = value;
            return;
        }
    }
}

// One saved route, stored as saving from the route editor stores it: the legs, recalculated,
// copied into a route table named after the route, and a route header of the same name. The
// edited route is emptied again afterwards by the caller.
void insertSampleRoute(NavDatabase& db, const Preferences& defaults)
{
    const QString name = QStringLiteral("EFHK_EFTP");
    Record header = newEditorRow(defaults);
    setColumn(header, "departure_fir", str("EFES"));
    setColumn(header, "departure_AD", str("EFHK"));
    setColumn(header, "destination_fir", str("EFES"));
    setColumn(header, "destination_AD", str("EFTP"));
    setColumn(header, "ac", str("XXABC"));
    setColumn(header, "cruise_level", 50);
    setColumn(header, "cruise_setting", str("High Power"));
    setColumn(header, "row1", 80);
    setColumn(header, "row2", 75);
    setColumn(header, "baggage1", 15);
    setColumn(header, "SID_name", str("HYV 1A (sample)"));
    setColumn(header, "SID_Length", 14);
    setColumn(header, "SID_Add", false);
    setColumn(header, "STAR_name", str("FOR 1P (sample)"));
    setColumn(header, "STAR_length", 25);
    setColumn(header, "STAR_add", false);
    setColumn(header, "ALT_fir", str("EFES"));
    setColumn(header, "ALT_name", str("EFTU"));
    setColumn(header, "ALT_fl", 50);
    setColumn(header, "ALT_dist", 5);
    setColumn(header, "ALT_wd", 270);
    setColumn(header, "ALT_ws", 15);

    db.execute(QStringLiteral("DELETE FROM route_editor"));
    for (const SampleLeg& leg : kSampleLegs) {
        db.insert(QStringLiteral("route_editor"),
                  {{QStringLiteral("Line"), leg.line},
                   {QStringLiteral("AWY"), str(leg.airway)},
                   {QStringLiteral("FIR"), str("EFES")},
                   {QStringLiteral("CheckPoint"), str(leg.checkpoint)},
                   {QStringLiteral("WD"), leg.windDirection},
                   {QStringLiteral("WS"), leg.windSpeed}});
    }
    db.execute(QStringLiteral("DELETE FROM route_info WHERE route_name='editor'"));
    db.insert(QStringLiteral("route_info"), header);
    RecalculateRoute(db, defaults, RouteWindowState{});

    db.selectInto(name, QStringLiteral("route_editor"));
    setColumn(header, "route_name", name);
    db.insert(QStringLiteral("route_info"), header);
}

} // namespace

QList<EnvelopePoint> sampleAircraftEnvelope()
{
    return {{2.05, 700}, {2.05, 885}, {2.18, 1157}, {2.37, 1157}, {2.37, 700}};
}

void seedDeliveredDatabase(NavDatabase& db, const Preferences& defaults)
{
    Transaction tx(db);
    Schema::create(db);
    for (const SamplePoint& p : kPoints) {
        insertPoint(db, p);
    }
    for (const SampleProcedure& p : kProcedures) {
        db.insert(str(p.table), {{QStringLiteral("AD"), str(p.aerodrome)},
                                 {QStringLiteral("name"), str(p.name)},
                                 {QStringLiteral("length"), p.length}});
    }
    insertDefaultAircraft(db);
    insertSampleRoute(db, defaults);
    resetEditorRoute(db, defaults);
    tx.commit();
}

} // namespace corvane
