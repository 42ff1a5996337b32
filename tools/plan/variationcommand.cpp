// SPDX-License-Identifier: GPL-3.0-or-later
#include "variationcommand.h"

#include "base/error.h"
#include "nav/magneticmodel.h"
#include "refdata/variationcheck.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace corvane {

namespace {

const char* const Name = "corvane-plan variation: ";

// What parse() accepted: fir is non-empty only together with check, the position is filled in only
// without it, and date is valid in both cases.
struct Arguments {
    bool check = false;
    QString fir;
    QDate date;
    double latitude = 0;
    double longitude = 0;
};

// A coordinate in decimal degrees within +-limit; nothing for anything else.
std::optional<double> coordinate(const QString& text, double limit)
{
    // The C locale reads a point as the decimal separator whatever the system is set to. The
    // finiteness test is needed because "nan" converts without error and a NaN compares false with
    // any limit, so the range test alone would let it through.
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > limit) {
        return std::nullopt;
    }
    return value;
}

std::optional<Arguments> parse(PlanContext& context, QStringList arguments)
{
    // Reports the text and yields an empty optional, so that each refusal below is a single return
    // statement.
    const auto usage = [&context](const QString& text) {
        context.err << Name << text << '\n';
        return std::nullopt;
    };
    Arguments a;
    QStringList positional;
    bool optionsEnded = false;
    bool dateGiven = false;
    while (!arguments.isEmpty()) {
        const QString arg = arguments.takeFirst();
        if (optionsEnded) {
            positional << arg;
            continue;
        }
        // The first "--" is dropped and turns the words after it into positions, even one spelled
        // like an option.
        if (arg == u"--") {
            optionsEnded = true;
        } else if (arg == u"--check") {
            a.check = true;
        } else if (arg == u"--fir" || arg == u"--date") {
            if (arguments.isEmpty()) {
                return usage(QStringLiteral("%1 needs a value").arg(arg));
            }
            // The next word is the value whatever it looks like; one that is blank after trimming
            // counts as missing.
            const QString value = arguments.takeFirst().trimmed();
            if (value.isEmpty()) {
                return usage(QStringLiteral("%1 needs a value").arg(arg));
            }
            if (arg == u"--fir") {
                // Typed FIRs become upper case, as the window's field makes them.
                a.fir = value.toUpper();
            } else {
                // The pattern fixes the written form and isValid() the calendar: 2025-2-3 fails
                // the first, 2025-02-30 the second.
                static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
                a.date = QDate::fromString(value, Qt::ISODate);
                if (!form.match(value).hasMatch() || !a.date.isValid()) {
                    return usage(
                        QStringLiteral("--date needs a date as YYYY-MM-DD, not '%1'").arg(value));
                }
                dateGiven = true;
            }
        } else if (arg.startsWith(u'-') && !coordinate(arg, std::numeric_limits<double>::max())) {
            // Reached only when the word is no finite number. -33.9 goes on as a position, and so
            // does -200: the limit in the test is the largest double, so that a number out of
            // range gets the latitude or longitude message below instead of this one.
            return usage(QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            positional << arg; // a negative number needs no "--" before it, though it may have one
        }
    }
    if (!dateGiven) {
        // Today by the machine's local time, not by UTC.
        a.date = QDate::currentDate();
    }
    if (a.check) {
        if (!positional.isEmpty()) {
            return usage(QStringLiteral("--check takes no position"));
        }
        return a;
    }
    if (!a.fir.isEmpty()) {
        return usage(QStringLiteral("--fir goes with --check"));
    }
    if (positional.size() != 2) {
        return usage(QStringLiteral("give the latitude and longitude in decimal degrees, negative "
                                    "for South and West (-- before a negative one)"));
    }
    const std::optional<double> latitude = coordinate(positional.at(0), 90.0);
    if (!latitude) {
        return usage(QStringLiteral("the latitude must be decimal degrees from -90 to 90, not '%1'")
                         .arg(positional.at(0)));
    }
    const std::optional<double> longitude = coordinate(positional.at(1), 180.0);
    if (!longitude) {
        return usage(
            QStringLiteral("the longitude must be decimal degrees from -180 to 180, not '%1'")
                .arg(positional.at(1)));
    }
    a.latitude = *latitude;
    a.longitude = *longitude;
    return a;
}

// The header appears only above at least one mismatch, while the summary lines are printed in
// either case.
void printCheck(PlanContext& context, const VariationCheck& check, const QDate& date)
{
    if (!check.mismatches.empty()) {
        context.out << variationCheckHeader() << '\n';
        for (const VariationMismatch& m : check.mismatches) {
            context.out << variationCheckLine(m) << '\n';
        }
    }
    for (const QString& line : variationCheckSummary(check, date)) {
        context.out << line << '\n';
    }
}

} // namespace

int runVariationCommand(PlanContext& context, const QStringList& arguments)
{
    const std::optional<Arguments> a = parse(context, arguments);
    if (!a) {
        return PlanExit::Usage;
    }
    // An Error thrown by the date check, the opening of the database or the calculation ends in
    // the one message below and the Failed status.
    try {
        // A date the model refuses is told before the database is opened for nothing.
        MagneticModel::shipped().checkDate(a->date);
        if (a->check) {
            // The check has finished before printCheck() starts, so one that throws leaves no
            // partial table on the output. The other branch never calls context.db(), which lets a
            // single position be answered without a database.
            printCheck(context, checkWaypointVariations(context.db(), a->date, a->fir), a->date);
        } else {
            context.out << variationDegreesText(MagneticModel::shipped().declination(
                               a->latitude, a->longitude, a->date))
                        << '\n';
        }
    } catch (const Error& e) {
        context.err << Name << e.description() << '\n';
        return PlanExit::Failed;
    }
    return PlanExit::Ok;
}

} // namespace corvane
