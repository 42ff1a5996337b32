// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>

namespace corvane {

class Error;

// The earth's main magnetic field from a World Magnetic Model coefficient file: the Gauss
// coefficients to degree and order 12 at the model's epoch and their yearly change. The model
// holds for the five years from its epoch; a later date needs the next model's file, so dates
// outside are refused rather than extrapolated.
class MagneticModel {
public:
    static constexpr int maxDegree = 12;
    // One slot per degree and order, degree 0 included: index n (n + 1) / 2 + m.
    static constexpr int coefficientSlots = (maxDegree + 1) * (maxDegree + 2) / 2;
    static constexpr int coefficientRows = coefficientSlots - 1; // 90, degree 0 has none

    // The field in nanotesla along geodetic north, east and down.
    struct Field {
        double north = 0;
        double east = 0;
        double down = 0;
    };

    // The model shipped with the program (WMM2025), read and checked on first use. Throws
    // Error(FileError) should the shipped file not be what it must be.
    static const MagneticModel& shipped();

    // Reads a coefficient file: a first line with the epoch, the model's name and its release date,
    // then one row "n m g h g' h'" per coefficient in order of degree and order, then the file's
    // closing lines of nines. Throws Error(FileError) naming `source` and the fault.
    static MagneticModel fromText(const QByteArray& text, const QString& source);

    const QString& name() const { return m_name; }
    double epoch() const { return m_epoch; }
    // The first and last day the model holds for.
    QDate firstDate() const;
    QDate lastDate() const;

    // Throws Error(NoMagneticModelValue) for a date outside the model (and InvalidArgument for an
    // invalid one), with the message declination() gives.
    void checkDate(const QDate& date) const;

    // A calendar date as the model counts time: year + (day of year - 1) / days in the year.
    static double decimalYear(const QDate& date);

    // The field at a geodetic latitude and longitude (degrees, North and East positive), a height
    // above the WGS 84 ellipsoid in kilometres and a decimal year. Throws
    // Error(NoMagneticModelValue) for a year outside the model and at the geographic poles, where
    // north is no direction, and Error(InvalidArgument) for a latitude beyond 90 or a value that is
    // no number.
    Field field(double latitude, double longitude, double heightKm, double year) const;

    // Declination in degrees, East positive, in (-180, 180]: the angle from true north to the
    // horizontal field. Same refusals as field().
    double declination(double latitude, double longitude, double heightKm, double year) const;

    // Declination at sea level on a calendar date. Sea level is taken as the ellipsoid: the geoid
    // lies within about 100 m of it, which moves the declination by a few thousandths of a degree
    // (a few hundredths right by the magnetic poles, where no compass is to be trusted).
    double declination(double latitude, double longitude, const QDate& date) const;

private:
    MagneticModel() = default;
    void checkYear(double year) const;
    Error outsideModel(const QString& when, bool later) const;

    QString m_name;
    double m_epoch = 0;
    std::array<double, coefficientSlots> m_g{};
    std::array<double, coefficientSlots> m_h{};
    std::array<double, coefficientSlots> m_gDot{};
    std::array<double, coefficientSlots> m_hDot{};
};

} // namespace corvane
