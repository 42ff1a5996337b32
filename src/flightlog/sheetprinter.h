// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class QPdfWriter;

namespace corvane {

// One printed sheet: its text (CR LF line ends) and, for the weight and balance sheet, the CG
// plot drawn on its first page.
struct PrintedSheet {
    QString text;
    QImage plot;
    double plotTwipsPerPixel = 15; // the printed size of a plot pixel
    // The page furniture of a sheet longer than one page: the foot of each of its pages names
    // the route and says "page n of m", and each continuation page starts with these lines.
    QString routeName{};
    QStringList continuationHeader{};
    // A page that is drawn rather than typed (the route map): when given, the sheet is this one
    // page, painted into the printable area, and the fields above are not used.
    std::function<void(QPainter&, const QRectF&)> drawPage{};
};

// Where the plot stands on the page, from the top left of the printable area, and its size.
constexpr int PlotLeftTwips = 500;
constexpr int PlotTopTwips = 8000;

// The characters of the longest log line, which must fit the printable width.
constexpr int LongestLine = 77;

// Prints the sheets one after the other, each from a new page, in bold 12-point fixed-pitch type
// (smaller when 77 characters would not fit across the paper), line by line, never wrapped,
// continuing on new pages as the text needs. A sheet whose text fits on one page is printed as
// it stands; a longer one gets its page furniture, its pages numbered on their own. Throws Error
// when the device cannot be painted on.
void printSheets(QPagedPaintDevice& device, const QList<PrintedSheet>& sheets);

// Writes an A4 PDF file (1200 dpi, 12.7 mm margins) that `draw` paints, through SafeFile: the
// target is checked before anything is drawn and only touched once the whole document is made.
void writeA4Pdf(const QString& path, const std::function<void(QPdfWriter&)>& draw);

// Writes the sheets to a PDF file (A4) through SafeFile, so a failure leaves an earlier file
// whole and the database is never written over. Throws Error(FileError) naming what failed.
void writeSheetsPdf(const QString& path, const QList<PrintedSheet>& sheets);

} // namespace corvane
