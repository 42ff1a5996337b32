#include "db/schemaupgrade.h"

#include "db/navdatabase.h"
#include "db/schema.h"

namespace corvane {

namespace {

// Closes the progress window however the upgrade ends.
class ProgressWindow {
public:
    explicit ProgressWindow(UpgradeProgress& p) : m_p(p) { m_p.show(); }
    ~ProgressWindow() { m_p.close(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    void step(int value, int pause = 12000)
    {
        m_p.setValue(value);
        m_p.pause(pause);
    }

private:
    UpgradeProgress& m_p;
};

} // namespace

void SchemaUpgrade(NavDatabase& db, UpgradeProgress& progress)
{
    const RowSet parameters = db.query(QStringLiteral("SELECT * FROM Parameters"));
    if (parameters.first().text(QStringLiteral("Version")) == Schema::CurrentVersion) {
        return;
    }

    ProgressWindow window(progress);
    progress.setMessage(QStringLiteral("Checking for saved routes"));
    progress.setRange(0, 9);
    progress.setMessage(QStringLiteral("Updating route tables"));
    window.step(1);

    Transaction tx(db);
    static const char* const clauses[] = {
        " ADD COLUMN ALT2_fir TEXT(50)", " ADD COLUMN ALT2_name TEXT(50)",
        " ADD COLUMN ALT2_fl SMALLINT",  " ADD COLUMN ALT2_dist SMALLINT",
        " ADD COLUMN ALT2_wd SMALLINT",  " ADD COLUMN ALT2_ws SMALLINT",
    };
    int value = 2;
    for (const char* clause : clauses) {
        db.execute(QStringLiteral("ALTER TABLE route_info") + QString::fromLatin1(clause));
        window.step(value++);
    }
    db.execute(QStringLiteral("UPDATE route_info SET ALT2_fir='None',ALT2_name='None',ALT2_fl=0,"
                              "ALT2_dist=0,ALT2_wd=0,ALT2_ws=0;"));
    window.step(8);
    // The first row of Parameters: the table has no key, so its first row is the lowest rowid.
    db.execute(QStringLiteral("UPDATE Parameters SET Version=? WHERE rowid=(SELECT min(rowid) FROM "
                              "Parameters)"),
               {Schema::CurrentVersion});
    tx.commit();
    window.step(9, 24000);
}

} // namespace corvane
