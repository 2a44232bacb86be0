#include "core/db/compact_rows.h"

#include <algorithm>

namespace clinic {

namespace {

// Whether the keys of `row` are `columns`, in the same order.
bool hasColumns(const Row& row, const QStringList& columns)
{
    if (row.size() != columns.size())
        return false;
    qsizetype c = 0;
    for (auto it = row.keyBegin(); it != row.keyEnd(); ++it)
        if (*it != columns[c++])
            return false;
    return true;
}

} // namespace

CompactRows CompactRows::of(const Rows& rows, const QStringList& columns)
{
    CompactRows out;
    if (rows.isEmpty())
        return out;
    Page page;
    if (!columns.isEmpty()) {
        page.columns = columns;
    } else {
        // Every row of one statement has the same keys; a read that adds a key to some rows only
        // still loses nothing.
        page.columns = rows.first().keys();
        for (const Row& row : rows)
            if (!hasColumns(row, page.columns))
                for (auto it = row.keyBegin(); it != row.keyEnd(); ++it)
                    if (!page.columns.contains(*it))
                        page.columns << *it;
    }
    page.values.reserve(rows.size() * page.columns.size());
    for (const Row& row : rows)
        for (const QString& column : std::as_const(page.columns))
            page.values.append(row.value(column));
    page.rows = rows.size();
    out.size_ = page.rows;
    out.starts_ << 0;
    out.pages_ << std::move(page);
    return out;
}

std::pair<const CompactRows::Page*, qsizetype> CompactRows::locate(qsizetype index) const
{
    const auto after = std::upper_bound(starts_.cbegin(), starts_.cend(), index);
    const qsizetype page = (after - starts_.cbegin()) - 1;
    return {&pages_[page], index - starts_[page]};
}

Row CompactRows::row(qsizetype index) const
{
    Row out;
    if (index < 0 || index >= size_)
        return out;
    const auto [page, at] = locate(index);
    const qsizetype first = at * page->columns.size();
    // In the map's own order (the store's columns) each key goes at the end, without a search. A
    // kept column the row did not have stays out of it (a null of the database is a valid value).
    for (qsizetype c = 0; c < page->columns.size(); ++c)
        if (const QVariant& value = page->values[first + c]; value.isValid())
            out.insert(out.cend(), page->columns[c], value);
    return out;
}

QVariant CompactRows::value(qsizetype index, const QString& column) const
{
    if (index < 0 || index >= size_)
        return {};
    const auto [page, at] = locate(index);
    const qsizetype c = page->columns.indexOf(column);
    return c < 0 ? QVariant() : page->values[at * page->columns.size() + c];
}

Rows CompactRows::rows() const
{
    Rows out;
    out.reserve(size_);
    for (qsizetype i = 0; i < size_; ++i)
        out.append(row(i));
    return out;
}

void CompactRows::append(CompactRows more)
{
    for (qsizetype p = 0; p < more.pages_.size(); ++p) {
        starts_ << size_ + more.starts_[p];
        pages_ << std::move(more.pages_[p]);
    }
    size_ += more.size_;
}

} // namespace clinic
