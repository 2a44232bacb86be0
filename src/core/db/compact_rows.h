#pragma once
// Rows held for long (the pages of a card list, up to the whole clinic): each page's values in one
// flat array, its column names once for all its rows. A Row map costs a tree node, a key and a
// value per column, about 100 bytes before the value's own text; here a value costs its QVariant
// (32 bytes) and nothing else. The store's long lists read their pages straight into them, each
// value by its column's index; a Row is built only for the row that is asked for (a card painted,
// a card clicked), and a list may keep only the columns it uses.

#include "core/db/sql.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace clinic {

class CompactRows {
public:
    CompactRows() = default;
    // `rows` as they are (every column any of them has).
    static CompactRows of(const Rows& rows);
    // Every row an executed query returns, with the columns a row map of it would have.
    static CompactRows read(QSqlQuery& query);

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // The row at `index` as the store gave it (the kept columns), or an empty row out of range.
    Row row(qsizetype index) const;
    // One value of the row at `index`: null when the row or its column is missing.
    QVariant value(qsizetype index, const QString& column) const;
    // Every row, as maps; taken from a temporary, the values move into them.
    Rows rows() const&;
    Rows rows() &&;

    // These rows with only `columns` of theirs (a row without one still has none).
    CompactRows only(QStringList columns) const;

    // The values of one row, by column name, for working out a figure from the others.
    class Values {
    public:
        QVariant value(const QString& column) const;

    private:
        friend class CompactRows;
        Values(const QStringList& columns, const QVariant* values) : columns_(columns), values_(values) {}
        const QStringList& columns_;
        const QVariant* values_;
    };
    // Sets `column` of every row (adding the column where the rows lack it) to `valueOf` the row.
    void setColumn(const QString& column, const std::function<QVariant(const Values&)>& valueOf);

    // Adds the rows of `more` after these. The rows held never move: appending a page costs
    // that page only.
    void append(CompactRows more);

private:
    // A run of rows read together, all with the same columns, named in a row map's key order
    // (so that a row's map is filled key after key at its end, without a search).
    struct Page {
        QStringList columns;
        QList<QVariant> values;   // row after row
        qsizetype rows = 0;
    };
    // The page holding the row at `index` (in range), and the row's place in it.
    std::pair<const Page*, qsizetype> locate(qsizetype index) const;
    void appendPage(Page page);

    QList<Page> pages_;
    QList<qsizetype> starts_;   // index of each page's first row
    qsizetype size_ = 0;
};

} // namespace clinic
