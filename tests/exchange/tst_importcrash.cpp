// An import killed at any moment leaves an intact database holding a prefix of the file's
// records, each record whole.
#include "exchangefixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

class tst_ImportCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedImportKeepsWholeRecordPrefix();
};

namespace {

constexpr int Records = 20000;

QByteArray record(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "POINT " + n + ";ZZZZ;P" + n + ";Rep;" + QByteArray::number(i % 9000) + ".5;-" +
           QByteArray::number(i + 1) + ";" + n + ";1;NAV" + n + ";N/A;" + n + ";N/A;5;note of " + n;
}

// Runs the import in a child process; returns its id.
pid_t startImport(const QString& database, const QString& file)
{
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    int status = 1;
    try {
        auto db = NavDatabase::open(database, TestPassword);
        ScriptedPrompter prompter;
        SilentProgress progress;
        ImportHooks hooks{progress, {}, {}};
        // Short batches, so that kills fall between many commits.
        status = ImportFile(*db, prompter, hooks, file, ExchangeDatabase::Waypoints, {100}) ? 0 : 2;
    } catch (...) {
        status = 3;
    }
    _exit(status);
}

} // namespace

void tst_ImportCrash::killedImportKeepsWholeRecordPrefix()
{
    QLocale::setDefault(QLocale::c());
    TestEnvironment env;
    const QString file = env.path(QStringLiteral("big.crv"));
    QByteArray bytes;
    for (int i = 0; i < Records; ++i) {
        bytes += record(i) + "\r\n";
    }
    writeBytes(file, bytes);
    env.closeDatabase();

    // How long a whole import takes here, so the kills spread over it.
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    waitpid(startImport(env.databasePath(), file), &status, 0);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const qint64 whole = std::max<qint64>(timer.elapsed(), 50);

    QRandomGenerator random(20261215);
    QList<int> kept;
    for (int round = 0; round < 20; ++round) {
        {
            auto db = NavDatabase::open(env.databasePath(), TestPassword);
            db->execute(QStringLiteral("DELETE FROM wpdata"));
        }
        const pid_t pid = startImport(env.databasePath(), file);
        QThread::msleep(random.bounded(static_cast<int>(whole)));
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);

        auto db = NavDatabase::open(env.databasePath(), TestPassword);
        QCOMPARE(integrity(*db), QStringLiteral("ok"));
        Cursor rows = db->cursor(QStringLiteral("SELECT * FROM wpdata ORDER BY rowid"));
        int n = 0;
        while (rows.next()) {
            QByteArray line;
            for (int i = 0; i < rows.columnCount(); ++i) {
                if (i > 0) {
                    line += ';';
                }
                const QVariant v = rows.value(i);
                line += v.typeId() == QMetaType::Double ? QByteArray::number(v.toDouble(), 'g', 7)
                                                        : v.toString().toUtf8();
            }
            QCOMPARE(line, record(n));
            ++n;
        }
        kept << n;
    }
    qInfo() << "records kept at the kills:" << kept;
}

QTEST_GUILESS_MAIN(tst_ImportCrash)
#include "tst_importcrash.moc"
