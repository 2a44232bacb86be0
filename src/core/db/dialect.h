#pragma once
// What differs between the clinic's two engines: the SQLite file of a single workstation and a
// PostgreSQL server shared by several. Every statement of the store is written once, in the SQL
// both engines read alike; the few places where they disagree (table definitions, transactions,
// the id of a new row, a search, the schema version, the clock, drawing numbers, error codes)
// ask this class for their part and nothing else in the store looks at the engine.

#include "core/db/failure.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QSqlError;

namespace clinic {

class Sql;

enum class Engine { File, Server };

class Dialect {
public:
    // The engine of an (open or closed) connection, from its driver.
    static Dialect of(const QSqlDatabase& db);
    static constexpr const char* kServerDriver = "QPSQL";

    explicit Dialect(Engine engine) : engine_(engine) {}
    Engine engine() const { return engine_; }
    bool onServer() const { return engine_ == Engine::Server; }

    // What every connection sets when it opens.
    QStringList connectionSettings() const;
    // Opens a write transaction. On the file it takes the write lock at once, so that a read
    // inside it never has to be upgraded; on the server each write waits only for the rows (or
    // the numbers) it touches.
    QString beginWrite() const;
    // Appended to an INSERT so that it hands back the new row's id ("" where the driver does).
    QString returningId() const;
    // The bound value of "LIMIT ?" for `limit` rows; a negative limit is none.
    QVariant limit(int limit) const;
    // "column contains the bound pattern", ignoring the case of Latin letters on both engines and
    // treating every character of the pattern but "%" and "_" as itself.
    QString contains(const QString& column) const;
    // An INSERT that leaves the table as it is when the row would break a unique key.
    QString insertOrIgnore(const QString& tableAndColumns, const QString& values) const;
    // A table, index or column definition written for the file, in the server's types: every
    // integer is 64 bits, every REAL a double, and an AUTOINCREMENT key an identity that a copy
    // may still write ids into.
    QString definition(const QString& fileDefinition) const;

    // The condition that a numbered column holds "<prefix>-<digits>" and nothing else, with the
    // values it binds, in order.
    struct Condition {
        QString sql;
        QVariantList values;
    };
    Condition numberedWith(const QString& column, const QString& prefix) const;

    // The clinic's tables (not the engine's own, not those of the server's schema version and
    // attached files) and their columns.
    QStringList tables(const Sql& sql) const;
    QStringList columns(const Sql& sql, const QString& table) const;
    // The columns declared as numbers (integers or reals).
    QStringList numberColumns(const Sql& sql, const QString& table) const;
    // The schema version of the clinic; 0 for a database that holds no clinic yet.
    int schemaVersion(const Sql& sql) const;
    void setSchemaVersion(const Sql& sql, int version) const;
    // What a new clinic database needs before its first table; run once, inside the
    // transaction that creates it. Nothing on the file.
    void prepareNewClinic(const Sql& sql) const;
    // Makes other workstations wait until this transaction ends before they migrate the schema
    // (on the file, the write lock of the transaction already does).
    void serialiseMigrations(const Sql& sql) const;
    // Makes other workstations wait, until this transaction ends, before they draw a number
    // stored in `table` (on the file, the write lock of the transaction already does).
    void serialiseNumbers(const Sql& sql, const QString& table) const;
    // Makes other workstations wait, until this transaction ends, before they change the row `id`
    // of `table` or take it the same way: the rows that belong to it (a plan's items) are then
    // read and written back as one. References to the row are not held up. On the file, the
    // write lock of the transaction already does.
    void serialiseRow(const Sql& sql, const QString& table, qint64 id) const;
    // The same for every row of `table` that meets `which`, taken in the order of their ids so
    // that two workstations taking the same rows never wait for each other. A row changed
    // meanwhile so that it no longer meets `which` is not held.
    void serialiseRows(const Sql& sql, const QString& table, const Condition& which) const;
    // Makes every committed write to a clinic table known to the other workstations: a
    // notification on kChangesChannel, sent when the transaction commits, whose payload is
    // "<table>:<patient id>" (the patient part empty for a row of no patient). Identical payloads
    // of one transaction arrive once. Replaces what an earlier run made, so that it also covers
    // tables added since; run inside the migration's transaction. Nothing on the file, where one
    // workstation works alone.
    void announceWrites(const Sql& sql) const;
    static constexpr const char* kChangesChannel = "clinic_changes";
    // The time stamp "yyyy-MM-dd HH:mm:ss" of the clinic's one clock: the server's when there is
    // one, so that every workstation dates and orders documents alike.
    QString now(const Sql& sql) const;

    // The kind of an error the engine reported.
    FailureKind kindOf(const QSqlError& error) const;

private:
    Engine engine_;
};

} // namespace clinic
