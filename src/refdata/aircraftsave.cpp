// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/aircraftsave.h"

#include "base/error.h"
#include "base/prompter.h"
#include "db/navdatabase.h"
#include "db/schema.h"
#include "db/stagedfiles.h"
#include "refdata/envelopefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <charconv>

namespace corvane {

namespace {

const QString kTable = QStringLiteral("acdata");

// Comments are kept with CR LF line breaks, as a multi-line text box gives them.
QString storedComment(const QString& typed)
{
    QString text = typed;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString shownComment(const QString& stored)
{
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QLocale userNumberFormat()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// A stored number as the pilot typed it, in the user's number format, so that saving the window
// unchanged stores the same figure. A 32-bit column shows its float's shortest digits (2.05, not
// the 2.0499999523 its double carries).
QString numberText(const QVariant& value, bool singlePrecision)
{
    if (value.isNull()) {
        return {};
    }
    const QLocale locale = userNumberFormat();
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        return locale.toString(value.toLongLong());
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) {
        return value.toString();
    }
    if (!singlePrecision) {
        return locale.toString(d, 'f', QLocale::FloatingPointShortest);
    }
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<float>(d),
                                      std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return locale.toString(d, 'f', QLocale::FloatingPointShortest);
    }
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    const auto point = text.find('.');
    const int decimals = point == std::string_view::npos ? 0 : int(text.size() - point - 1);
    return locale.toString(d, 'f', decimals);
}

void reportSaveError(Prompter& prompter, const QString& description)
{
    prompter.message(QStringLiteral("Error message: ") + description, MessageIcon::Error,
                     MessageButtons::Ok, QStringLiteral("Error Entering Values"));
}

void copyDependentRows(NavDatabase& db, const QString& from, const QString& to)
{
    for (const Schema::AircraftTable& t : Schema::aircraftTables()) {
        QStringList names;
        QStringList selected;
        for (const Schema::Column& c : t.columns()) {
            names << NavDatabase::quoteIdentifier(c.name);
            selected << (c.name == QLatin1String("registration")
                             ? QStringLiteral("?")
                             : NavDatabase::quoteIdentifier(c.name));
        }
        db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE registration=?")
                       .arg(NavDatabase::quoteIdentifier(t.name), names.join(QLatin1Char(',')),
                            selected.join(QLatin1Char(','))),
                   {to, from});
    }
}

void deleteDependentRows(NavDatabase& db, const QString& registration)
{
    for (const Schema::AircraftTable& t : Schema::aircraftTables()) {
        db.execute(QStringLiteral("DELETE FROM %1 WHERE registration=?")
                       .arg(NavDatabase::quoteIdentifier(t.name)),
                   {registration});
    }
}

bool registrationExists(NavDatabase& db, const QString& registration)
{
    return !db.query(QStringLiteral("SELECT registration FROM acdata WHERE registration=?"),
                     {registration})
                .isEmpty();
}

// After the commit: puts the staged picture files in place. The rows are kept whatever happens
// here; a file that cannot be put in place yet stays staged for the next start, which the pilot
// is told.
void finishPictures(NavDatabase& db, Prompter& prompter, const QString& done)
{
    try {
        finishStagedFiles(db);
    } catch (const Error& e) {
        prompter.message(QStringLiteral("The aircraft is %1, but its envelope picture could not "
                                        "be %1 yet: %2. Corvane tries again at its next start.")
                             .arg(done, e.description()),
                         MessageIcon::Exclamation);
    }
}

} // namespace

const std::vector<AircraftColumn>& aircraftColumns()
{
    using F = AircraftFields;
    static const std::vector<AircraftColumn> columns{
        {"registration", &F::registration},
        {"Type", &F::type},
        {"equipment", &F::equipment},
        {"comment", &F::comment},
        {"ew", &F::ew},
        {"mtow", &F::mtow},
        {"mlw", &F::mlw},
        {"mzfw", &F::mzfw},
        {"unit_weights", &F::unitWeights},
        {"climb_rate", &F::climbRate},
        {"climb_tas", &F::climbTas},
        {"cruise_tas75", &F::cruiseTas75},
        {"cruise_tas65", &F::cruiseTas65},
        {"descent_tas", &F::descentTas},
        {"descent_rate", &F::descentRate},
        {"ff_taxi", &F::ffTaxi},
        {"ff_climb", &F::ffClimb},
        {"ff_75_cruise", &F::ff75Cruise},
        {"ff_65_cruise", &F::ff65Cruise},
        {"ff_descent", &F::ffDescent},
        {"fuel_type", &F::fuelType},
        {"fuel_capacity1", &F::fuelCapacity1},
        {"fuel_capacity2", &F::fuelCapacity2},
        {"fuel_capacity3", &F::fuelCapacity3},
        {"fuel_capacity4", &F::fuelCapacity4},
        {"total_unused", &F::totalUnused},
        {"unit_fuel", &F::unitFuel},
        {"base_moment", &F::baseMoment},
        {"seats_1", &F::seats1},
        {"seats_2", &F::seats2},
        {"seats_3", &F::seats3},
        {"seats_4", &F::seats4},
        {"seats_5", &F::seats5},
        {"baggage_1", &F::baggage1},
        {"baggage_2", &F::baggage2},
        {"baggage_3", &F::baggage3},
        {"baggage_4", &F::baggage4},
        {"fuel_moment_1", &F::fuelMoment1},
        {"fuel_moment_2", &F::fuelMoment2},
        {"fuel_moment_3", &F::fuelMoment3},
        {"fuel_moment_4", &F::fuelMoment4},
        {"unit_moments", &F::unitMoments},
        {"cg_Xorigo", &F::cgXorigo},
        {"cg_Yorigo", &F::cgYorigo},
        {"cg_Xaxis", &F::cgXaxis},
        {"cg_Yaxis", &F::cgYaxis},
    };
    return columns;
}

AircraftFields newAircraftFields()
{
    const QString zero = QStringLiteral("0");
    AircraftFields f;
    for (const AircraftColumn& c : aircraftColumns()) {
        f.*c.field = zero;
    }
    f.registration.clear();
    f.type.clear();
    f.equipment = QStringLiteral("SD/C");
    f.comment = QStringLiteral("No Comment");
    f.unitWeights = QStringLiteral("Kg");
    f.climbRate = QStringLiteral("500");
    f.descentRate = QStringLiteral("500");
    f.ffTaxi = QStringLiteral("5");
    f.fuelType = QStringLiteral("AVGAS");
    f.unitFuel = QStringLiteral("Ltrs");
    f.unitMoments = QStringLiteral("meters");
    return f;
}

AircraftFields readAircraft(NavDatabase& db, const QString& registration)
{
    const RowSet rows =
        db.query(QStringLiteral("SELECT * FROM acdata WHERE registration=?"), {registration});
    const Row& row = rows.first();
    AircraftFields f;
    for (const ColumnInfo& info : db.columns(kTable)) {
        const auto c = std::find_if(
            aircraftColumns().begin(), aircraftColumns().end(), [&](const AircraftColumn& a) {
                return info.name.compare(QLatin1String(a.column), Qt::CaseInsensitive) == 0;
            });
        if (c == aircraftColumns().end()) {
            continue;
        }
        const QString type = info.declaredType.toUpper();
        const QVariant value = row.value(info.name);
        f.*c->field = type.startsWith(QLatin1String("TEXT"))
                          ? value.toString()
                          : numberText(value, type == QLatin1String("FLOAT"));
    }
    f.comment = shownComment(f.comment);
    f.envelope = readEnvelope(db, registration);
    return f;
}

QStringList aircraftListLines(NavDatabase& db, bool sorted)
{
    const RowSet rows =
        db.query(sorted ? QStringLiteral("SELECT registration, Type FROM acdata ORDER BY "
                                         "registration")
                        : QStringLiteral("SELECT registration, Type FROM acdata"));
    QStringList lines;
    for (const Row& row : rows) {
        lines << row.text(QStringLiteral("registration")) + QLatin1Char(' ') +
                     row.text(QStringLiteral("Type"));
    }
    return lines;
}

QString registrationOfLine(const QString& line)
{
    return line.section(QLatin1Char(' '), 0, 0);
}

bool SaveAircraft(NavDatabase& db, Prompter& prompter, const QString& workDir,
                  AircraftSaveMode mode, const AircraftFields& fields,
                  const std::optional<QByteArray>& picture,
                  const std::optional<AircraftFlightPlan>& flightPlan)
{
    try {
        const bool exists = registrationExists(db, fields.registration);
        if (mode == AircraftSaveMode::Add && exists) {
            prompter.message(QStringLiteral("You tried to add an aircraft that allready exists in "
                                            "the database. Check the values and try again"),
                             MessageIcon::Exclamation);
            return false;
        }
        if (mode == AircraftSaveMode::Modify && !exists) {
            // Deleted since the window was filled: saying so beats a save that wrote nothing.
            throw Error(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
        }
        if (const QString problem = envelopeProblem(fields.envelope); !problem.isEmpty()) {
            prompter.message(problem, MessageIcon::Exclamation, MessageButtons::Ok,
                             QStringLiteral("Error Entering Values"));
            return false;
        }
        // Checked before anything is written: the registration becomes the picture's file name.
        const QString pictureFile =
            picture ? envelopeFileForWriting(workDir, fields.registration) : QString();

        Record record;
        for (const AircraftColumn& c : aircraftColumns()) {
            record.append({QString::fromLatin1(c.column), fields.*c.field});
        }
        record[3].second = storedComment(fields.comment);

        // Row and picture change together: see StagedFile.
        std::optional<StagedFile> staged;
        if (picture) {
            staged.emplace(db, pictureFile, *picture);
        }
        Transaction tx(db);
        if (mode == AircraftSaveMode::Add) {
            db.insert(kTable, record);
        } else {
            db.update(kTable, record, QStringLiteral("registration=?"), {fields.registration},
                      {QStringLiteral("registration")});
        }
        writeEnvelope(db, fields.registration, fields.envelope);
        if (flightPlan) {
            writeFlightPlanFields(db, fields.registration, *flightPlan);
        }
        if (staged) {
            staged->record();
        }
        tx.commit();
        if (staged) {
            staged->committed();
        }
        finishPictures(db, prompter, QStringLiteral("saved"));
        return true;
    } catch (const Error& e) {
        reportSaveError(prompter, e.description());
        return false;
    }
}

namespace {

// The source's picture, or the blank graph paper when it has none (or its registration cannot
// name a file), so the copy opens for editing like any other aircraft. Empty for neither.
QString copySource(const QString& workDir, const QString& selected)
{
    QString source =
        isPlainEnvelopeName(selected) ? existingEnvelopeFile(workDir, selected) : QString();
    if (source.isEmpty() && QFile::exists(blankEnvelopeFile(workDir))) {
        source = blankEnvelopeFile(workDir);
    }
    return source;
}

// The aircraft's row under the new registration, through the scratch table tmpac.
void copyAircraftRow(NavDatabase& db, const QString& selected, const QString& target)
{
    const QString scratch = QStringLiteral("tmpac");
    if (db.tableExists(scratch)) {
        db.execute(QStringLiteral("DROP TABLE tmpac"));
    }
    db.selectInto(scratch, kTable, QStringLiteral("registration=?"), {selected});
    if (db.update(scratch, {{QStringLiteral("registration"), target}}, QString()) != 1) {
        throw Error(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    }
    db.execute(QStringLiteral("INSERT INTO acdata SELECT * FROM tmpac"));
    db.execute(QStringLiteral("DROP TABLE tmpac"));
}

} // namespace

bool copyAircraft(NavDatabase& db, Prompter& prompter, const QString& workDir,
                  const QString& selected)
{
    if (selected.isEmpty()) {
        return false;
    }
    const std::optional<QString> answer =
        prompter.input(QStringLiteral("Give registration number of the new aircraft"),
                       QStringLiteral("Copy aircraft"), QString());
    if (!answer || answer->isEmpty()) {
        return false;
    }
    const QString target = answer->toUpper();
    if (target == selected.toUpper()) {
        prompter.message(QStringLiteral("Cannot copy aircraft to itself"),
                         MessageIcon::Exclamation);
        return false;
    }
    try {
        // Letter case aside too: on a file system that ignores it, the copy's picture would
        // replace the other aircraft's.
        if (!db.query(QStringLiteral("SELECT registration FROM acdata WHERE "
                                     "upper(registration)=upper(?)"),
                      {target})
                 .isEmpty()) {
            prompter.message(QStringLiteral("Cannot copy aircraft to %1: an aircraft with that "
                                            "registration is already in the database")
                                 .arg(target),
                             MessageIcon::Exclamation);
            return false;
        }
        const QString targetFile = envelopeFileForWriting(workDir, target);

        const QString source = copySource(workDir, selected);
        std::optional<StagedFile> staged;
        if (!source.isEmpty()) {
            staged.emplace(db, targetFile, readWholeFile(source));
        }

        // One transaction: a failure cannot leave tmpac behind to break the next copy.
        Transaction tx(db);
        copyAircraftRow(db, selected, target);
        copyDependentRows(db, selected, target);
        if (staged) {
            staged->record();
        }
        tx.commit();
        if (staged) {
            staged->committed();
        }
        finishPictures(db, prompter, QStringLiteral("copied"));
        return true;
    } catch (const Error& e) {
        prompter.message(QStringLiteral("Error message: ") + e.description(), MessageIcon::Error,
                         MessageButtons::Ok, QStringLiteral("Copy aircraft"));
        return false;
    }
}

bool deleteAircraft(NavDatabase& db, Prompter& prompter, const QString& workDir,
                    const QString& registration)
{
    if (prompter.message(QStringLiteral("Delete ") + registration +
                             QStringLiteral(", Are you sure ?"),
                         MessageIcon::Question, MessageButtons::OkCancel) != Answer::Ok) {
        return false;
    }
    const QString problem = envelopeNameProblem(registration);
    {
        Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM acdata WHERE registration=?"), {registration});
        deleteDependentRows(db, registration);
        // Both spellings of the extension: other writers use the lower-case one.
        for (const QString& extension : {QStringLiteral(".BMP"), QStringLiteral(".bmp")}) {
            const QString file = QDir(workDir).absoluteFilePath(registration + extension);
            if (problem.isEmpty() && QFileInfo::exists(file)) {
                stageRemoval(db, file);
            }
        }
        tx.commit();
    }
    if (!problem.isEmpty()) {
        prompter.message(QStringLiteral("The aircraft is deleted. No envelope picture file was "
                                        "touched: the registration '%1' cannot name a file (%2).")
                             .arg(registration, problem),
                         MessageIcon::Information);
        return true;
    }
    finishPictures(db, prompter, QStringLiteral("deleted"));
    return true;
}

} // namespace corvane
