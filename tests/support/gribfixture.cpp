// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/gribfixture.h"

#include <QFile>
#include <QTest>

#include <eccodes.h>

#include <memory>
#include <stdexcept>

namespace corvane::test {

namespace {

void check(int error, const char* what)
{
    if (error != 0) {
        throw std::runtime_error(std::string("ecCodes: ") + what + ": " +
                                 codes_get_error_message(error));
    }
}

struct HandleDeleter {
    void operator()(codes_handle* h) const { codes_handle_delete(h); }
};

// The field's values in the order the grid stores them: rows from the first latitude, each row
// from the first longitude.
std::vector<double> storedValues(const GribGrid& g, const GribField& f)
{
    std::vector<double> values;
    values.reserve(size_t(g.ni * g.nj));
    double span = g.lonLast - g.lonFirst;
    if (!g.iNegative && span < 0) {
        span += 360;
    }
    if (g.iNegative && span > 0) {
        span -= 360;
    }
    for (long j = 0; j < g.nj; ++j) {
        const double lat =
            g.nj > 1 ? g.latFirst + (g.latLast - g.latFirst) * double(j) / double(g.nj - 1)
                     : g.latFirst;
        for (long i = 0; i < g.ni; ++i) {
            const double lon =
                g.ni > 1 ? g.lonFirst + span * double(i) / double(g.ni - 1) : g.lonFirst;
            values.push_back(f.value(lat, lon));
        }
    }
    return values;
}

void setGeometry(codes_handle* h, const GribGrid& g)
{
    check(codes_set_long(h, "Ni", g.ni), "Ni");
    check(codes_set_long(h, "Nj", g.nj), "Nj");
    check(codes_set_long(h, "iScansNegatively", g.iNegative ? 1 : 0), "iScansNegatively");
    check(codes_set_long(h, "jScansPositively", g.latFirst < g.latLast ? 1 : 0),
          "jScansPositively");
    check(codes_set_double(h, "latitudeOfFirstGridPointInDegrees", g.latFirst), "lat1");
    check(codes_set_double(h, "longitudeOfFirstGridPointInDegrees", g.lonFirst), "lon1");
    check(codes_set_double(h, "latitudeOfLastGridPointInDegrees", g.latLast), "lat2");
    check(codes_set_double(h, "longitudeOfLastGridPointInDegrees", g.lonLast), "lon2");
    double dLon = g.ni > 1 ? std::abs(g.lonLast - g.lonFirst) / double(g.ni - 1) : 0;
    if (g.ni > 1 && (g.iNegative ? g.lonFirst < g.lonLast : g.lonLast < g.lonFirst)) {
        dLon = (360 - std::abs(g.lonLast - g.lonFirst)) / double(g.ni - 1);
    }
    check(codes_set_double(h, "iDirectionIncrementInDegrees", dLon), "di");
    check(codes_set_double(h, "jDirectionIncrementInDegrees",
                           g.nj > 1 ? std::abs(g.latLast - g.latFirst) / double(g.nj - 1) : 0),
          "dj");
}

} // namespace

std::function<double(double, double)> constant(double value)
{
    return [value](double, double) { return value; };
}

void writeGribFile(const QString& path, const GribGrid& grid, const std::vector<GribField>& fields,
                   const GribVariant& variant)
{
    QFile out(path);
    QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    for (const GribField& f : fields) {
        std::unique_ptr<codes_handle, HandleDeleter> h(
            codes_grib_handle_new_from_samples(nullptr, variant.sample.toLatin1().constData()));
        QVERIFY2(h, qPrintable(variant.sample));
        const bool regular = variant.sample.startsWith(u"regular_ll");
        if (regular) {
            setGeometry(h.get(), grid);
        }
        const long date =
            f.time.date().year() * 10000 + f.time.date().month() * 100 + f.time.date().day();
        check(codes_set_long(h.get(), "dataDate", date), "dataDate");
        check(codes_set_long(h.get(), "dataTime",
                             f.time.time().hour() * 100 + f.time.time().minute()),
              "dataTime");
        check(codes_set_long(h.get(), "step", 0), "step");
        check(codes_set_string(h.get(), "shortName", f.shortName.toLatin1().constData(), nullptr),
              "shortName");
        if (variant.typeOfLevel != u"isobaricInhPa") {
            size_t length = size_t(variant.typeOfLevel.size());
            check(codes_set_string(h.get(), "typeOfLevel",
                                   variant.typeOfLevel.toLatin1().constData(), &length),
                  "typeOfLevel");
        }
        check(codes_set_long(h.get(), "level", f.level), "level");
        if (variant.relativeToGrid) {
            check(codes_set_long(h.get(), "uvRelativeToGrid", 1), "uvRelativeToGrid");
        }
        check(codes_set_long(h.get(), "bitsPerValue", 24), "bitsPerValue");
        std::vector<double> values;
        if (regular) {
            values = storedValues(grid, f);
        } else {
            size_t n = 0;
            check(codes_get_size(h.get(), "values", &n), "size");
            values.assign(n, f.value(0, 0));
        }
        check(codes_set_double_array(h.get(), "values", values.data(), values.size()), "values");
        const void* message = nullptr;
        size_t length = 0;
        check(codes_get_message(h.get(), &message, &length), "message");
        QVERIFY(out.write(static_cast<const char*>(message), qint64(length)) == qint64(length));
    }
}

} // namespace corvane::test
