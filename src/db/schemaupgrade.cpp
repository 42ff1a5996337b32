// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/schemaupgrade.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "db/schema.h"

namespace corvane {

namespace {

// Closes the progress window however the upgrade ends.
class ProgressWindow {
public:
    explicit ProgressWindow(Progress& p) : m_p(p)
    {
        m_p.open(QStringLiteral("Updating Corvane Database structure"));
    }
    ~ProgressWindow() { m_p.close(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    // Each step stays a moment on the screen so that it can be read.
    void step(int value, int lingerMs = 40)
    {
        m_p.setValue(value);
        m_p.linger(lingerMs);
    }

private:
    Progress& m_p;
};

} // namespace

void SchemaUpgrade(NavDatabase& db, Progress& progress)
{
    const RowSet parameters = db.query(QStringLiteral("SELECT * FROM Parameters"));
    const QString version = parameters.first().text(QStringLiteral("Version"));
    if (version == Schema::CurrentVersion) {
        return;
    }
    const bool first = version == QLatin1String("1.0");
    if (!first && version != QLatin1String("1.1")) {
        // A database of a later structure, written by a newer program: upgrading it would guess.
        throw Error(ErrorNumber::InvalidArgument,
                    QStringLiteral("The database has the structure %1, which this version of "
                                   "Corvane does not know. Use a newer version of Corvane.")
                        .arg(version));
    }

    ProgressWindow window(progress);
    progress.setText(QStringLiteral("Checking for saved routes"));
    progress.setRange(first ? 10 : 2);

    Transaction tx(db);
    int value = 1;
    if (first) {
        progress.setText(QStringLiteral("Updating route tables"));
        window.step(value++);
        static const char* const clauses[] = {
            " ADD COLUMN ALT2_fir TEXT(50)", " ADD COLUMN ALT2_name TEXT(50)",
            " ADD COLUMN ALT2_fl SMALLINT",  " ADD COLUMN ALT2_dist SMALLINT",
            " ADD COLUMN ALT2_wd SMALLINT",  " ADD COLUMN ALT2_ws SMALLINT",
        };
        for (const char* clause : clauses) {
            db.execute(QStringLiteral("ALTER TABLE route_info") + QString::fromLatin1(clause));
            window.step(value++);
        }
        db.execute(QStringLiteral("UPDATE route_info SET ALT2_fir='None',ALT2_name='None',"
                                  "ALT2_fl=0,ALT2_dist=0,ALT2_wd=0,ALT2_ws=0;"));
        window.step(value++);
    }
    progress.setText(QStringLiteral("Updating aircraft tables"));
    Schema::createAircraftTables(db);
    window.step(value++);
    // The first row of Parameters: the table has no key, so its first row is the lowest rowid.
    db.execute(QStringLiteral("UPDATE Parameters SET Version=? WHERE rowid=(SELECT min(rowid) FROM "
                              "Parameters)"),
               {Schema::CurrentVersion});
    tx.commit();
    window.step(value, 80);
}

} // namespace corvane
