// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ourairports.h"

#include "base/error.h"
#include "base/progress.h"
#include "base/prompter.h"
#include "db/navdatabase.h"
#include "exchange/csvreader.h"
#include "exchange/exchangeformat.h"
#include "exchange/ourairportsfields.h"
#include "exchange/ourairportsfile.h"
#include "nav/magneticmodel.h"
#include "nav/navigation.h"
#include "nav/rounding.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace corvane {

using namespace ourairports;

namespace {

// One waypoint as it will be written.
struct Point {
    QString name;
    QString ident;
    QString type;
    float latitude = 0;
    float longitude = 0;
    QVariant elevation;
    qint16 variation = 0;
    QString navAidIdent = NotAvailable;
    QString freq = NotAvailable;
    double taxiOut = 0;
    bool shortened = false;
    enum class VariationFrom { File, Model, Pole } variationFrom = VariationFrom::File;
    bool controlsRemoved = false; // from the name
};

// What becomes of one row.
struct Outcome {
    enum Kind { Take, Skip, Elsewhere } kind = Take;
    QString reason;
};

class OurAirportsImporter {
public:
    OurAirportsImporter(NavDatabase& db, Prompter& prompter, ImportHooks& hooks,
                        const OurAirportsOptions& options)
        : m_db(db), m_prompter(prompter), m_hooks(hooks), m_options(options),
          m_columns(db.columns(QStringLiteral("wpdata"))),
          m_nameLength(textLength(m_columns, "wp_name")),
          m_identLength(textLength(m_columns, "icao_name")), m_country(options.country.toUtf8())
    {
    }

    std::optional<OurAirportsSummary> run(const QStringList& paths);

private:
    bool checkOptions();
    bool importFile(SourceFile& file);
    bool otherCountry(const SourceFile& file, const CsvRecord& row) const
    {
        return !m_options.country.isEmpty() &&
               !sameIgnoringCase(row.at(file.column(Country)), std::string_view(m_country));
    }
    Outcome airport(const SourceFile& file, const CsvRecord& row, Point& point);
    Outcome navaid(const SourceFile& file, const CsvRecord& row, Point& point);
    Outcome position(const SourceFile& file, const CsvRecord& row, Point& point);
    Outcome common(const SourceFile& file, const CsvRecord& row, Point& point);
    void write(const Point& point);
    static bool refusedValues(const Error& e);
    void noteAdded(qint64 rowId);
    bool addedHere(qint64 rowId) const;
    // A point written counts in the summary once its batch is committed.
    void counted(const Point& point, bool replaced);
    void takeModelVariation(Point& point);
    void skip(const QString& reason) { ++m_summary.skipped[reason]; }
    // The points of the open batch join the summary once it is committed.
    void committed();
    void progress(qint64 position);
    bool tick();

    NavDatabase& m_db;
    Prompter& m_prompter;
    ImportHooks& m_hooks;
    const OurAirportsOptions m_options;
    const QList<ColumnInfo> m_columns;
    const int m_nameLength;
    const int m_identLength;
    const QByteArray m_country; // as the file's bytes

    OurAirportsSummary m_summary; // the points written count once committed
    OurAirportsSummary m_pending; // the points written in the open batch
    const MagneticModel& m_model = MagneticModel::shipped();
    double m_modelYear = 0;
    // Whether a point's identifier was met before in this run. Most points are added by one
    // insert, which finds the stored key itself: those are known by the row ids they were given
    // (ranges, first to last, by first), every other identifier met by name.
    std::map<qint64, qint64> m_added;
    std::map<qint64, qint64>::iterator m_lastAdded = m_added.end();
    QSet<QString> m_met;
    int m_countryRows = 0;
    unsigned m_elsewhere = 0;
    ReplaceAnswers m_answers;
    qint64 m_totalBytes = 1;
    qint64 m_doneBytes = 0;
    std::unique_ptr<EventPacer> m_pacer;
    std::optional<TimedBatch> m_batch;
    std::optional<PreparedStatement> m_find;
    std::optional<PreparedStatement> m_insert;
    std::optional<PreparedStatement> m_insertNew; // leaves out a point whose key is stored
    std::optional<PreparedStatement> m_update;
};

bool OurAirportsImporter::checkOptions()
{
    const int firLength = textLength(m_columns, "wp_fir");
    QString problem;
    if (m_options.fir.trimmed().isEmpty()) {
        problem = QStringLiteral("Please give the FIR to store the points under.");
    } else if (firLength > 0 && m_options.fir.size() > firLength) {
        problem = QStringLiteral("The FIR %1 is longer than %2 characters.")
                      .arg(m_options.fir)
                      .arg(firLength);
    } else if (!m_options.aerodromes && !m_options.seaplaneBases && !m_options.heliports &&
               !m_options.navaids) {
        problem = QStringLiteral("Please choose at least one kind of point to import.");
    } else {
        // Every aerodrome takes the model's variation: without it nothing is imported.
        try {
            m_model.checkDate(m_summary.modelDate);
            m_modelYear = MagneticModel::decimalYear(m_summary.modelDate);
        } catch (const Error& e) {
            problem = e.description();
        }
    }
    if (problem.isEmpty()) {
        return true;
    }
    m_prompter.message(problem, MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
}

std::optional<OurAirportsSummary> OurAirportsImporter::run(const QStringList& paths)
{
    if (paths.isEmpty()) {
        m_prompter.message(QStringLiteral("Please choose the airports file, the navaids file or "
                                          "both."),
                           MessageIcon::Exclamation, MessageButtons::Ok);
        return std::nullopt;
    }
    m_summary.model = m_model.name();
    m_summary.transitionAltitude = m_options.transitionAltitude;
    m_summary.modelDate = m_options.date.isValid() ? m_options.date : QDate::currentDate();
    if (!checkOptions()) {
        return std::nullopt;
    }
    std::vector<std::unique_ptr<SourceFile>> files;
    try {
        files = openFiles(paths);
    } catch (const Error& e) {
        m_prompter.message(e.description(), MessageIcon::Exclamation, MessageButtons::Ok);
        return std::nullopt;
    }
    m_totalBytes = 0;
    for (const auto& f : files) {
        m_totalBytes += std::max<qint64>(f->size(), 1);
    }

    Progress& bar = m_hooks.progress;
    bar.open(QStringLiteral("Importing OurAirports files to Waypoint Database"));
    bar.setRange(1000);
    m_pacer = std::make_unique<EventPacer>(bar);
    m_find.emplace(m_db.prepare(
        QStringLiteral("SELECT rowid FROM wpdata WHERE wp_fir=? AND icao_name=? LIMIT 1")));
    m_insert.emplace(m_db.prepareInsert(QStringLiteral("wpdata")));
    m_insertNew.emplace(m_db.prepareInsertOrIgnore(QStringLiteral("wpdata")));
    m_update.emplace(m_db.prepareUpdate(QStringLiteral("wpdata"),
                                        {QStringLiteral("wp_fir"), QStringLiteral("icao_name")}));

    bool finished = true;
    try {
        m_batch.emplace(m_db, m_options.batchMs, [this] { committed(); });
        for (const auto& f : files) {
            if (!importFile(*f)) {
                finished = false;
                break;
            }
            m_doneBytes += std::max<qint64>(f->size(), 1);
        }
        m_batch->finish();
    } catch (const Error& e) {
        // Every statement writes one whole point, so what is done so far is kept where the
        // engine can keep it; the summary counts only that.
        const std::optional<Error> lost = m_batch ? m_batch->keep() : std::nullopt;
        bar.close();
        m_prompter.message(QStringLiteral("The import stopped: ") +
                               (lost ? lost->description() : e.description()) +
                               QStringLiteral("\n\nKept in the database before it stopped:\n") +
                               ourAirportsSummaryText(m_summary),
                           MessageIcon::Exclamation, MessageButtons::Ok);
        return std::nullopt;
    }
    bar.close();
    if (!finished) {
        return std::nullopt;
    }
    if (!m_options.country.isEmpty() && m_countryRows == 0) {
        m_prompter.message(
            QStringLiteral("The files hold no point of the country %1.").arg(m_options.country),
            MessageIcon::Exclamation, MessageButtons::Ok);
        return std::nullopt;
    }
    return m_summary;
}

void OurAirportsImporter::progress(qint64 position)
{
    const qint64 permille = (m_doneBytes + position) * 1000 / std::max<qint64>(m_totalBytes, 1);
    m_hooks.progress.setValue(static_cast<int>(std::min<qint64>(permille, 1000)));
}

void OurAirportsImporter::committed()
{
    m_summary.added += std::exchange(m_pending.added, 0);
    m_summary.replaced += std::exchange(m_pending.replaced, 0);
    m_summary.namesShortened += std::exchange(m_pending.namesShortened, 0);
    m_summary.withoutElevation += std::exchange(m_pending.withoutElevation, 0);
    m_summary.variationFromFile += std::exchange(m_pending.variationFromFile, 0);
    m_summary.modelAerodromes += std::exchange(m_pending.modelAerodromes, 0);
    m_summary.modelNavaids += std::exchange(m_pending.modelNavaids, 0);
    m_summary.variationAtPole += std::exchange(m_pending.variationAtPole, 0);
    m_summary.controlsRemoved += std::exchange(m_pending.controlsRemoved, 0);
    m_summary.transitionAltitudes += std::exchange(m_pending.transitionAltitudes, 0);
}

// Commits the batch when it is old enough and lets the windows repaint; true when the program is
// ending.
bool OurAirportsImporter::tick()
{
    m_batch->tick();
    return m_pacer->tick();
}

bool OurAirportsImporter::importFile(SourceFile& file)
{
    m_hooks.progress.setText(QStringLiteral("Reading ") + file.fileName());
    const bool navaids = file.kind() == OurAirportsKind::Navaids;
    CsvRecord row;
    Point point;
    while (file.next(row)) {
        progress(file.position());
        Outcome o;
        if (row.size() != file.width()) {
            o = {Outcome::Skip, QStringLiteral("lines with a wrong number of fields")};
        } else if (otherCountry(file, row)) {
            // Most rows of a one-country run: passed over before anything is made of them.
            o.kind = Outcome::Elsewhere;
        } else {
            point = Point();
            o = navaids ? navaid(file, row, point) : airport(file, row, point);
        }
        if (o.kind == Outcome::Skip) {
            skip(o.reason);
        } else if (o.kind == Outcome::Take) {
            write(point);
        }
        // A row of another country writes nothing: for those the clocks are read only now and
        // then, which on a one-country run is most of the time spent besides reading.
        if (o.kind == Outcome::Elsewhere && (++m_elsewhere % 64) != 0) {
            continue;
        }
        if (tick()) {
            return false;
        }
    }
    return true;
}

Outcome OurAirportsImporter::position(const SourceFile& file, const CsvRecord& row, Point& point)
{
    const std::optional<double> lat = number(row.at(file.column(Latitude)));
    const std::optional<double> lon = number(row.at(file.column(Longitude)));
    if (!lat || !lon || std::abs(*lat) > 90.0 || std::abs(*lon) > 180.0) {
        return {Outcome::Skip, QStringLiteral("no valid position")};
    }
    point.latitude = degreesToDegMin(*lat);
    point.longitude = degreesToDegMin(*lon);
    return {};
}

// Name, elevation and the identifier's length, the same for both files.
Outcome OurAirportsImporter::common(const SourceFile& file, const CsvRecord& row, Point& point)
{
    if (point.ident.isEmpty()) {
        return {Outcome::Skip, QStringLiteral("no identifier")};
    }
    // An identifier is a key: one made another by dropping characters could replace a point.
    if (std::any_of(point.ident.begin(), point.ident.end(), isControl)) {
        return {Outcome::Skip, QStringLiteral("control characters in the identifier")};
    }
    if (m_identLength > 0 && point.ident.size() > m_identLength) {
        return {Outcome::Skip,
                QStringLiteral("identifier longer than %1 characters").arg(m_identLength)};
    }
    Outcome where = position(file, row, point);
    if (where.kind != Outcome::Take) {
        return where;
    }
    // A name only describes the point: what it holds beyond control characters is kept.
    QString name = row.text(file.column(Name));
    const qsizetype given = name.size();
    name.removeIf(isControl);
    point.controlsRemoved = name.size() != given;
    point.name = name.simplified();
    if (point.name.isEmpty()) {
        point.name = NotAvailable;
    }
    if (m_nameLength > 0 && point.name.size() > m_nameLength) {
        point.name = point.name.left(m_nameLength).trimmed();
        point.shortened = true;
    }
    if (const std::optional<double> feet = number(row.at(file.column(Elevation)))) {
        point.elevation = *feet;
    }
    return {};
}

// A row of the chosen country (the caller passes over the others).
Outcome OurAirportsImporter::airport(const SourceFile& file, const CsvRecord& row, Point& point)
{
    ++m_countryRows;
    std::string spareType;
    const std::string_view type = trimmedField(row.at(file.column(Type)), spareType);
    if (type == "small_airport" || type == "medium_airport" || type == "large_airport") {
        if (!m_options.aerodromes) {
            return {Outcome::Skip, QStringLiteral("aerodromes (not chosen)")};
        }
    } else if (type == "seaplane_base") {
        if (!m_options.seaplaneBases) {
            return {Outcome::Skip, QStringLiteral("seaplane bases (not chosen)")};
        }
    } else if (type == "heliport") {
        if (!m_options.heliports) {
            return {Outcome::Skip, QStringLiteral("heliports (not chosen)")};
        }
    } else if (type == "closed") {
        return {Outcome::Skip, QStringLiteral("closed aerodromes")};
    } else {
        return {Outcome::Skip,
                QStringLiteral("aerodromes of type %1").arg(row.text(file.column(Type)).trimmed())};
    }

    std::string spareGps;
    const std::string_view gps = trimmedField(row.at(file.column(GpsCode)), spareGps);
    point.ident =
        icaoLike(gps) ? QString::fromLatin1(gps.data(), 4) : row.text(file.column(Ident)).trimmed();
    point.type = QStringLiteral("AD");
    point.taxiOut = m_options.taxiOut;
    Outcome o = common(file, row, point);
    if (o.kind != Outcome::Take) {
        return o;
    }
    takeModelVariation(point);
    return {};
}

Outcome OurAirportsImporter::navaid(const SourceFile& file, const CsvRecord& row, Point& point)
{
    ++m_countryRows;
    const QString type = row.text(file.column(Type)).trimmed().toUpper();
    static const QStringList kinds{QStringLiteral("VOR"),     QStringLiteral("VOR-DME"),
                                   QStringLiteral("VORTAC"),  QStringLiteral("NDB"),
                                   QStringLiteral("NDB-DME"), QStringLiteral("TACAN"),
                                   QStringLiteral("DME")};
    if (!kinds.contains(type)) {
        return {Outcome::Skip, QStringLiteral("navaids of type %1").arg(type)};
    }
    if (!m_options.navaids) {
        return {Outcome::Skip, QStringLiteral("navaids (not chosen)")};
    }
    point.ident = row.text(file.column(Ident)).trimmed();
    point.type = QStringLiteral("Nav");
    point.navAidIdent = point.ident;
    point.freq = frequencyText(type, row.text(file.column(Frequency)));
    Outcome o = common(file, row, point);
    if (o.kind != Outcome::Take) {
        return o;
    }
    // A navaid's radials are aligned to the variation its file gives: that one is kept.
    if (const std::optional<double> own = number(row.at(file.column(Variation)))) {
        point.variation = toInt16(*own);
        point.variationFrom = Point::VariationFrom::File;
    } else {
        takeModelVariation(point);
    }
    return {};
}

// The model's variation at the stored position on the import's day, whole degrees with halves to
// even; none at a geographic pole, where the point gets 0 and the summary says so.
void OurAirportsImporter::takeModelVariation(Point& point)
{
    // Evaluated for each point: points rarely share a position, and remembering every position
    // cost more than the few evaluations it saved.
    try {
        point.variation = toInt16(m_model.declination(
            DegMinToDegrees(point.latitude), DegMinToDegrees(point.longitude), 0.0, m_modelYear));
        point.variationFrom = Point::VariationFrom::Model;
    } catch (const Error& e) {
        if (e.number() != ErrorNumber::NoMagneticModelValue) {
            throw;
        }
        point.variation = 0;
        point.variationFrom = Point::VariationFrom::Pole;
    }
}

void OurAirportsImporter::write(const Point& point)
{
    const auto metTwice = [this] {
        skip(QStringLiteral("identifier met twice in the files (the first one is taken)"));
    };
    if (m_met.contains(point.ident)) {
        metTwice();
        return;
    }

    const QString& fir = m_options.fir;
    const QVariant noValue;
    QVariantList values{point.name,
                        fir,
                        point.ident,
                        point.type,
                        point.latitude,
                        point.longitude,
                        point.elevation,
                        int(point.variation),
                        point.navAidIdent,
                        point.freq,
                        point.type == u"AD" ? QVariant(m_options.transitionAltitude) : noValue,
                        NotAvailable,
                        point.type == u"AD" ? point.taxiOut : 0.0,
                        NotAvailable};

    // Most points are new: an insert that leaves out a stored key finds that in the same step
    // as it writes. A point it leaves out, or whose values the table refuses, goes the whole way
    // below, which finds the same as it would have on its own.
    try {
        if (m_insertNew->execute(values) == 1) {
            noteAdded(m_insertNew->lastInsertRowId());
            counted(point, false);
            return;
        }
    } catch (const Error& e) {
        if (!refusedValues(e)) {
            throw;
        }
    }

    // The key matches byte for byte: a stored row that this run added has this identifier.
    const std::optional<qint64> stored = m_find->integer({fir, point.ident});
    if (stored && addedHere(*stored)) {
        metTwice();
        return;
    }
    m_met.insert(point.ident);
    bool replace = false;
    if (stored) {
        replace = m_answers.replaces([&] {
            // Nothing waits uncommitted while the pilot thinks.
            m_batch->commit();
            return m_hooks.askReplace(fir, point.ident, m_summary.added + m_summary.replaced + 1);
        });
        if (!replace) {
            ++m_summary.kept;
            return;
        }
    }
    try {
        // One statement per point: it is written whole or not at all.
        if (replace) {
            values << fir << point.ident;
            m_update->execute(values);
        } else {
            m_insert->execute(values);
        }
    } catch (const Error& e) {
        if (refusedValues(e)) {
            skip(QStringLiteral("values the database refused (") + e.description() +
                 QLatin1Char(')'));
            return;
        }
        throw;
    }
    counted(point, replace);
}

void OurAirportsImporter::noteAdded(qint64 rowId)
{
    // The engine gives each new row the next id, so the ranges are usually one.
    if (m_lastAdded != m_added.end() && rowId == m_lastAdded->second + 1) {
        m_lastAdded->second = rowId;
    } else {
        m_lastAdded = m_added.insert_or_assign(rowId, rowId).first;
    }
}

bool OurAirportsImporter::addedHere(qint64 rowId) const
{
    auto after = m_added.upper_bound(rowId);
    if (after == m_added.begin()) {
        return false;
    }
    --after;
    return rowId <= after->second;
}

bool OurAirportsImporter::refusedValues(const Error& e)
{
    return e.number() == ErrorNumber::TypeConversion || e.number() == ErrorNumber::FieldTooSmall ||
           e.number() == ErrorNumber::NumericOverflow;
}

void OurAirportsImporter::counted(const Point& point, bool replaced)
{
    ++(replaced ? m_pending.replaced : m_pending.added);
    m_pending.namesShortened += point.shortened ? 1 : 0;
    m_pending.withoutElevation += point.elevation.isNull() && point.type == u"AD" ? 1 : 0;
    m_pending.transitionAltitudes += point.type == u"AD" ? 1 : 0;
    switch (point.variationFrom) {
    case Point::VariationFrom::File:
        ++m_pending.variationFromFile;
        break;
    case Point::VariationFrom::Model:
        ++(point.type == u"Nav" ? m_pending.modelNavaids : m_pending.modelAerodromes);
        break;
    case Point::VariationFrom::Pole:
        ++m_pending.variationAtPole;
        break;
    }
    m_pending.controlsRemoved += point.controlsRemoved ? 1 : 0;
}

} // namespace

int OurAirportsSummary::skippedTotal() const
{
    int n = 0;
    for (const auto& [reason, count] : skipped) {
        n += count;
    }
    return n;
}

QString ourAirportsSummaryText(const OurAirportsSummary& s)
{
    QString text = QStringLiteral("Added: %1\nReplaced: %2\nKept: %3\nSkipped: %4")
                       .arg(s.added)
                       .arg(s.replaced)
                       .arg(s.kept)
                       .arg(s.skippedTotal());
    for (const auto& [reason, count] : s.skipped) {
        text += QStringLiteral("\n    %1: %2").arg(reason).arg(count);
    }
    if (s.namesShortened > 0) {
        text += QStringLiteral("\nNames shortened to fit: %1").arg(s.namesShortened);
    }
    if (s.controlsRemoved > 0) {
        text +=
            QStringLiteral("\nNames with control characters (removed): %1").arg(s.controlsRemoved);
    }
    if (s.withoutElevation > 0) {
        text += QStringLiteral("\nAerodromes without an elevation in the file (left empty): %1")
                    .arg(s.withoutElevation);
    }
    if (s.variationFromFile > 0) {
        text += QStringLiteral("\nVariation from the navaids file: %1 navaids")
                    .arg(s.variationFromFile);
    }
    QStringList fromModel;
    if (s.modelAerodromes > 0) {
        fromModel << QStringLiteral("%1 aerodromes").arg(s.modelAerodromes);
    }
    if (s.modelNavaids > 0) {
        fromModel << QStringLiteral("%1 navaids whose file gives none").arg(s.modelNavaids);
    }
    if (!fromModel.isEmpty()) {
        text += QStringLiteral("\nVariation from the magnetic model %1 on %2: %3")
                    .arg(s.model, s.modelDate.toString(Qt::ISODate),
                         fromModel.join(QStringLiteral(", ")));
    }
    if (s.variationAtPole > 0) {
        text += QStringLiteral("\nPoints at a geographic pole, where no variation holds (set to "
                               "0): %1")
                    .arg(s.variationAtPole);
    }
    if (s.transitionAltitudes > 0) {
        text += QStringLiteral("\nTransition altitude %1 ft given to %2 aerodromes (the files "
                               "hold none): check it for the aerodromes you fly from and to.")
                    .arg(s.transitionAltitude)
                    .arg(s.transitionAltitudes);
    }
    return text;
}

namespace {
constexpr int kLowestTransitionAltitude = 1000;
constexpr int kHighestTransitionAltitude = 18000;
} // namespace

std::optional<int> transitionAltitudeFeet(const QString& typed)
{
    bool ok = false;
    const int feet = typed.trimmed().toInt(&ok);
    if (!ok || feet < kLowestTransitionAltitude || feet > kHighestTransitionAltitude) {
        return std::nullopt;
    }
    return feet;
}

QString transitionAltitudeRange()
{
    return QStringLiteral("a whole number of feet from %1 to %2")
        .arg(kLowestTransitionAltitude)
        .arg(kHighestTransitionAltitude);
}

std::optional<OurAirportsSummary> importOurAirports(NavDatabase& db, Prompter& prompter,
                                                    ImportHooks& hooks, const QStringList& paths,
                                                    const OurAirportsOptions& options)
{
    OurAirportsImporter importer(db, prompter, hooks, options);
    return importer.run(paths);
}

} // namespace corvane
