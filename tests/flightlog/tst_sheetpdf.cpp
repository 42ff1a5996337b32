// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/cgplot.h"
#include "flightlog/navlog.h"
#include "flightlog/printcommand.h"
#include "flightlog/sheetprinter.h"

#include "flightlogfixture.h"
#include "support/thrown.h"
#include "support/writetargets.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

using namespace corvane;
using namespace corvane::test;

// Printing without a printer: the PDF is read back word by word with the words' positions, so
// a shifted column or a cut line shows, and rendered to check where the plot stands.
class TestSheetPdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sheetsReadBack();
    void longLogContinuesOnNewPages();
    void plotOnlyOnWeightBalancePage();
    void loadingChartReadsAtArmsLength();
    void unwritableFile();
    void databaseIsNeverTheTarget_data() { databaseTargetRows(QStringLiteral("x.pdf")); }
    void databaseIsNeverTheTarget();
    void fullDiskKeepsTheEarlierFile();
};

namespace {

constexpr double Margin = 36.0; // 12.7 mm in points

struct ReadBack {
    QList<QStringList> pages; // the non-empty lines of each page, rebuilt in fixed columns
    double widestRight = 0;   // the right end of the widest line, points
    double pageWidth = 0;
};

QString decoded(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// Rebuilds each line from its words: with a fixed-pitch font a word's column is its left edge
// over the advance of one character.
ReadBack readBack(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());

    ReadBack r;
    static const QRegularExpression pageRx(QStringLiteral("<page width=\"([0-9.]+)\""));
    static const QRegularExpression wordRx(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    const QStringList pages = html.split(QStringLiteral("<page "));
    for (qsizetype i = 1; i < pages.size(); ++i) {
        const QString page = QStringLiteral("<page ") + pages[i];
        r.pageWidth = pageRx.match(page).captured(1).toDouble();
        struct Word {
            double x;
            QString text;
        };
        std::map<long long, QList<Word>> lines; // by the top edge, in hundredths of a point
        double advance = 0;
        for (auto m = wordRx.globalMatch(page); m.hasNext();) {
            const auto w = m.next();
            const QString text = decoded(w.captured(4));
            const double x0 = w.captured(1).toDouble();
            const double x1 = w.captured(3).toDouble();
            advance = std::max(advance, (x1 - x0) / text.size());
            r.widestRight = std::max(r.widestRight, x1);
            lines[std::llround(w.captured(2).toDouble() * 100)].append({x0, text});
        }
        QStringList rebuilt;
        for (const auto& [y, words] : lines) {
            QString line;
            for (const Word& w : words) {
                const auto column = static_cast<qsizetype>(std::lround((w.x - Margin) / advance));
                line = line.leftJustified(column, QLatin1Char(' '));
                line.replace(column, w.text.size(), w.text);
            }
            rebuilt << line;
        }
        r.pages << rebuilt;
    }
    return r;
}

QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(QStringLiteral("\r\n"))) {
        while (line.endsWith(QLatin1Char(' '))) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
            lines << line;
        }
    }
    return lines;
}

bool reddish(QRgb c)
{
    // Rendering blends the thin line with the white paper; it stays clearly red.
    return qRed(c) > 200 && qGreen(c) < 170 && qBlue(c) < 170;
}

int redPixels(const QImage& page)
{
    int n = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            n += reddish(page.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

} // namespace

void TestSheetPdf::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        QSKIP(
            "poppler-utils (pdftotext, pdftoppm) is not installed; scripts/common.sh installs it");
    }
}

void TestSheetPdf::sheetsReadBack()
{
    FlightLogFixture f;
    const FlightLog log = f.build();
    const QString pdf = f.env.path(QStringLiteral("log.pdf"));
    // A sheet that fits on its page is printed without furniture.
    writeSheetsPdf(pdf, {navigationLogSheet(log), {log.weightBalance, log.cgPlot}});

    const ReadBack r = readBack(pdf);
    QCOMPARE(r.pages.size(), 2);
    QCOMPARE(r.pages[0], nonEmptyLines(log.navigationLog));
    QCOMPARE(r.pages[1], nonEmptyLines(log.weightBalance));
    // The 77-character lines fit inside the right margin of A4: the type shrank for them.
    QVERIFY2(r.widestRight <= r.pageWidth - Margin + 0.5,
             qPrintable(QStringLiteral("right end %1 of %2").arg(r.widestRight).arg(r.pageWidth)));
    QVERIFY(r.widestRight > r.pageWidth - Margin - 10);
}

void TestSheetPdf::longLogContinuesOnNewPages()
{
    FlightLogFixture f;
    for (int line = 40; line < 400; line += 10) {
        f.addLeg(line, "A1", "ROXET", 275, 10, 1);
    }
    const FlightLog log = f.build();
    const QString pdf = f.env.path(QStringLiteral("long.pdf"));
    writeSheetsPdf(pdf, {navigationLogSheet(log), weightBalanceSheet(log)});

    // Each page of the log ends with the route name and its number; continuation pages start
    // with the column header. Without them, the pages hold the log's text as it stands.
    const ReadBack r = readBack(pdf);
    QVERIFY(!r.pages.isEmpty() && !r.pages.first().isEmpty());
    static const QRegularExpression footRx(QStringLiteral("^ENGM_ENBR page 1 of ([0-9]+)$"));
    const auto first = footRx.match(r.pages.first().last().simplified());
    QVERIFY2(first.hasMatch(), qPrintable(r.pages.first().last()));
    const int pages = first.captured(1).toInt();
    QVERIFY(pages >= 2);
    QVERIFY(r.pages.size() > pages);
    QStringList text;
    for (int i = 0; i < pages; ++i) {
        QStringList page = r.pages[i];
        QCOMPARE(page.takeLast().simplified(),
                 QStringLiteral("ENGM_ENBR page %1 of %2").arg(i + 1).arg(pages));
        if (i > 0) {
            QCOMPARE(page.takeFirst(), NavLogColumns);
        }
        text << page;
    }
    QCOMPARE(text, nonEmptyLines(log.navigationLog));
    // The weight and balance sheet after it fits on its page: no furniture there.
    QCOMPARE(r.pages[pages], nonEmptyLines(log.weightBalance));
}

void TestSheetPdf::plotOnlyOnWeightBalancePage()
{
    FlightLogFixture f;
    f.setAircraft("cg_Xaxis", 2.87); // the point at (249, 115) of the plot
    const FlightLog log = f.build();
    const QString pdf = f.env.path(QStringLiteral("log.pdf"));
    writeSheetsPdf(pdf, {{log.navigationLog, {}}, {log.weightBalance, log.cgPlot}});

    const QString prefix = f.env.path(QStringLiteral("page"));
    QCOMPARE(
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"),
                                                       QStringLiteral("-png"), pdf, prefix}),
        0);
    const QImage navPage(prefix + QStringLiteral("-1.png"));
    const QImage wbPage(prefix + QStringLiteral("-2.png"));
    QVERIFY(!navPage.isNull() && !wbPage.isNull());
    QCOMPARE(redPixels(navPage), 0);

    // At 144 dpi a point is two pixels. The plot's left edge is 500 twips (25 pt) right of the
    // printable area's corner (36, 36); a plot pixel is 15 twips, 0.75 pt. It stands at 8000
    // twips (400 pt) from the top or, when the text reaches further down, below the text: the
    // vertical red line runs up to its top edge, which is found from that line.
    const int x = static_cast<int>(std::lround((36 + 25 + 249 * 0.75) * 2));
    auto redNear = [&](int cx, int cy) {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if (reddish(wbPage.pixel(cx + dx, cy + dy))) {
                    return true;
                }
            }
        }
        return false;
    };
    int top = 0;
    while (top < wbPage.height() && !reddish(wbPage.pixel(x, top))) {
        ++top;
    }
    QVERIFY2(top >= (436 - 1) * 2 && top < wbPage.height(),
             qPrintable(QStringLiteral("plot top at %1").arg(top)));
    const int y = static_cast<int>(std::lround(top + 115 * 0.75 * 2));
    QVERIFY2(redNear(x, y), "no red line at the loaded point");
    // The horizontal line reaches the plot's right edge at 61 + 215.25 pt.
    QVERIFY(redNear(static_cast<int>((61 + 215.25 - 1) * 2), y));
    // The text ends above the plot.
    for (int row = top - 4; row < top; ++row) {
        for (int col = 0; col < wbPage.width(); ++col) {
            QVERIFY(qGray(wbPage.pixel(col, row)) > 200);
        }
    }
}

// The printed chart stands below the sheet, on a page of its own when the sheet leaves too
// little room, and spans most of the paper's printable width (A4, 7.27 inches).
void TestSheetPdf::loadingChartReadsAtArmsLength()
{
    FlightLogFixture f;
    f.setAircraft("cg_Xaxis", 2.87);
    const FlightLog log = f.build();
    const QString pdf = f.env.path(QStringLiteral("chart.pdf"));
    // The chart alone on the next page does not make the sheet a long one.
    writeSheetsPdf(pdf, {weightBalanceSheet(log)});
    const QString prefix = f.env.path(QStringLiteral("chart"));
    QCOMPARE(
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"),
                                                       QStringLiteral("-png"), pdf, prefix}),
        0);
    QCOMPARE(readBack(pdf).pages.first(), nonEmptyLines(log.weightBalance));
    const QImage chartPage(prefix + QStringLiteral("-2.png"));
    QVERIFY(!chartPage.isNull());
    int left = chartPage.width();
    int right = 0;
    for (int y = 0; y < chartPage.height(); ++y) {
        for (int x = 0; x < chartPage.width(); ++x) {
            if (qGray(chartPage.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY2(right - left > 6 * 72, qPrintable(QStringLiteral("%1 to %2").arg(left).arg(right)));
    QVERIFY(right <= chartPage.width() - 36);
    QVERIFY(redPixels(chartPage) > 0);
}

void TestSheetPdf::unwritableFile()
{
    FlightLogFixture f;
    const FlightLog log = f.build();
    const QString pdf = f.env.path(QStringLiteral("no-such-folder/log.pdf"));
    QCOMPARE(thrownErrorNumber([&] {
                 writeSheetsPdf(pdf, {{log.navigationLog, {}}});
             }),
             ErrorNumber::FileError);
}

void TestSheetPdf::databaseIsNeverTheTarget()
{
    QFETCH(QString, target);
    FlightLogFixture f;
    const FlightLog log = f.build();
    const QString path = makeDatabaseLinks(f.env.dir(), QStringLiteral("x.pdf"), target);
    const QByteArray database = bytesOf(f.env.databasePath());
    const CurrentFolder here(f.env.dir());
    const Error e = thrown([&] { writeSheetsPdf(path, {{log.navigationLog, {}}}); });
    QCOMPARE(e.number(), ErrorNumber::FileError);
    QVERIFY2(e.description().contains(QStringLiteral("Nothing was written")),
             qPrintable(e.description()));
    QCOMPARE(bytesOf(f.env.databasePath()), database);
    QVERIFY(!QFile::exists(f.env.databasePath() + QStringLiteral("-journal")));
}

void TestSheetPdf::fullDiskKeepsTheEarlierFile()
{
    FlightLogFixture f;
    const FlightLog log = f.build();
    const FullDisk disk(f.env.path(QStringLiteral("stick")));
    CORVANE_REQUIRE_MOUNT(disk);
    const QByteArray earlier("%PDF-1.4 yesterday's log");
    disk.put(QStringLiteral("log.pdf"), earlier);
    disk.fill(4096);
    const QString pdf = disk.path(QStringLiteral("log.pdf"));
    QCOMPARE(
        thrown([&] {
            writeSheetsPdf(pdf, {{log.navigationLog, {}}, {log.weightBalance, log.cgPlot}});
        }).description(),
        QStringLiteral("The file %1 could not be written: %2").arg(pdf, qt_error_string(ENOSPC)));
    QCOMPARE(bytesOf(pdf), earlier);
    QCOMPARE(filesIn(disk.path({})), QStringList{QStringLiteral("log.pdf")});
}

QTEST_MAIN(TestSheetPdf)
#include "tst_sheetpdf.moc"
