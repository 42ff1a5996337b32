// SPDX-License-Identifier: GPL-3.0-or-later
// The reference databases' saves survive the program being killed at any moment: a child process
// runs the save and is killed just before or just after each write, sync, truncation or deletion
// of a database file, one moment per run. After each kill, and once the next start has finished
// what the kill cut short, the database and the folder's files (an aircraft's envelope picture
// beside its row) are either all as they were or all as the finished save leaves them, and no
// stray file is left.
#include "db/navdatabase.h"
#include "db/stagedfiles.h"
#include "refdata/aircraftsave.h"
#include "refdata/envelopefile.h"
#include "refdata/procedures.h"
#include "refdata/waypointlist.h"
#include "refdata/waypointsave.h"
#include "support/databasedump.h"
#include "support/killingfilesystem.h"
#include "support/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

const QByteArray OldPicture("BM the old envelope");
const QByteArray NewPicture("BM the new envelope, redrawn");

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

QString folderOf(NavDatabase& db)
{
    return QFileInfo(db.path()).absolutePath();
}

// The database and every file of its folder but the database's own, as the next start finds
// them: with the files of a save cut short after its commit put in place, strays removed.
QStringList stateAfterStart(NavDatabase& db)
{
    finishStagedFiles(db);
    removeStrayStagedFiles(db);
    QStringList state = databaseDump(db);
    const QDir folder(folderOf(db));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.startsWith(QLatin1String("corvane."))) {
            continue;
        }
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            qFatal("cannot read %s", qPrintable(name));
        }
        state
            << name + QStringLiteral(": ") +
                   QString::fromLatin1(
                       QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    return state;
}

AircraftFields aircraft(const char* registration, const char* xOrigo)
{
    AircraftFields f = newAircraftFields();
    f.registration = QString::fromLatin1(registration);
    f.type = QStringLiteral("C172");
    f.ew = QStringLiteral("650");
    f.mtow = QStringLiteral("1100");
    f.cgXorigo = QString::fromLatin1(xOrigo);
    f.cgYorigo = QStringLiteral("600");
    f.cgXaxis = QStringLiteral("0.7");
    f.cgYaxis = QStringLiteral("650");
    return f;
}

WaypointFields waypoint(const char* ident, const char* name)
{
    WaypointFields f = newWaypointFields(Preferences(), WaypointFilter::Rep);
    f.fir = QStringLiteral("EFES");
    f.ident = QString::fromLatin1(ident);
    f.name = QString::fromLatin1(name);
    f.latitude = QStringLiteral("N60 25.25");
    f.longitude = QStringLiteral("E024 30.50");
    return f;
}

// What every case starts from: two aircraft with pictures, the blank paper, waypoints and a SID.
void startingData(TestEnvironment& env)
{
    ScriptedPrompter quiet;
    NavDatabase& db = env.db();
    for (const char* registration : {"D-EDST", "D-EOTH"}) {
        if (!SaveAircraft(db, quiet, env.dir(), AircraftSaveMode::Add,
                          aircraft(registration, "1.9"), OldPicture)) {
            qFatal("the aircraft could not be saved");
        }
    }
    writeBytes(blankEnvelopeFile(env.dir()), QByteArray("BM blank"));
    for (const auto& [ident, name] : {std::pair{"PEPOX", "Pepox"}, std::pair{"LAKUT", "Lakut"}}) {
        if (!SaveWaypoint(db, quiet, WaypointSaveMode::Add, waypoint(ident, name))) {
            qFatal("the waypoint could not be saved");
        }
    }
    if (!saveProcedure(db, quiet,
                       {ProcedureType::SID, QStringLiteral("EFHK"), QStringLiteral("HYV 1A")},
                       QStringLiteral("14"))) {
        qFatal("the procedure could not be saved");
    }
}

struct CrashCase {
    const char* name;
    CrashOperation op;
};

const std::vector<CrashCase>& crashCases()
{
    static const std::vector<CrashCase> cases{
        {"aircraft save with a new picture",
         [](NavDatabase& db) {
             ScriptedPrompter p;
             SaveAircraft(db, p, folderOf(db), AircraftSaveMode::Modify, aircraft("D-EDST", "2.1"),
                          NewPicture);
         }},
        {"aircraft add",
         [](NavDatabase& db) {
             ScriptedPrompter p;
             SaveAircraft(db, p, folderOf(db), AircraftSaveMode::Add, aircraft("D-ENEW", "2.2"),
                          NewPicture);
         }},
        {"aircraft copy",
         [](NavDatabase& db) {
             ScriptedPrompter p;
             p.answerInput(QStringLiteral("D-ECPY"));
             copyAircraft(db, p, folderOf(db), QStringLiteral("D-EDST"));
         }},
        {"aircraft delete",
         [](NavDatabase& db) {
             ScriptedPrompter p;
             deleteAircraft(db, p, folderOf(db), QStringLiteral("D-EDST"));
         }},
        {"waypoint add",
         [](NavDatabase& db) {
             ScriptedPrompter p;
             SaveWaypoint(db, p, WaypointSaveMode::Add, waypoint("ADIVO", "Adivo"));
         }},
        {"waypoint modify",
         [](NavDatabase& db) {
             ScriptedPrompter p;
             SaveWaypoint(db, p, WaypointSaveMode::Modify, waypoint("PEPOX", "Pepox renamed"));
         }},
        {"waypoint delete",
         [](NavDatabase& db) {
             ScriptedPrompter p;
             confirmAndDeleteWaypoint(db, p, {QStringLiteral("EFES"), QStringLiteral("PEPOX")});
         }},
        {"procedure save",
         [](NavDatabase& db) {
             ScriptedPrompter p;
             saveProcedure(db, p,
                           {ProcedureType::SID, QStringLiteral("EFHK"), QStringLiteral("HYV 1A")},
                           QStringLiteral("16"));
         }},
    };
    return cases;
}

} // namespace

class tst_RefdataCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void killedAtEveryMoment_data();
    void killedAtEveryMoment();
};

void tst_RefdataCrash::killedAtEveryMoment_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(crashCases().size()); ++i) {
        QTest::newRow(crashCases()[static_cast<size_t>(i)].name) << i;
    }
}

void tst_RefdataCrash::killedAtEveryMoment()
{
    QFETCH(int, index);
    TestEnvironment env;
    startingData(env);
    QStringList files;
    for (const char* name : {"D-EDST.BMP", "D-EOTH.BMP", "D-ENEW.BMP", "D-ECPY.BMP", "blank.bmp"}) {
        files << QString::fromLatin1(name);
    }
    killAtEveryMoment(env, crashCases()[static_cast<size_t>(index)].op, stateAfterStart, files);
}

QTEST_GUILESS_MAIN(tst_RefdataCrash)
#include "tst_refdatacrash.moc"
