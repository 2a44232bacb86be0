#include "core/db/sql.h"

#include "core/db/compact_rows.h"
#include "core/db/server_link.h"

#include <QAtomicInt>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <map>

namespace clinic {

QString text(const Row& row, const QString& column)
{
    const QVariant v = row.value(column);
    return v.isNull() ? QString() : v.toString();
}

double number(const Row& row, const QString& column)
{
    return number(row.value(column));
}

double number(const QVariant& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    // "inf" and "nan" read as numbers to Qt; an amount is never one of them.
    return ok && std::isfinite(d) ? d : 0.0;
}

qint64 integer(const Row& row, const QString& column)
{
    bool ok = false;
    const qint64 i = row.value(column).toLongLong(&ok);
    return ok ? i : 0;
}

DbError::DbError(const QString& message, int sqliteCode, const QString& statement)
    : ClinicError(failureKindOfSqliteCode(sqliteCode), message), engine_(Engine::File), code_(sqliteCode), statement_(statement)
{
}

DbError::DbError(FailureKind kind, const QString& message, const QString& statement)
    : ClinicError(kind, message), engine_(Engine::Server), code_(-1), statement_(statement)
{
}

namespace {

[[noreturn]] void raise(const QSqlDatabase& db, const QSqlError& error, const QString& statement)
{
    QString message = error.databaseText().trimmed();
    if (message.isEmpty())
        message = error.text().trimmed();
    const Dialect dialect = Dialect::of(db);
    if (!dialect.onServer()) {
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok);
        throw DbError(message, ok ? code : -1, statement);
    }
    const FailureKind kind = dialect.kindOf(error);
    // A lost connection is closed, which also ends its transaction; the next statement opens it
    // again.
    if (kind == FailureKind::ServerUnreachable) {
        QSqlDatabase lost = db;
        lost.close();
        ServerLink::instance().markLost();
    }
    throw DbError(kind, message, statement);
}

// The clinic's flags are integer columns; the server takes no boolean for them. No text of the
// clinic holds a NUL character, which the server's text cannot hold: it is dropped on both engines.
QVariant boundValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
        return QString(value.toString()).remove(QChar(0));
    return value;
}

// The statement with each "?" outside quotes replaced by its value written as a literal by the
// driver's own escaping (PQescapeStringConn for text, PQescapeByteaConn for bytes): the same
// literals the driver itself sends to EXECUTE a prepared statement, in one round trip to the
// server instead of three (PREPARE, EXECUTE, DEALLOCATE).
QString withLiterals(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QString out;
    out.reserve(statement.size() + values.size() * 8);
    qsizetype next = 0;
    QChar quote;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c != QLatin1Char('?')) {
            out += c;
            continue;
        }
        if (next >= values.size())
            throw StoreError(QStringLiteral("more placeholders than values in: %1").arg(statement));
        const QVariant value = boundValue(values.at(next++));
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        out += db.driver()->formatValue(field);
    }
    if (next != values.size())
        throw StoreError(QStringLiteral("more values than placeholders in: %1").arg(statement));
    return out;
}

// Before a statement on a server: refused at once while the link is down. A connection that
// lived through a loss of the link is closed, since its socket may be dead without knowing it;
// inside a transaction that loss already ended, the statement is refused too, so that the rest
// of the write never runs outside it. A closed connection is opened again.
void readyOnServer(QSqlDatabase& db)
{
    const ServerLink& link = ServerLink::instance();
    link.refuseWhileDown();
    static thread_local QHash<QString, int> lossesSeen;
    const int losses = link.losses();
    const auto seen = lossesSeen.constFind(db.connectionName());
    if (seen != lossesSeen.cend() && *seen != losses && db.isOpen()) {
        if (Transaction::isOpen(db))
            throw DbError(FailureKind::ServerUnreachable, QStringLiteral("the connection to the server was lost during the write"),
                          QString());
        db.close();
    }
    lossesSeen.insert(db.connectionName(), losses);
    if (db.isOpen())
        return;
    if (!db.open())
        throw DbError(FailureKind::ServerUnreachable, db.lastError().text().trimmed(), QString());
    configureConnection(db);
}

} // namespace

ResultColumns resultColumns(const QSqlQuery& query)
{
    const QSqlRecord rec = query.record();
    std::map<QString, int> lastOfName;
    for (int i = 0; i < rec.count(); ++i)
        lastOfName[rec.fieldName(i)] = i;
    ResultColumns columns;
    for (const auto& [name, field] : lastOfName) {
        columns.names << name;
        columns.fields << field;
    }
    return columns;
}

Rows readRows(QSqlQuery& query)
{
    // Column names are read once per statement and shared by every row's keys. Each row's map is
    // filled in the order of its keys, every key at the end without a search.
    const ResultColumns columns = resultColumns(query);
    Rows out;
    while (query.next()) {
        Row row;
        for (qsizetype c = 0; c < columns.names.size(); ++c)
            row.insert(row.cend(), columns.names.at(c), query.value(columns.fields.at(c)));
        out.append(std::move(row));
    }
    return out;
}

QSqlQuery Sql::exec(const QString& statement, const QVariantList& values) const
{
    QSqlDatabase db = db_;
    if (dialect_.onServer())
        readyOnServer(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (dialect_.onServer()) {
        if (!query.exec(withLiterals(db, statement, values)))
            raise(db, query.lastError(), statement);
        return query;
    }
    if (!query.prepare(statement))
        raise(db, query.lastError(), statement);
    for (const QVariant& v : values)
        query.addBindValue(boundValue(v));
    if (!query.exec())
        raise(db, query.lastError(), statement);
    return query;
}

Rows Sql::rows(const QString& statement, const QVariantList& values) const
{
    QSqlQuery query = exec(statement, values);
    return readRows(query);
}

CompactRows Sql::compactRows(const QString& statement, const QVariantList& values) const
{
    QSqlQuery query = exec(statement, values);
    return CompactRows::read(query);
}

template <>
Rows Sql::read<Rows>(const QString& statement, const QVariantList& values) const
{
    return rows(statement, values);
}

template <>
CompactRows Sql::read<CompactRows>(const QString& statement, const QVariantList& values) const
{
    return compactRows(statement, values);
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
    if (dialect_.onServer()) {
        QSqlQuery query = exec(statement + dialect_.returningId(), values);
        return query.next() ? query.value(0).toLongLong() : 0;
    }
    QSqlQuery query = exec(statement, values);
    return query.lastInsertId().toLongLong();
}

void Sql::deleteRow(const QString& table, qint64 id) const
{
    try {
        exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {id});
    } catch (DbError& error) {
        if (error.isForeignKey())
            error.refusedDeleteOf_ = table;
        throw;
    }
}

QSqlDatabase openConnection(const QString& connectionName, const QString& path, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open())
        raise(db, db.lastError(), QString());
    try {
        configureConnection(db);
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

void configureConnection(const QSqlDatabase& db)
{
    const Sql sql(db);
    for (const QString& setting : sql.dialect().connectionSettings())
        sql.exec(setting);
}

void closeConnection(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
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
        const Sql sql(db_);
        sql.exec(sql.dialect().beginWrite());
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

namespace {

QAtomicInt rollbacksToFail;

bool rollback(QSqlDatabase& db)
{
    int pending = rollbacksToFail.loadRelaxed();
    while (pending > 0) {
        if (rollbacksToFail.testAndSetRelaxed(pending, pending - 1))
            return false;
        pending = rollbacksToFail.loadRelaxed();
    }
    // A server connection closed when it was lost has no transaction left to end.
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    return query.exec(QStringLiteral("ROLLBACK"));
}

// A deferred BEGIN succeeds only outside a transaction; it takes no lock and is ended at once.
bool insideTransaction(QSqlDatabase& db)
{
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("BEGIN")))
        return true;
    probe.exec(QStringLiteral("ROLLBACK"));
    return false;
}

} // namespace

namespace testing {
void failNextRollbacks(int count) { rollbacksToFail.storeRelaxed(count); }
} // namespace testing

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
    // An error such as a full disk may have ended the transaction already; the ROLLBACK then
    // fails harmlessly. One that fails with the transaction still open would make every later
    // BEGIN fail: closing the connection always ends its transaction. A server connection whose
    // ROLLBACK fails is lost: it stays closed until the next statement opens it again.
    if (rollback(db_))
        return;
    if (Dialect::of(db_).onServer()) {
        db_.close();
        return;
    }
    if (!insideTransaction(db_))
        return;
    db_.close();
    if (db_.open()) {
        try {
            configureConnection(db_);
        } catch (const DbError&) {
            // The next statement reports what is wrong with the file.
        }
    }
}

} // namespace clinic
