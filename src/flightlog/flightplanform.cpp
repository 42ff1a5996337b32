// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/flightplanform.h"

#include "base/error.h"
#include "flightlog/sheetprinter.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>

namespace corvane {

namespace {

// Paints a flight plan form from ready-made texts and writes it to an A4 PDF. The layout is in
// tenths of a millimetre and runs down the page: the title comes first, then each row of boxes
// moves a shared vertical position on by its height and a gap, so the order of the calls is the
// order on paper. The painting code does not look at the device's resolution; the caller has to
// scale the painter beforehand, as the PDF writer does.
constexpr int kLabelSize = 22; // tenths of a millimetre
constexpr int kValueSize = 40;
constexpr int kRow = 130;
constexpr int kGap = 25;

QFont labelFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    // The hint guides Qt's choice of a substitute when the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    // The size is in pixels so that it follows the painter's scale like the boxes do. A size in
    // points would depend on the device's resolution as well and no longer fit the layout.
    font.setPixelSize(kLabelSize);
    return font;
}

QFont valueFont()
{
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(kValueSize);
    font.setBold(true);
    return font;
}

// One labelled box: the item's caption at its top, the value below it, wrapped when long.
void box(QPainter& p, const QRect& r, const QString& label, const QString& value)
{
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(r);
    p.setFont(labelFont());
    p.drawText(r.adjusted(10, 4, -10, 0), Qt::AlignLeft | Qt::AlignTop, label);
    p.setFont(valueFont());
    // The value starts 36 units below the top, clear of the caption. In a row of 130 that leaves
    // 130 - 36 - 8 = 86 units for the text.
    p.drawText(r.adjusted(14, kLabelSize + 14, -14, -8),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, value);
}

// A caption standing before a row of boxes: the item number.
void itemNumber(QPainter& p, int y, int height, const QString& number)
{
    QFont font = labelFont();
    font.setBold(true);
    font.setPixelSize(36);
    p.setFont(font);
    // The number is centred in a strip 70 wide, which stays clear of the boxes starting at 80.
    p.drawText(QRect(0, y, 70, height), Qt::AlignCenter, number);
}

// The form's title and the note under it; where the items start.
int paintTitle(QPainter& p)
{
    int y = 0;
    QFont title = labelFont();
    title.setBold(true);
    title.setPixelSize(70);
    p.setFont(title);
    p.drawText(QRect(0, y, FlightPlanFormWidth, 100), Qt::AlignCenter,
               QStringLiteral("FLIGHT PLAN"));
    y += 110;
    p.setFont(labelFont());
    p.drawText(QRect(0, y, FlightPlanFormWidth, 40), Qt::AlignCenter,
               QStringLiteral("Filled by Corvane from the planned route. Check every item "
                              "before filing."));
    y += 60;
    // The items start at 110 + 60 = 170.
    return y;
}

// The heading of the items that are not sent; where they start.
int paintSupplementaryHeading(QPainter& p, int y)
{
    p.setFont(labelFont());
    p.drawText(QRect(0, y, FlightPlanFormWidth, 50), Qt::AlignCenter,
               QStringLiteral("SUPPLEMENTARY INFORMATION (NOT TO BE TRANSMITTED IN FPL "
                              "MESSAGES)"));
    return y + 60;
}

} // namespace

void paintFlightPlanForm(QPainter& p, const FlightPlanItems& it)
{
    const int left = 80;
    const int width = FlightPlanFormWidth - left;
    int y = paintTitle(p);

    // `widths` are percentages of the space right of the item numbers and are matched to `boxes`
    // by position. Both lists must have the same length, because the box iterator moves on without
    // a check for its end.
    auto row = [&](const QString& number, std::initializer_list<int> widths,
                   std::initializer_list<std::pair<QString, QString>> boxes, int height = kRow) {
        itemNumber(p, y, height, number);
        int x = left;
        auto b = boxes.begin();
        for (const int share : widths) {
            // Whole-number division rounds down: 15 percent of 1810 is 271, and the box drawn is
            // 261 wide, leaving a gap of 10 before the next.
            const int w = width * share / 100;
            box(p, QRect(x, y, w - 10, height), b->first, b->second);
            x += w;
            ++b;
        }
        y += height + kGap;
    };

    row(QStringLiteral("7"), {20, 40, 20, 20},
        {{QStringLiteral("MESSAGE TYPE"), QStringLiteral("FPL")},
         {QStringLiteral("AIRCRAFT IDENTIFICATION"), it.identification},
         {QStringLiteral("8 FLIGHT RULES"), it.rules},
         {QStringLiteral("TYPE OF FLIGHT"), it.type}});
    row(QStringLiteral("9"), {15, 25, 20, 40},
        {{QStringLiteral("NUMBER"), QString()},
         {QStringLiteral("TYPE OF AIRCRAFT"), it.aircraftType},
         {QStringLiteral("WAKE TURBULENCE CAT."), it.wake},
         {QStringLiteral("10 EQUIPMENT"), it.equipment}});
    row(QStringLiteral("13"), {40, 25, 35},
        {{QStringLiteral("DEPARTURE AERODROME"), it.departure},
         {QStringLiteral("TIME (EOBT, UTC)"), it.eobt},
         {QString(), QString()}});
    row(QStringLiteral("15"), {25, 25, 50},
        {{QStringLiteral("CRUISING SPEED"), it.speed},
         {QStringLiteral("LEVEL"), it.level},
         {QString(), QString()}});
    // No item number is given because the route continues item 15. The row is 420 high, so a long
    // route has room to wrap.
    row(QString(), {100}, {{QStringLiteral("ROUTE"), it.route}}, 420);
    row(QStringLiteral("16"), {25, 25, 25, 25},
        {{QStringLiteral("DESTINATION AERODROME"), it.destination},
         {QStringLiteral("TOTAL EET (HR MIN)"), it.eet},
         {QStringLiteral("ALTN AERODROME"), it.alternate},
         {QStringLiteral("2ND ALTN AERODROME"), it.secondAlternate}});
    row(QStringLiteral("18"), {100}, {{QStringLiteral("OTHER INFORMATION"), it.otherInformation}},
        330);

    // The heading returns the new position instead of advancing it, so the result must be assigned
    // or the next row would be painted over it.
    y = paintSupplementaryHeading(p, y);
    row(QStringLiteral("19"), {25, 25, 50},
        {{QStringLiteral("ENDURANCE (E/ HR MIN)"), it.endurance},
         {QStringLiteral("PERSONS ON BOARD (P/)"), it.persons},
         {QStringLiteral("EMERGENCY RADIO, SURVIVAL EQUIPMENT, JACKETS, DINGHIES"), it.survival}});
    row(QString(), {100}, {{QStringLiteral("AIRCRAFT COLOUR AND MARKINGS (A/)"), it.colour}});
    row(QString(), {100}, {{QStringLiteral("REMARKS (N/)"), QString()}});
    row(QString(), {100}, {{QStringLiteral("PILOT-IN-COMMAND (C/)"), QString()}});
    // This last row ends 2555 units down, or 255.5 mm. A4 is 297 mm high including its margins, so
    // little room is left for taller or additional rows.
    row(QString(), {50, 50},
        {{QStringLiteral("FILED BY"), QString()},
         {QStringLiteral("SPACE RESERVED FOR ADDITIONAL REQUIREMENTS"), QString()}});
}

void writeFlightPlanPdf(const QString& path, const FlightPlanItems& items)
{
    writeA4Pdf(path, [&](QPdfWriter& writer) {
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw Error(ErrorNumber::FileError,
                        QStringLiteral("The flight plan form could not be drawn"));
        }
        // The resolution is in dots per inch and an inch is 254 tenths of a millimetre: at 300
        // dots one layout unit becomes about 1.18 device units.
        const double scale = writer.resolution() / 254.0;
        painter.scale(scale, scale);
        paintFlightPlanForm(painter, items);
        // Ending the painter explicitly lets a failure be reported; its destructor would end it
        // without a result.
        if (!painter.end()) {
            throw Error(ErrorNumber::FileError,
                        QStringLiteral("The flight plan form could not be finished"));
        }
    });
}

} // namespace corvane
