// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/ui/frmprintpreview.h"

#include "flightlogfixture.h"
#include "support/modalwindow.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace corvane;
using namespace corvane::test;

// Printing through a real CUPS: a cupsd of the test's own (configuration, spool, logs and socket
// in a temporary folder; the system's CUPS and /etc/cups are never used) with a queue that is the
// default printer. The preview prints as in the planner and the printed PDF is read back.
//
// The queue writes to a file: device through cups-filters' generic PDF driver. The cups-pdf
// backend prints too, but its output passes through PostScript and Ghostscript, which drops the
// text's character map (pdftotext reads symbols), and it writes into the job owner's home folder
// as /etc/cups/cups-pdf.conf says, which a test must not change.
class TestCupsPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsBothSheetsThroughTheQueue();

private:
    bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
    bool jobsPending();
    QString printed() const { return m_dir.filePath(QStringLiteral("out/printed.pdf")); }
    QString errorLog() const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_cupsd;
};

namespace {

const QString Queue = QStringLiteral("CorvaneTest");
const QString PdfDriver = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
constexpr int CommandTimeoutMs = 20000;
constexpr int JobTimeoutMs = 60000;

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(CommandTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The lines with text, blanks run together: the printed columns need not match character for
// character, the words and figures of each line must.
QStringList wordsByLine(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n|\f")))) {
        if (!line.trimmed().isEmpty()) {
            lines << line.simplified();
        }
    }
    return lines;
}

} // namespace

bool TestCupsPrint::run(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(CommandTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        qWarning("%s did not finish", qPrintable(program));
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAll().constData());
        return false;
    }
    if (output) {
        *output = p.readAll();
    }
    return true;
}

// Whether the queue still holds a job that is not completed (or lpstat cannot tell).
bool TestCupsPrint::jobsPending()
{
    QByteArray jobs;
    return !run(QStringLiteral("lpstat"), {QStringLiteral("-o"), Queue}, &jobs) ||
           !jobs.trimmed().isEmpty();
}

QString TestCupsPrint::errorLog() const
{
    QFile log(m_dir.filePath(QStringLiteral("log/error_log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(3000))
                                         : QStringLiteral("(no error log)");
}

void TestCupsPrint::initTestCase()
{
    const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), sbin);
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), sbin);
    if (cupsd.isEmpty() || lpadmin.isEmpty() || !QFile::exists(PdfDriver) ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QSKIP("CUPS (cups, printer-driver-cups-pdf) or poppler-utils is not installed; "
              "scripts/common.sh installs them");
    }
    QVERIFY(m_dir.isValid());
    // The filters run as CUPS's own user, which must reach the spool below this folder.
    QVERIFY(QFile::setPermissions(
        m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QDir dir(m_dir.path());
    for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "state", "log", "out"}) {
        QVERIFY(dir.mkpath(QString::fromLatin1(sub)));
    }
    const QString socket = dir.filePath(QStringLiteral("cups.sock"));
    writeFile(dir.filePath(QStringLiteral("etc/cupsd.conf")),
              QStringLiteral("Listen %1\n"
                             "LogLevel debug\n"
                             "WebInterface No\n"
                             "Browsing Off\n"
                             "DefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                             "    Allow all\n  </Limit>\n</Policy>\n")
                  .arg(socket));
    writeFile(dir.filePath(QStringLiteral("etc/cups-files.conf")),
              QStringLiteral("ServerRoot %1/etc\n"
                             "RequestRoot %1/spool\n"
                             "TempDir %1/spool/tmp\n"
                             "CacheDir %1/cache\n"
                             "StateDir %1/state\n"
                             "ErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\n"
                             "ServerBin /usr/lib/cups\n"
                             "DataDir /usr/share/cups\n"
                             "FileDevice Yes\n"
                             "Sandboxing Relaxed\n")
                  .arg(m_dir.path()));

    // In the foreground, so it ends with the test.
    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::ForwardedChannels);
    m_cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                           dir.filePath(QStringLiteral("etc/cupsd.conf")), QStringLiteral("-s"),
                           dir.filePath(QStringLiteral("etc/cups-files.conf"))});
    QVERIFY2(m_cupsd->waitForStarted(CommandTimeoutMs), qPrintable(m_cupsd->errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(socket) || m_cupsd->state() == QProcess::NotRunning,
                              "cupsd made no socket", CommandTimeoutMs);
    QVERIFY2(m_cupsd->state() == QProcess::Running, qPrintable(errorLog()));

    // Before the print support first asks CUPS for its printers.
    qputenv("CUPS_SERVER", socket.toUtf8());
    QVERIFY2(run(lpadmin, {QStringLiteral("-p"), Queue, QStringLiteral("-E"), QStringLiteral("-v"),
                           QStringLiteral("file://") + printed(), QStringLiteral("-P"), PdfDriver}),
             qPrintable(errorLog()));
    QVERIFY(run(lpadmin, {QStringLiteral("-d"), Queue}));
}

void TestCupsPrint::cleanupTestCase()
{
    if (m_cupsd && m_cupsd->state() != QProcess::NotRunning) {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(10000)) {
            m_cupsd->kill();
            m_cupsd->waitForFinished(5000);
        }
    }
}

void TestCupsPrint::printsBothSheetsThroughTheQueue()
{
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), Queue);

    FlightLogFixture f;
    const FlightLog log = f.build();
    frmPrintPreview w(f.env.prompter, log, f.env.dir());
    w.show();
    auto* print = child<QPushButton>(&w, "btnPrint");
    auto* tabs = child<QTabWidget>(&w, "SSTab1");

    const struct {
        int tab;
        QString text;
    } sheets[] = {{0, log.navigationLog}, {1, log.weightBalance}};
    for (const auto& sheet : sheets) {
        QFile::remove(printed());
        tabs->setCurrentIndex(sheet.tab);
        print->click();
        QVERIFY2(f.env.prompter.shown.isEmpty(), qPrintable(f.env.prompter.texts().join('\n')));
        // The job is in the queue once the click returns; the file is whole once it is done.
        const QDeadlineTimer deadline(JobTimeoutMs);
        while (jobsPending() && !deadline.hasExpired()) {
            QTest::qWait(200);
        }
        QVERIFY2(!deadline.hasExpired() && QFile::exists(printed()),
                 qPrintable(QStringLiteral("nothing printed\n") + errorLog()));
        QCOMPARE(wordsByLine(pdfText(printed())), wordsByLine(sheet.text));
    }
}

QTEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
