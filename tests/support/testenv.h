// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/appcontext.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "db/navdatabase.h"
#include "support/recordinglauncher.h"
#include "support/scriptedprompter.h"

#include <QTemporaryDir>
#include <memory>

namespace corvane::test {

inline const QString TestPassword = QStringLiteral("test-password");

// A private working folder with its own database, settings files, prompter and launcher, so
// tests run in any order and in parallel.
class TestEnvironment {
    QTemporaryDir m_dir; // first: the settings below live in it

public:
    enum class Content { Empty, Schema, Delivered };
    // Empty: no database file. Schema: every table, no rows but Parameters. Delivered: what the
    // installation creates (sample data, editor route).
    explicit TestEnvironment(Content content = Content::Schema);

    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString databasePath() const { return path(QStringLiteral("corvane.mdb")); }

    NavDatabase& db() { return *m_db; }
    // Closes and reopens the database (as a restart would).
    void reopen();
    void closeDatabase() { m_db.reset(); }

    Settings settings;
    MachineSettings machine;
    Preferences preferences;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;

    // Valid while the database is open.
    AppContext& context();

private:
    std::unique_ptr<NavDatabase> m_db;
    std::unique_ptr<AppContext> m_context;
};

// A waypoint row for tests, all columns with plain defaults; override what matters.
Record waypointRecord(const QString& fir, const QString& ident,
                      const QString& type = QStringLiteral("Rep"), double latitude = 0,
                      double longitude = 0);

} // namespace corvane::test
