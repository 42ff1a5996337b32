// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace corvane::test {

// Where xmllint is, empty when the machine has none (the project's scripts install it).
inline QString xmllint()
{
    return QStandardPaths::findExecutable(QStringLiteral("xmllint"));
}

// xmllint's verdict on `file` against the schema of that name in tests/data: empty when the file
// is valid, else what xmllint said.
inline QString schemaProblems(const QString& file, const QString& schema)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xmllint(), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                        QStringLiteral(CORVANE_TEST_DATA "/") + schema, file});
    if (!p.waitForFinished(30000)) {
        return QStringLiteral("xmllint did not finish");
    }
    const QString said = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : said;
}

} // namespace corvane::test
