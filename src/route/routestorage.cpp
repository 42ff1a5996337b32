// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/routestorage.h"

#include "base/prompter.h"
#include "db/navdatabase.h"
#include "db/schema.h"
#include "db/stagedfiles.h"
#include "route/newroute.h"

#include <algorithm>

namespace corvane {

namespace {

// The database's own tables. Anything else the schema holds that is not a route's table is
// refused as well, so a table a later version adds is safe without being listed here.
const QStringList& ownTables()
{
    static const QStringList names{
        QStringLiteral("route_info"), QStringLiteral("route_editor"), QStringLiteral("wpdata"),
        QStringLiteral("acdata"),     QStringLiteral("SID"),          QStringLiteral("STAR"),
        QStringLiteral("Parameters"), QStringLiteral("tmpac"),        StagedFilesTable,
    };
    return names;
}

// One route, as the pilot sees it: names equal without regard to case.
bool sameRoute(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One table, as the engine sees it: it folds the case of ASCII letters only.
bool sameTable(const QString& a, const QString& b)
{
    auto fold = [](QString s) {
        for (QChar& c : s) {
            if (c.unicode() < 0x80) {
                c = c.toLower();
            }
        }
        return s;
    };
    return fold(a) == fold(b);
}

bool isOwnName(const QString& name)
{
    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
        return true;
    }
    for (const QString& own : ownTables()) {
        if (sameRoute(own, name)) {
            return true;
        }
    }
    return false;
}

QStringList headerNames(NavDatabase& db)
{
    QStringList names;
    for (const Row& r : db.query(QStringLiteral("SELECT route_name FROM route_info WHERE "
                                                "route_name<>'editor' ORDER BY route_name"))) {
        names << r.text(QStringLiteral("route_name"));
    }
    return names;
}

bool hasRouteTableColumns(NavDatabase& db, const QString& table)
{
    const QList<ColumnInfo> columns = db.columns(table);
    const QList<Schema::Column>& legs = Schema::routeEditor();
    if (columns.size() != legs.size()) {
        return false;
    }
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(legs.at(i).name, Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

// A table that holds a saved route's legs: one a header names, or one left without its header
// (an earlier program could leave such a table behind) that has exactly the legs' columns.
bool isRouteTable(NavDatabase& db, const QString& type, const QString& table,
                  const QStringList& headers)
{
    if (type != QLatin1String("table") || isOwnName(table)) {
        return false;
    }
    for (const QString& h : headers) {
        if (sameTable(h, table)) {
            return true;
        }
    }
    return hasRouteTableColumns(db, table);
}

struct SchemaObject {
    QString type;
    QString name;
};

std::vector<SchemaObject> schemaObjectsNamed(NavDatabase& db, const QString& name)
{
    std::vector<SchemaObject> found;
    for (const Row& r : db.query(QStringLiteral("SELECT type, name FROM sqlite_master"))) {
        const QString n = r.text(QStringLiteral("name"));
        if (sameRoute(n, name)) {
            found.push_back({r.text(QStringLiteral("type")), n});
        }
    }
    return found;
}

// The header's columns in their binding order, quoted, the first one left out.
QString headerColumnsAfterName()
{
    QStringList names;
    const QList<Schema::Column>& columns = Schema::routeInfo();
    for (int i = 1; i < columns.size(); ++i) {
        names << NavDatabase::quoteIdentifier(columns.at(i).name);
    }
    return names.join(QLatin1Char(','));
}

// Writes a whole header named `newName` as a copy of the header `source`, every value as stored.
void copyHeader(NavDatabase& db, const QString& source, const QString& newName)
{
    const QString rest = headerColumnsAfterName();
    db.execute(QStringLiteral("INSERT INTO route_info (route_name,%1) SELECT ?,%1 FROM route_info "
                              "WHERE route_name=?")
                   .arg(rest),
               {newName, source});
}

QString legColumns()
{
    QStringList names;
    for (const Schema::Column& c : Schema::routeEditor()) {
        names << NavDatabase::quoteIdentifier(c.name);
    }
    return names.join(QLatin1Char(','));
}

} // namespace

QString routeNameOf(const QString& departureAD, const QString& destinationAD)
{
    return departureAD + QLatin1Char('_') + destinationAD;
}

std::optional<QString> routeNameProblem(NavDatabase& db, const QString& name)
{
    bool control = false;
    for (const QChar c : name) {
        control = control || c.category() == QChar::Other_Control;
    }
    if (control) {
        return QStringLiteral("Cannot save route because the name of its departure or "
                              "destination aerodrome holds a character that a route name cannot "
                              "hold (a control character). Nothing has been saved.");
    }
    const QString own = QStringLiteral("Cannot save route %1 because the database keeps a table "
                                       "of its own under that name. Nothing has been saved.")
                            .arg(name);
    if (isOwnName(name) || sameRoute(name, kEditorRoute)) {
        return own;
    }
    const QStringList headers = headerNames(db);
    for (const SchemaObject& o : schemaObjectsNamed(db, name)) {
        if (!isRouteTable(db, o.type, o.name, headers)) {
            return own;
        }
    }
    return std::nullopt;
}

QStringList savedRouteNames(NavDatabase& db)
{
    return headerNames(db);
}

QString editedRouteName(NavDatabase& db)
{
    const RowSet rows =
        db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'"));
    if (rows.isEmpty()) {
        return {};
    }
    return routeNameOf(rows.first().text(QStringLiteral("departure_AD")),
                       rows.first().text(QStringLiteral("destination_AD")));
}

bool isSavedRoute(NavDatabase& db, const QString& name)
{
    const QStringList names = headerNames(db);
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& h) { return h != kEditorRoute && sameRoute(h, name); });
}

QVariantList editedRouteContent(NavDatabase& db)
{
    QVariantList content;
    for (const Row& r :
         db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'"))) {
        content << r.values();
    }
    for (const Row& r : db.query(QStringLiteral("SELECT Line, AWY, FIR, CheckPoint, WD, WS "
                                                "FROM route_editor ORDER BY Line"))) {
        content << r.values();
    }
    return content;
}

bool newRoute(NavDatabase& db, Prompter& prompter, const Preferences& preferences)
{
    if (prompter.message(QStringLiteral("Are you sure"), MessageIcon::Question,
                         MessageButtons::YesNo, QStringLiteral("Start New Route")) != Answer::Yes) {
        return false;
    }
    resetEditorRoute(db, preferences);
    return true;
}

bool saveRoute(NavDatabase& db, Prompter& prompter, const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty()) {
        prompter.message(QStringLiteral("Cannot save route because you have not defined point of "
                                        "departure or arrival"),
                         MessageIcon::Exclamation);
        return false;
    }
    {
        Transaction tx(db);
        const Row editor =
            db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'")).first();
        const QString name = routeNameOf(editor.text(QStringLiteral("departure_AD")),
                                         editor.text(QStringLiteral("destination_AD")));
        if (const auto problem = routeNameProblem(db, name)) {
            prompter.message(*problem, MessageIcon::Exclamation);
            return false;
        }
        // Every object of that name is a route's table now, or the name was refused above.
        for (const SchemaObject& o : schemaObjectsNamed(db, name)) {
            db.execute(QStringLiteral("DROP TABLE %1").arg(NavDatabase::quoteIdentifier(o.name)));
        }
        for (const QString& h : headerNames(db)) {
            if (sameRoute(h, name)) {
                db.execute(QStringLiteral("DELETE FROM route_info WHERE route_name=?"), {h});
            }
        }
        db.selectInto(name, QStringLiteral("route_editor"));
        copyHeader(db, kEditorRoute, name);
        tx.commit();
    }
    prompter.message(QStringLiteral("Route has been saved successfully"), MessageIcon::Information);
    return true;
}

bool openRoute(NavDatabase& db, const QString& name)
{
    if (name.isEmpty() || name == kEditorRoute) {
        return false;
    }
    Transaction tx(db);
    if (db.query(QStringLiteral("SELECT route_name FROM route_info WHERE route_name=?"), {name})
            .isEmpty()) {
        return false;
    }
    const QStringList headers = headerNames(db);
    bool hasTable = false;
    for (const SchemaObject& o : schemaObjectsNamed(db, name)) {
        hasTable =
            hasTable || (sameTable(o.name, name) && isRouteTable(db, o.type, o.name, headers));
    }
    if (!hasTable) {
        return false;
    }
    const QString columns = legColumns();
    db.execute(QStringLiteral("DELETE FROM route_editor"));
    db.execute(QStringLiteral("INSERT INTO route_editor (%1) SELECT %1 FROM %2")
                   .arg(columns, NavDatabase::quoteIdentifier(name)));
    db.execute(QStringLiteral("DELETE FROM route_info WHERE route_name='editor'"));
    copyHeader(db, name, kEditorRoute);
    tx.commit();
    return true;
}

bool deleteRoute(NavDatabase& db, Prompter& prompter, const QString& name)
{
    if (prompter.message(QStringLiteral("Are you absolutely sure you want to delete route ") + name,
                         MessageIcon::Question, MessageButtons::YesNo,
                         QStringLiteral("A Route is about to be deleted")) != Answer::Yes) {
        return false;
    }
    if (name == kEditorRoute) {
        return false;
    }
    Transaction tx(db);
    QStringList headers = headerNames(db);
    headers.removeAll(name);
    // A table another header still names (an older database may hold names differing only in
    // case) stays with that header.
    bool shared = false;
    for (const QString& h : headers) {
        shared = shared || sameTable(h, name);
    }
    if (!shared) {
        for (const SchemaObject& o : schemaObjectsNamed(db, name)) {
            if (sameTable(o.name, name) && isRouteTable(db, o.type, o.name, {name})) {
                db.execute(
                    QStringLiteral("DROP TABLE %1").arg(NavDatabase::quoteIdentifier(o.name)));
            }
        }
    }
    db.execute(QStringLiteral("DELETE FROM route_info WHERE route_name=?"), {name});
    tx.commit();
    return true;
}

} // namespace corvane
