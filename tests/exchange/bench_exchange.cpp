// SPDX-License-Identifier: GPL-3.0-or-later
// Import and export of a whole country's waypoints with the planner's own code, against the
// sqlcipher command-line tool doing the same on the same encrypted table: ".import" of the same
// rows, and the rows of a query written to a file. Each step is one process, so both sides pay
// for starting, opening and keying the database, and any whole-process timer compares them.
//
//   bench_exchange prepare DIR [RECORDS]   the files below, RECORDS waypoints (default 100,000)
//   bench_exchange import DIR              DIR/wp.crv into DIR/own.mdb, a copy of DIR/empty.mdb
//   bench_exchange replace DIR             the same into a copy of DIR/full.mdb, which holds every
//                                          record already: all of them replaced
//   bench_exchange export DIR              DIR/full.mdb to DIR/out.crv
//   bench_exchange check DIR               both imports and both exports hold the same rows
//
// The tool's steps, written by prepare:
//   import: cp DIR/empty.mdb DIR/tool.mdb && sqlcipher DIR/tool.mdb < DIR/import.sql
//   export: sqlcipher DIR/full.mdb < DIR/export.sql
//   replace: cp DIR/full.mdb DIR/tool.mdb && sqlcipher DIR/tool.mdb < DIR/replace.sql
// Time each pair with a whole-process timer (/usr/bin/time, hyperfine), the import of ours as
// "cp DIR/empty.mdb DIR/own.mdb && bench_exchange import DIR" for the same copy. The targets: ours
// at most 1.5 times the tool's time, both ways; a replacing import at most 1.5 times the import
// of the same file into the empty database.
#include "base/progress.h"
#include "db/navdatabase.h"
#include "db/schema.h"
#include "exchange/exportdatabase.h"
#include "exchange/importfile.h"
#include "support/scriptedprompter.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace corvane;
using namespace corvane::test;

namespace {

// A reporting point with every field filled, spread over 50 FIRs and the whole globe.
QByteArray row(int i)
{
    const QByteArray n = QByteArray::number(i);
    const QByteArray latitude = QByteArray::number((i % 89) * 100 + i % 60) + ".25";
    const QByteArray longitude = QByteArray::number((i % 179) * 100 + i % 60) + ".5";
    return "REPORTING POINT " + n + ";F" + QByteArray::number(i % 50) + ";P" + n + ";Rep;" +
           (i % 2 ? "-" : "") + latitude + ";" + (i % 3 ? "-" : "") + longitude + ";" +
           QByteArray::number(i % 9000) + ";" + QByteArray::number(i % 30 - 15) +
           ";NAV;112.30;5000;2300;5;A note of a few words on point " + n;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

QByteArray read(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return f.readAll();
}

// The tool keys the database as the planner does; the script is read from standard input, so
// the password stands in no command line.
QByteArray toolScript(const QByteArray& commands)
{
    return "PRAGMA key = '" + TestPassword.toUtf8() + "';\n.mode list\n.separator ;\n" + commands +
           ".quit\n";
}

int prepare(const QDir& dir, int records)
{
    QByteArray exchange = "# CORVANE DATABASE EXPORT FILE\r\n"
                          "# This file uses a '.' as decimal separator\r\n";
    QByteArray plain;
    for (int i = 0; i < records; ++i) {
        const QByteArray r = row(i);
        exchange += r + "\r\n";
        plain += r + "\n";
    }
    write(dir.filePath(QStringLiteral("wp.crv")), exchange);
    write(dir.filePath(QStringLiteral("wp.txt")), plain);
    write(dir.filePath(QStringLiteral("import.sql")),
          toolScript(".import " + dir.filePath(QStringLiteral("wp.txt")).toUtf8() + " wpdata\n"));
    // The tool's replacing import: the rows read into a scratch table, then written over the
    // stored ones with the same keys.
    write(dir.filePath(QStringLiteral("replace.sql")),
          toolScript("CREATE TEMP TABLE src AS SELECT * FROM wpdata WHERE 0;\n.import " +
                     dir.filePath(QStringLiteral("wp.txt")).toUtf8() +
                     " src\nINSERT OR REPLACE INTO wpdata SELECT * FROM src;\n"));
    write(dir.filePath(QStringLiteral("export.sql")),
          toolScript(".output " + dir.filePath(QStringLiteral("out.txt")).toUtf8() +
                     "\nSELECT * FROM wpdata;\n"));

    for (const QString& name : {QStringLiteral("empty.mdb"), QStringLiteral("full.mdb")}) {
        QFile::remove(dir.filePath(name));
        auto db = NavDatabase::create(dir.filePath(name), TestPassword);
        Schema::create(*db);
    }
    auto full = NavDatabase::open(dir.filePath(QStringLiteral("full.mdb")), TestPassword);
    ScriptedPrompter prompter;
    SilentProgress progress;
    ImportHooks hooks{progress, {}, {}};
    if (!ImportFile(*full, prompter, hooks, dir.filePath(QStringLiteral("wp.crv")),
                    ExchangeDatabase::Waypoints)) {
        qFatal("import failed: %s", qPrintable(prompter.texts().join('\n')));
    }
    return 0;
}

int importOwn(const QDir& dir, ReplaceChoice stored)
{
    auto db = NavDatabase::open(dir.filePath(QStringLiteral("own.mdb")), TestPassword);
    ScriptedPrompter prompter;
    SilentProgress progress;
    ImportHooks hooks{
        progress, [stored](const QString&, const QString&, int) { return stored; }, {}};
    ImportOptions options;
    if (const int ms = qEnvironmentVariableIntValue("CORVANE_BENCH_BATCH_MS"); ms > 0) {
        options.batchMs = ms;
    }
    return ImportFile(*db, prompter, hooks, dir.filePath(QStringLiteral("wp.crv")),
                      ExchangeDatabase::Waypoints, options)
               ? 0
               : 1;
}

int exportOwn(const QDir& dir)
{
    auto db = NavDatabase::open(dir.filePath(QStringLiteral("full.mdb")), TestPassword);
    ScriptedPrompter prompter;
    SilentProgress progress;
    return ExportDatabase(*db, prompter, progress, ExchangeDatabase::Waypoints,
                          dir.filePath(QStringLiteral("out.crv")), {},
                          currentExportOptions()) == ExportResult::Written
               ? 0
               : 1;
}

// The rows of a database's waypoints in one text, for comparing.
QByteArray rows(const QString& path)
{
    auto db = NavDatabase::open(path, TestPassword);
    QByteArray text;
    Cursor c = db->cursor(QStringLiteral("SELECT * FROM wpdata ORDER BY rowid"));
    while (c.next()) {
        for (int i = 0; i < c.columnCount(); ++i) {
            text += c.value(i).toString().toUtf8() + '|';
        }
        text += '\n';
    }
    return text;
}

int check(const QDir& dir)
{
    const QByteArray own = rows(dir.filePath(QStringLiteral("own.mdb")));
    const QByteArray tool = rows(dir.filePath(QStringLiteral("tool.mdb")));
    const qsizetype records = own.count('\n');
    std::printf("import: %lld records ours, %lld the tool's, %s\n", static_cast<long long>(records),
                static_cast<long long>(tool.count('\n')), own == tool ? "the same" : "DIFFERENT");

    // The tool writes whole numbers of a float column as "5.0", the exchange file as "5": the
    // exports are compared by their number of records.
    qsizetype exported = 0;
    for (const QByteArray& line : read(dir.filePath(QStringLiteral("out.crv"))).split('\n')) {
        exported += !line.contains('#') && !line.isEmpty() ? 1 : 0;
    }
    const qsizetype toolLines = read(dir.filePath(QStringLiteral("out.txt"))).count('\n');
    const bool same = exported == toolLines && exported == records;
    std::printf("export: %lld records ours, %lld the tool's\n", static_cast<long long>(exported),
                static_cast<long long>(toolLines));
    return own == tool && same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: bench_exchange prepare|import|replace|export|check DIR [RECORDS]\n");
        return 2;
    }
    const QString& step = args.at(1);
    const QDir dir(args.at(2));
    if (step == u"prepare") {
        return prepare(dir, args.size() > 3 ? args.at(3).toInt() : 100000);
    }
    if (step == u"import") {
        return importOwn(dir, ReplaceChoice::KeepAll);
    }
    if (step == u"replace") {
        return importOwn(dir, ReplaceChoice::ReplaceAll);
    }
    if (step == u"export") {
        return exportOwn(dir);
    }
    if (step == u"check") {
        return check(dir);
    }
    std::fprintf(stderr, "bench_exchange: unknown step %s\n", qPrintable(step));
    return 2;
}
