#include "core/db/clinic_copy.h"

#include "core/db/history_marks.h"
#include "core/db/sql.h"
#include "core/format/format.h"

#include <QSet>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace clinic {

namespace {

// Rows per INSERT: well under both engines' limits on bound values for the widest table.
constexpr int kRowsPerInsert = 200;

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Copies every row of `table` from `from`, in the order of the ids: the columns both sides have
// (a copy of an older schema leaves the newer columns to their defaults).
void copyRows(const Sql& from, const Sql& to, const QString& table)
{
    const QStringList present = from.dialect().columns(from, table);
    QStringList columns = to.dialect().columns(to, table);
    columns.removeIf([&](const QString& c) { return !present.contains(c); });
    const QSet<QString> numbers = [&] {
        const QStringList list = to.dialect().numberColumns(to, table);
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    QStringList names;
    for (const QString& c : columns)
        names << quoted(c);
    const QString select = QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(names.join(QStringLiteral(", ")), quoted(table));
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quoted(table), names.join(QStringLiteral(", ")));
    const QString tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');

    QSqlQuery query = from.exec(select);
    QVariantList values;
    int pending = 0;
    const auto flush = [&] {
        if (pending == 0)
            return;
        QStringList tuples(pending, tuple);
        to.exec(head + tuples.join(QStringLiteral(", ")), values);
        values.clear();
        pending = 0;
    };
    while (query.next()) {
        for (int i = 0; i < columns.size(); ++i) {
            QVariant value = query.value(i);
            // SQLite keeps the empty text a form left in a number column; a number column of the
            // server holds no text, and the empty text was never a number.
            if (numbers.contains(columns.at(i)) && value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
                value = QVariant(QMetaType(QMetaType::LongLong));
            values << value;
        }
        if (++pending == kRowsPerInsert)
            flush();
    }
    flush();
}

} // namespace

QStringList ClinicCopy::tablesInFileOrder(const Sql& file)
{
    QStringList tables;
    for (const Row& r : file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                 "AND name NOT LIKE 'sqlite_%' ORDER BY rowid")))
        tables << text(r, QStringLiteral("name"));
    return tables;
}

void ClinicCopy::fileToServer(const Sql& from, const Sql& to)
{
    const Rows tables = from.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                                 "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    for (const Row& t : tables) {
        const QString table = text(t, QStringLiteral("name"));
        to.exec(to.dialect().definition(text(t, QStringLiteral("sql"))));
        copyRows(from, to, table);
        // Strict function: a table without an identity (the clinic's profile) gets null, no error.
        to.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), (SELECT COALESCE(MAX(id), 0) + 1 FROM %1), false)")
                    .arg(quoted(table)),
                {table});
    }
    // Indexes last: filled once rather than row by row.
    for (const Row& i : from.rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                                 "ORDER BY rowid")))
        to.exec(to.dialect().definition(text(i, QStringLiteral("sql"))));
}

void ClinicCopy::serverToFile(const Sql& from, const Sql& to)
{
    const QStringList tables = tablesInFileOrder(to);
    // Emptied from the last table back, so that no row is left pointing at a removed one.
    for (auto table = tables.crbegin(); table != tables.crend(); ++table)
        to.exec(QStringLiteral("DELETE FROM %1").arg(quoted(*table)));
    to.exec(QStringLiteral("DELETE FROM sqlite_sequence"));
    const QStringList onServer = from.dialect().tables(from);
    for (const QString& table : tables) {
        if (onServer.contains(table))
            copyRows(from, to, table);
    }
    // The copy holds what the server held: the identity came with the rows, the generation and
    // the last write (which the file's triggers raised while the rows went in) are the server's.
    if (onServer.contains(QString::fromLatin1(HistoryMarks::kTable)))
        HistoryMarks::carryCount(from, to);
    // A server not yet migrated gives a copy of its own version, which opening migrates.
    to.dialect().setSchemaVersion(to, from.dialect().schemaVersion(from));
}

QMap<QString, ClinicCopy::Figures> ClinicCopy::figures(const Sql& sql, const QStringList& tables)
{
    QMap<QString, Figures> out;
    for (const QString& table : tables) {
        QStringList sums;
        for (const QString& column : sql.dialect().numberColumns(sql, table))
            sums << QStringLiteral("TOTAL(%1)").arg(quoted(column));
        const Row row = sql.row(QStringLiteral("SELECT COUNT(*) AS n, %1 AS s FROM %2")
                                    .arg(sums.isEmpty() ? QStringLiteral("0") : sums.join(QStringLiteral(" + ")), quoted(table)));
        out.insert(table, {integer(row, QStringLiteral("n")), round2(number(row, QStringLiteral("s")))});
    }
    return out;
}

} // namespace clinic
