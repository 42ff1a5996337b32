// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/navdatabase.h"
#include "flightlog/printcommand.h"
#include "route/routeresults.h"
#include "support/testenv.h"

#include <QFile>
#include <QImage>

namespace corvane::test {

// A small route whose figures are easy to work by hand: low power at 30 per hour, a climb and a
// descent of 1/6 hour each at 40 and 20 per hour, so the trip fuel is 30 x the total hours; fuel
// in kilograms, so every fuel weight equals its quantity.
class FlightLogFixture {
public:
    TestEnvironment env;
    // These figures are typed in, not worked out from the legs. A test that adds a leg or changes
    // the route must set the matching totals itself before build().
    RouteResults results;

    // Stores the points, the aircraft, the editor row and the legs, then fills in the results that
    // belong to them. The totals agree: the legs give 15 + 20 + 18 = 53 and the arrival 12, which
    // makes 65; the times give 20 + 30 + 25 + 15 = 90 minutes, or 1:30. At 30 per hour the trip
    // fuel is 45.
    FlightLogFixture()
    {
        NavDatabase& db = env.db();
        // Adds an aerodrome at longitude 1100. Coordinates are degrees times 100 plus minutes, so
        // 6010.0 further down is N60 10.
        auto ad = [&](const char* ident, double lat, const char* msa) {
            Record r = waypointRecord(QStringLiteral("ENOR"), QString::fromLatin1(ident),
                                      QStringLiteral("AD"), lat, 1100.0);
            set(r, "MSA", QString::fromLatin1(msa));
            set(r, "taxi_out", 10);
            db.insert(QStringLiteral("wpdata"), r);
        };
        // The editor row departs from ENGM, lands at ENBR and has ENZV as alternate. ESGG is not
        // used by the default route and is free for tests that need another aerodrome.
        ad("ENGM", 6000.0, "3600");
        ad("ENBR", 6100.0, "5000");
        ad("ENZV", 5900.0, "2500");
        ad("ESGG", 5800.0, "2000");
        // The name GM and the identifier GMN differ, so a sheet that prints one in place of the
        // other is noticed.
        Record nav = waypointRecord(QStringLiteral("ENOR"), QStringLiteral("GM"),
                                    QStringLiteral("Nav"), 6010.0, 1100.0);
        set(nav, "nav_aid_ident", QStringLiteral("GMN"));
        set(nav, "freq", QStringLiteral("115.35"));
        db.insert(QStringLiteral("wpdata"), nav);
        // The legs below use the first two; the other four are spare, for tests that add legs. The
        // 13 letters of LONGPOINTNAME make a long entry for its column.
        for (const char* rep : {"ROXET", "LONGPOINTNAME", "ALDOX", "BAVOK", "KEVAN", "MOXIS"}) {
            db.insert(QStringLiteral("wpdata"),
                      waypointRecord(QStringLiteral("ENOR"), QString::fromLatin1(rep)));
        }

        db.insert(QStringLiteral("acdata"), aircraftRecord());
        db.insert(QStringLiteral("route_info"), editorRecord());
        addLeg(10, "", "GM", 5, 15, 20);
        addLeg(20, "T305", "ROXET", 275, 20, 30);
        addLeg(30, "", "LONGPOINTNAME", 190, 18, 25);

        results.txtSTARdist = QStringLiteral("12");
        results.txtSTARtime = QStringLiteral("15");
        // The alternate distance is 40 direct plus the 5 of ALT_dist in the editor row, which
        // gives the 45 on the next line.
        results.txtALTdct = QStringLiteral("40");
        results.txtALT = QStringLiteral("45");
        results.txtAltTime = QStringLiteral("25");
        results.txtAltBurn = QStringLiteral("13");
        results.txtTotDist = QStringLiteral("65");
        results.txtTotTime = QStringLiteral("1:30");
        results.txtTotITime = QStringLiteral("1.5");

        // The picture carries the aircraft's registration as its name and lies in env.dir(), the
        // folder that build() hands over.
        writePicture(QStringLiteral("LNABC.BMP"), Qt::white);
    }

    // Appends one leg in ENOR, the FIR in which the constructor puts its points. The default legs
    // are numbered 10, 20 and 30, so 40 continues the route and 15 fits between two of them. The
    // texts in results do not change with it.
    void addLeg(int line, const char* awy, const char* checkPoint, int mt, int dist, int ete)
    {
        env.db().insert(QStringLiteral("route_editor"),
                        {{QStringLiteral("Line"), line},
                         {QStringLiteral("AWY"), QString::fromLatin1(awy)},
                         {QStringLiteral("FIR"), QStringLiteral("ENOR")},
                         {QStringLiteral("CheckPoint"), QString::fromLatin1(checkPoint)},
                         {QStringLiteral("MT"), mt},
                         {QStringLiteral("dist"), dist},
                         {QStringLiteral("ETE"), ete}});
    }
    // Changes one column of the editor row. Call it before build(), which works from the database
    // as it is at that moment.
    void setInfo(const char* column, const QVariant& value)
    {
        env.db().update(QStringLiteral("route_info"), {{QString::fromLatin1(column), value}},
                        QStringLiteral("route_name = 'editor'"));
    }
    // Finds the aircraft by its registration, so after a change of the registration itself further
    // calls match no row.
    void setAircraft(const char* column, const QVariant& value)
    {
        env.db().update(QStringLiteral("acdata"), {{QString::fromLatin1(column), value}},
                        QStringLiteral("registration = 'LNABC'"));
    }
    // Writes a picture of one colour into the test folder, replacing a picture already there under
    // that name.
    void writePicture(const QString& name, const QColor& colour, QSize size = {287, 213})
    {
        QImage picture(size, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        picture.fill(colour);
        picture.save(env.path(name), "BMP");
    }

    // May be called again after a change to the database or the results. Date, date format and
    // colour are fixed, so the sheet is the same on whatever day the test runs.
    FlightLog build()
    {
        return buildFlightLog(env.db(), results, env.dir(), QDate(2026, 12, 15),
                              QStringLiteral("dd.MM.yyyy"), QColor(Qt::gray));
    }

    // An expected sheet from tests/data/flightlog: every line ends with '|' there, so that
    // trailing blanks are visible; the sheets end their lines with CR LF.
    static QString expected(const QString& name)
    {
        // Text mode turns CR LF into LF on reading, so the replacement below works whichever line
        // ends the file has on disk.
        QFile file(QStringLiteral(CORVANE_TEST_DATA "/flightlog/") + name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // Returned as the expected text, so that the failing comparison shows which file was
            // not found.
            return QStringLiteral("missing expected file ") + name;
        }
        QString text = QString::fromUtf8(file.readAll());
        // For example "ENGM  |" and its line end become "ENGM  " and CR LF. A bar inside a line
        // stays, as does one on a last line that has no line end.
        text.replace(QStringLiteral("|\n"), QStringLiteral("\r\n"));
        return text;
    }

private:
    // Overwrites the column if the record has it and appends it otherwise, so that no column is
    // named twice in the insert.
    static void set(Record& r, const char* column, const QVariant& value)
    {
        for (auto& field : r) {
            if (field.first == QLatin1String(column)) {
                field.second = value;
                return;
            }
        }
        r.append({QString::fromLatin1(column), value});
    }

    // An aircraft with round figures. Weights and fuel are both in kilograms, so no conversion
    // enters the sums.
    static Record aircraftRecord()
    {
        Record r;
        auto add = [&](const char* c, const QVariant& v) { r.append({QString::fromLatin1(c), v}); };
        add("registration", QStringLiteral("LNABC"));
        add("Type", QStringLiteral("PA28"));
        add("equipment", QStringLiteral("SDFGRY"));
        add("comment", QString());
        add("ew", 700);
        add("mtow", 1100);
        add("mlw", 1050);
        add("mzfw", 1000);
        add("unit_weights", QStringLiteral("Kg"));
        // With the cruise level of 50 this gives 5000 ft at 500 ft per minute, 10 minutes or 1/6
        // hour, and the same for the descent. Changing either rate breaks the simple fuel sum:
        // 40/6 + 20/6 = 10 is what 20 minutes at 30 per hour would take.
        add("climb_rate", 500);
        add("climb_tas", 80);
        add("cruise_tas75", 120);
        add("cruise_tas65", 110);
        add("descent_tas", 120);
        add("descent_rate", 500);
        add("ff_taxi", 5);
        add("ff_climb", 40);
        add("ff_75_cruise", 36);
        add("ff_65_cruise", 30);
        add("ff_descent", 20);
        add("fuel_type", QStringLiteral("AVGAS"));
        add("fuel_capacity1", 100);
        add("fuel_capacity2", 100);
        add("fuel_capacity3", 0);
        add("fuel_capacity4", 0);
        add("total_unused", 0);
        add("unit_fuel", QStringLiteral("Kgs"));
        add("base_moment", 2.5);
        add("seats_1", 2.0);
        add("seats_2", 3.0);
        // The places this aircraft does not use still get a value, zero rather than NULL.
        for (const char* c : {"seats_3", "seats_4", "seats_5", "baggage_2", "baggage_3",
                              "baggage_4", "fuel_moment_3", "fuel_moment_4"}) {
            add(c, 0.0);
        }
        add("baggage_1", 3.5);
        add("fuel_moment_1", 2.25);
        add("fuel_moment_2", 2.25);
        add("unit_moments", QStringLiteral("meters"));
        add("cg_Xorigo", 0.0);
        add("cg_Yorigo", 0.0);
        add("cg_Xaxis", 287.0);
        add("cg_Yaxis", 2130.0);
        return r;
    }

    // The route under edit. The aerodromes and the aircraft named here must match what the
    // constructor stores, and the row must be called editor, since setInfo() finds it by that
    // name.
    static Record editorRecord()
    {
        Record r;
        auto add = [&](const char* c, const QVariant& v) { r.append({QString::fromLatin1(c), v}); };
        add("route_name", QStringLiteral("editor"));
        add("departure_fir", QStringLiteral("ENOR"));
        add("departure_AD", QStringLiteral("ENGM"));
        add("departure_QNH", 1013);
        add("destination_fir", QStringLiteral("ENOR"));
        add("destination_AD", QStringLiteral("ENBR"));
        add("destination_QNH", 1013);
        add("ac", QStringLiteral("LNABC"));
        add("cruise_level", 50);
        // Selects the 65 figures of the aircraft, a fuel flow of 30 per hour.
        add("cruise_setting", QStringLiteral("Low Power"));
        add("route_reserve", 10);
        add("holding", 15);
        add("final_res", 45);
        // The loads are 80 + 70 in the rows and 20 as baggage. With the ew of 700 that makes 870
        // kg, below the mzfw of 1000.
        add("row1", 80);
        add("row2", 70);
        add("row3", 0);
        add("row4", 0);
        add("row5", 0);
        add("extra_fuel", 10);
        add("baggage1", 20);
        add("baggage2", 0);
        add("baggage3", 0);
        add("baggage4", 0);
        add("SID_name", QStringLiteral("Omnidirectional"));
        add("SID_Length", 0);
        add("SID_Add", 0);
        add("STAR_name", QStringLiteral("N/A"));
        // Has to agree with txtSTARdist in the results.
        add("STAR_length", 12);
        add("STAR_add", 0);
        add("ALT_fir", QStringLiteral("ENOR"));
        add("ALT_name", QStringLiteral("ENZV"));
        add("ALT_fl", 60);
        add("ALT_dist", 5);
        add("ALT_wd", 0);
        add("ALT_ws", 0);
        // The absence of a second alternate is written as the word None, not as an empty or NULL
        // column.
        add("ALT2_fir", QStringLiteral("None"));
        add("ALT2_name", QStringLiteral("None"));
        add("ALT2_fl", 0);
        add("ALT2_dist", 0);
        add("ALT2_wd", 0);
        add("ALT2_ws", 0);
        return r;
    }
};

} // namespace corvane::test
