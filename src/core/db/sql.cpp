#include "core/db/sql.h"

#include <QHash>
#include <QSqlError>
#include <QSqlRecord>

namespace clinic {

QString text(const Row& row, const QString& column)
{
    const QVariant v = row.value(column);
    return v.isNull() ? QString() : v.toString();
}

double number(const Row& row, const QString& column)
{
    bool ok = false;
    const double d = row.value(column).toDouble(&ok);
    return ok ? d : 0.0;
}

qint64 integer(const Row& row, const QString& column)
{
    bool ok = false;
    const qint64 i = row.value(column).toLongLong(&ok);
    return ok ? i : 0;
}

DbError::DbError(const QString& message, int sqliteCode, const QString& statement)
    : std::runtime_error(message.toStdString()), code_(sqliteCode), message_(message), statement_(statement)
{
}

bool DbError::isForeignKey() const
{
    return code_ == 787 || (isConstraint() && message_.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive));
}

bool DbError::isUnique() const
{
    return code_ == 2067 || code_ == 1555 || (isConstraint() && message_.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive));
}

namespace {

[[noreturn]] void raise(const QSqlError& error, const QString& statement)
{
    bool ok = false;
    int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        code = -1;
    QString message = error.databaseText();
    if (message.isEmpty())
        message = error.text();
    throw DbError(message, code, statement);
}

} // namespace

Rows readRows(QSqlQuery& query)
{
    // Column names are read once per statement and shared by every row's keys.
    const QSqlRecord rec = query.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    Rows out;
    while (query.next()) {
        Row row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), query.value(i));
        out.append(std::move(row));
    }
    return out;
}

QSqlQuery Sql::exec(const QString& statement, const QVariantList& values) const
{
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        raise(query.lastError(), statement);
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        raise(query.lastError(), statement);
    return query;
}

Rows Sql::rows(const QString& statement, const QVariantList& values) const
{
    QSqlQuery query = exec(statement, values);
    return readRows(query);
}

Row Sql::row(const QString& statement, const QVariantList& values) const
{
    QSqlQuery query = exec(statement, values);
    Row out;
    if (query.next()) {
        const QSqlRecord rec = query.record();
        for (int i = 0; i < rec.count(); ++i)
            out.insert(rec.fieldName(i), rec.value(i));
    }
    return out;
}

QVariant Sql::scalar(const QString& statement, const QVariantList& values) const
{
    QSqlQuery query = exec(statement, values);
    return query.next() ? query.value(0) : QVariant();
}

qint64 Sql::insert(const QString& statement, const QVariantList& values) const
{
    QSqlQuery query = exec(statement, values);
    return query.lastInsertId().toLongLong();
}

// Per connection: how many guards are open and whether an inner one failed.
namespace {
struct TxState {
    int depth = 0;
    bool doomed = false;
};
QHash<QString, TxState>& txStates()
{
    static thread_local QHash<QString, TxState> states;
    return states;
}
} // namespace

bool Transaction::isOpen(const QSqlDatabase& db)
{
    return txStates().value(db.connectionName()).depth > 0;
}

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db))
{
    TxState& state = txStates()[db_.connectionName()];
    if (state.depth == 0) {
        Sql(db_).exec(QStringLiteral("BEGIN IMMEDIATE"));
        state.doomed = false;
        outermost_ = true;
    }
    ++state.depth;
}

void Transaction::commit()
{
    if (done_)
        return;
    TxState& state = txStates()[db_.connectionName()];
    if (!outermost_) {
        done_ = true;
        --state.depth;
        return;
    }
    if (state.doomed)
        throw StoreError(QStringLiteral("transaction was rolled back by an inner failure"));
    Sql(db_).exec(QStringLiteral("COMMIT"));
    done_ = true;
    state.depth = 0;
}

Transaction::~Transaction()
{
    if (done_)
        return;
    TxState& state = txStates()[db_.connectionName()];
    if (!outermost_) {
        --state.depth;
        state.doomed = true;
        return;
    }
    state.depth = 0;
    state.doomed = false;
    QSqlQuery rollback(db_);
    rollback.exec(QStringLiteral("ROLLBACK"));
}

} // namespace clinic
