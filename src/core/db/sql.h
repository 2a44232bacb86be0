#pragma once
// Small helpers over QtSql: one statement with positional values, rows as maps,
// a nesting transaction guard and the errors the store raises.

#include "core/db/dialect.h"
#include "core/db/failure.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <stdexcept>

namespace clinic {

class CompactRows;

// One row: column name (or alias) to value.
using Row = QVariantMap;
using Rows = QList<Row>;

// Text of a field; a missing or null value reads as "".
QString text(const Row& row, const QString& column);
// Number of a field; a missing, null, non-numeric or non-finite value reads as 0.
double number(const Row& row, const QString& column);
double number(const QVariant& value);
qint64 integer(const Row& row, const QString& column);

// An error reported by the database itself, with the kind that SQLite's extended result code or
// the server's SQLSTATE gives it.
class DbError : public ClinicError {
public:
    // An error of the file, with SQLite's extended result code (-1 when unknown).
    DbError(const QString& message, int sqliteCode, const QString& statement);
    // An error of the server, or of reaching it, with the kind its SQLSTATE gives.
    DbError(FailureKind kind, const QString& message, const QString& statement);

    // The engine that raised it: a lock or a refused write is told as the file's or the server's.
    Engine engine() const { return engine_; }

    int sqliteCode() const { return code_; }            // extended result code, -1 when unknown
    int primaryCode() const { return code_ < 0 ? code_ : code_ & 0xff; }
    bool isConstraint() const { return primaryCode() == 19; }
    bool isForeignKey() const { return kind() == FailureKind::ForeignKey; }
    bool isUnique() const { return kind() == FailureKind::Unique; }
    QString statement() const { return statement_; }
    // The table of a delete that the database refused because rows point at it ("" otherwise);
    // set by Sql::deleteRow, which knows the table it was given.
    QString refusedDeleteOf() const { return refusedDeleteOf_; }

private:
    friend class Sql;
    Engine engine_;
    int code_;
    QString statement_;
    QString refusedDeleteOf_;
};

// A refusal of the store itself, with a short English message ("visit not found").
class StoreError : public ClinicError {
public:
    StoreError(FailureKind kind, const QString& message) : ClinicError(kind, message) {}
    explicit StoreError(const QString& message) : ClinicError(FailureKind::Refused, message) {}
};

// Runs statements on one connection. Every value is bound as a positional parameter; a bool is
// bound as 1 or 0, the clinic's flags being integers. On a server, a connection found lost is
// opened again before the next statement, so that the next save works once the server is back.
class Sql {
public:
    explicit Sql(QSqlDatabase db) : db_(std::move(db)), dialect_(Dialect::of(db_)) {}

    QSqlQuery exec(const QString& statement, const QVariantList& values = {}) const;
    Rows rows(const QString& statement, const QVariantList& values = {}) const;
    // The same rows held compactly, without a map per row (a long list's pages).
    CompactRows compactRows(const QString& statement, const QVariantList& values = {}) const;
    // rows or compactRows, for a read that serves both a whole list and its pages.
    template <typename Result>
    Result read(const QString& statement, const QVariantList& values = {}) const;
    // The first row, or an empty map when there is none.
    Row row(const QString& statement, const QVariantList& values = {}) const;
    // The first column of the first row, or a null QVariant.
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const;
    // Runs an INSERT and returns the new row's id.
    qint64 insert(const QString& statement, const QVariantList& values = {}) const;
    // Deletes one row by id; a refusal by a foreign key names the table (a fixed name, never input).
    void deleteRow(const QString& table, qint64 id) const;

    // The clinic's one clock, "yyyy-MM-dd HH:mm:ss" (the server's on a server).
    QString now() const { return dialect_.now(*this); }

    QSqlDatabase database() const { return db_; }
    const Dialect& dialect() const { return dialect_; }

private:
    QSqlDatabase db_;
    Dialect dialect_;
};

template <>
Rows Sql::read<Rows>(const QString& statement, const QVariantList& values) const;
template <>
CompactRows Sql::read<CompactRows>(const QString& statement, const QVariantList& values) const;

// Sets `column` of every row to `valueOf` the row, as CompactRows::setColumn does for compact
// ones: a figure worked out by one function from either kind of rows.
template <typename ValueOf>
void setColumn(Rows& rows, const QString& column, const ValueOf& valueOf)
{
    for (Row& row : rows)
        row.insert(column, valueOf(std::as_const(row)));
}

// Reads every row of an executed query into maps.
Rows readRows(QSqlQuery& query);

// The columns of an executed query as a row map has them: names in the map's key order, each
// with the index of the field it is read from; of two columns of one name the later one stays,
// as with a map filled column by column.
struct ResultColumns {
    QStringList names;
    QList<int> fields;
};
ResultColumns resultColumns(const QSqlQuery& query);

// A locked file waits this long for the other program before failing with FailureKind::Busy,
// so that the window never freezes for long.
constexpr int kBusyTimeoutMs = 1000;

// Opens a connection on `path` with the settings every connection of the clinic uses (foreign
// keys, full sync, page cache, busy timeout). Throws DbError when the file cannot be opened.
QSqlDatabase openConnection(const QString& connectionName, const QString& path, bool readOnly = false);
// Applies the per-connection settings of its engine again, after the connection was (re)opened.
void configureConnection(const QSqlDatabase& db);
// Removes a connection opened by openConnection, closing it first.
void closeConnection(const QString& connectionName);

// A write transaction (Dialect::beginWrite) ... COMMIT on one connection. A guard opened while another is open on the
// same connection joins it: only the outermost one commits. A guard destroyed without commit()
// rolls back (the outermost) or dooms the enclosing transaction (an inner one). The connection
// is never left inside a transaction: when the ROLLBACK fails and the transaction is still open,
// the connection is closed (which ends it) and opened again.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    bool isOutermost() const { return outermost_; }

    // True while a guard is open on the connection.
    static bool isOpen(const QSqlDatabase& db);

private:
    QSqlDatabase db_;
    bool outermost_ = false;
    bool done_ = false;
};

namespace testing {
// Makes the next `count` rollbacks of Transaction guards fail as a failing disk would, to prove
// that the guard still leaves its connection outside any transaction.
void failNextRollbacks(int count);
} // namespace testing

} // namespace clinic
