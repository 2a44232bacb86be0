#pragma once
// Small helpers over QtSql: one statement with positional values, rows as maps,
// a nesting transaction guard and the errors the store raises.

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <stdexcept>

namespace clinic {

// One row: column name (or alias) to value.
using Row = QVariantMap;
using Rows = QList<Row>;

// Text of a field; a missing or null value reads as "".
QString text(const Row& row, const QString& column);
// Number of a field; a missing, null or non-numeric value reads as 0.
double number(const Row& row, const QString& column);
qint64 integer(const Row& row, const QString& column);

// An error reported by the database itself. It keeps SQLite's result code so that a
// caller can tell a refused write (constraint) from a broken file.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int sqliteCode, const QString& statement);

    int sqliteCode() const { return code_; }            // extended result code, -1 when unknown
    int primaryCode() const { return code_ & 0xff; }    // SQLITE_CONSTRAINT is 19
    bool isConstraint() const { return primaryCode() == 19; }
    // The driver reports primary codes only, so the kind of constraint is read from the text.
    bool isForeignKey() const;
    bool isUnique() const;
    QString message() const { return message_; }
    QString statement() const { return statement_; }

private:
    int code_;
    QString message_;
    QString statement_;
};

// A refusal of the store itself, with a short English message ("visit not found").
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Runs statements on one connection. Every value is bound as a positional parameter.
class Sql {
public:
    explicit Sql(QSqlDatabase db) : db_(std::move(db)) {}

    QSqlQuery exec(const QString& statement, const QVariantList& values = {}) const;
    Rows rows(const QString& statement, const QVariantList& values = {}) const;
    // The first row, or an empty map when there is none.
    Row row(const QString& statement, const QVariantList& values = {}) const;
    // The first column of the first row, or a null QVariant.
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const;
    // Runs an INSERT and returns the new row's id.
    qint64 insert(const QString& statement, const QVariantList& values = {}) const;

    QSqlDatabase database() const { return db_; }

private:
    QSqlDatabase db_;
};

// Reads every row of an executed query into maps.
Rows readRows(QSqlQuery& query);

// BEGIN IMMEDIATE ... COMMIT on one connection. A guard opened while another is open on the
// same connection joins it: only the outermost one commits. A guard destroyed without commit()
// rolls back (the outermost) or dooms the enclosing transaction (an inner one).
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

} // namespace clinic
