#pragma once
// Rows held for long (the pages of a card list, up to the whole clinic): each page's values in one
// flat array, its column names once for all its rows. A Row map costs a tree node, a key and a
// value per column, about 100 bytes before the value's own text; here a value costs its QVariant
// (32 bytes) and nothing else. A Row is built only for the row that is asked for (a card painted,
// a card clicked), and a list may keep only the columns it uses.

#include "core/db/sql.h"

#include <QList>
#include <QStringList>

namespace clinic {

class CompactRows {
public:
    CompactRows() = default;
    // `rows` with only `columns` of theirs, in that order (a row without one still has none);
    // every column of the rows when `columns` is empty.
    static CompactRows of(const Rows& rows, const QStringList& columns = {});

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // The row at `index` as the store gave it (the kept columns), or an empty row out of range.
    Row row(qsizetype index) const;
    // One value of the row at `index`: null when the row or its column is missing.
    QVariant value(qsizetype index, const QString& column) const;
    // Every row, as maps.
    Rows rows() const;

    // Adds the rows of `more` after these. The rows held never move: appending a page costs
    // that page only.
    void append(CompactRows more);

private:
    // A run of rows read together, all with the same columns.
    struct Page {
        QStringList columns;
        QList<QVariant> values;   // row after row
        qsizetype rows = 0;
    };
    // The page holding the row at `index` (in range), and the row's place in it.
    std::pair<const Page*, qsizetype> locate(qsizetype index) const;

    QList<Page> pages_;
    QList<qsizetype> starts_;   // index of each page's first row
    qsizetype size_ = 0;
};

} // namespace clinic
