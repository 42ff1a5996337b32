// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/testenv.h"

#include "db/schema.h"
#include "seeding.h"

#include <QDir>

namespace corvane::test {

namespace {
QString tempFile(QTemporaryDir& dir, const char* name)
{
    if (!dir.isValid()) {
        qFatal("cannot create a temporary folder");
    }
    return dir.filePath(QString::fromLatin1(name));
}
} // namespace

TestEnvironment::TestEnvironment(Content content)
    : settings(tempFile(m_dir, "settings/user.ini")),
      machine(tempFile(m_dir, "settings/machine.ini"))
{
    if (content == Content::Empty) {
        return;
    }
    m_db = NavDatabase::create(databasePath(), TestPassword);
    if (content == Content::Delivered) {
        seedDeliveredDatabase(*m_db, Preferences());
    } else {
        Schema::create(*m_db);
    }
}

void TestEnvironment::reopen()
{
    m_context.reset();
    m_db.reset();
    m_db = NavDatabase::open(databasePath(), TestPassword);
}

AppContext& TestEnvironment::context()
{
    if (!m_db) {
        qFatal("the test database is not open");
    }
    if (!m_context || &m_context->db != m_db.get()) {
        m_context.reset(new AppContext{*m_db, settings, machine, preferences, prompter, launcher});
    }
    return *m_context;
}

Record waypointRecord(const QString& fir, const QString& ident, const QString& type,
                      double latitude, double longitude)
{
    return {{QStringLiteral("wp_name"), ident + QStringLiteral(" name")},
            {QStringLiteral("wp_fir"), fir},
            {QStringLiteral("icao_name"), ident},
            {QStringLiteral("Type"), type},
            {QStringLiteral("latitude"), latitude},
            {QStringLiteral("longitude"), longitude},
            {QStringLiteral("elevation"), 0},
            {QStringLiteral("Var"), 0},
            {QStringLiteral("nav_aid_ident"), QStringLiteral("N/A")},
            {QStringLiteral("freq"), QStringLiteral("N/A")},
            {QStringLiteral("tran_alt"), 0},
            {QStringLiteral("MSA"), QStringLiteral("N/A")},
            {QStringLiteral("taxi_out"), 0},
            {QStringLiteral("other_info"), QStringLiteral("N/A")}};
}

} // namespace corvane::test
