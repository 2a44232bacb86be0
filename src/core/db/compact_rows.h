#pragma once
// Rows held for long (the pages of a card list, up to the whole clinic): each page's values in one
// flat array of 16-byte cells, its texts' characters in one buffer, its column names once for all
// its rows. A Row map costs a tree node, a key and a value per column, about 100 bytes before the
// value's own text, and each text its own allocation; here a number costs its cell and a text its
// cell and its characters, and a page a few allocations. The store's long lists read their pages
// straight into them, each value by its column's index; a Row is built only for the row that is
// asked for (a card painted, a card clicked), and a list may keep only the columns it uses.

#include "core/db/sql.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace clinic {

class CompactRows {
    struct Page;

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
    // Every row, as maps.
    Rows rows() const;

    // These rows with only `columns` of theirs (a row without one still has none).
    CompactRows only(QStringList columns) const;

    // The values of one row, by column name, for working out a figure from the others.
    class Values {
    public:
        QVariant value(const QString& column) const;

    private:
        friend class CompactRows;
        Values(const Page& page, qsizetype row) : page_(page), row_(row) {}
        const Page& page_;
        qsizetype row_;
    };
    // Sets `column` of every row (adding the column where the rows lack it) to `valueOf` the row.
    void setColumn(const QString& column, const std::function<QVariant(const Values&)>& valueOf);

    // Adds the rows of `more` after these. The rows held never move: appending a page costs
    // that page only.
    void append(CompactRows more);

private:
    // One value as it was read, of its own type: a number in place, a text as its place in the
    // page's characters, any other value as its place beside them. A cell of type 0 is a column
    // the row did not have; a null keeps its type, as the driver gives it.
    struct Cell {
        int type = 0;   // QMetaType id
        int length = 0; // a text's length; kNull for a null
        union {
            qint64 integer = 0; // bool and the integer types
            double real;
            qsizetype at;       // a text's first character, or another value's index
        };
    };
    static constexpr int kNull = -1;

    // A run of rows read together, all with the same columns, named in a row map's key order
    // (so that a row's map is filled key after key at its end, without a search).
    struct Page {
        QStringList columns;
        QList<Cell> cells;      // row after row
        QString texts;          // the characters of every text cell
        QList<QVariant> others; // values neither numbers nor texts (rare: a blob, a date)
        qsizetype rows = 0;

        void add(const QVariant& value);
        // The value in `cell` of `from`, added to this page.
        void addFrom(const Page& from, const Cell& cell);
        QVariant value(const Cell& cell) const;
        const Cell& cell(qsizetype row, qsizetype column) const { return cells[row * columns.size() + column]; }
    };

    // The page holding the row at `index` (in range), and the row's place in it.
    std::pair<const Page*, qsizetype> locate(qsizetype index) const;
    void appendPage(Page page);

    QList<Page> pages_;
    QList<qsizetype> starts_; // index of each page's first row
    qsizetype size_ = 0;
};

// The compact rows' counterpart of setColumn on maps (sql.h).
template <typename ValueOf>
void setColumn(CompactRows& rows, const QString& column, const ValueOf& valueOf)
{
    rows.setColumn(column, valueOf);
}

} // namespace clinic
