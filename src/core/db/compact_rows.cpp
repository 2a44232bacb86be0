#include "core/db/compact_rows.h"

#include <algorithm>
#include <iterator>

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

CompactRows CompactRows::of(const Rows& rows)
{
    CompactRows out;
    if (rows.isEmpty())
        return out;
    // Every row of one statement has the same keys; a read that adds a key to some rows only
    // still loses nothing (the others hold an invalid value there, left out of their maps).
    Page page;
    page.columns = rows.first().keys();
    if (!std::all_of(rows.cbegin(), rows.cend(), [&page](const Row& row) { return hasColumns(row, page.columns); })) {
        for (const Row& row : rows)
            for (auto it = row.keyBegin(); it != row.keyEnd(); ++it)
                if (!page.columns.contains(*it))
                    page.columns << *it;
        page.columns.sort();
    }
    page.values.reserve(rows.size() * page.columns.size());
    for (const Row& row : rows)
        for (const QString& column : std::as_const(page.columns))
            page.values.append(row.value(column));
    page.rows = rows.size();
    out.appendPage(std::move(page));
    return out;
}

CompactRows CompactRows::read(QSqlQuery& query)
{
    const ResultColumns columns = resultColumns(query);
    Page page;
    page.columns = columns.names;
    while (query.next()) {
        for (const int field : columns.fields)
            page.values.append(query.value(field));
        ++page.rows;
    }
    CompactRows out;
    if (page.rows > 0)
        out.appendPage(std::move(page));
    return out;
}

std::pair<const CompactRows::Page*, qsizetype> CompactRows::locate(qsizetype index) const
{
    const auto after = std::upper_bound(starts_.cbegin(), starts_.cend(), index);
    const qsizetype page = (after - starts_.cbegin()) - 1;
    return {&pages_[page], index - starts_[page]};
}

void CompactRows::appendPage(Page page)
{
    starts_ << size_;
    size_ += page.rows;
    pages_ << std::move(page);
}

Row CompactRows::row(qsizetype index) const
{
    Row out;
    if (index < 0 || index >= size_)
        return out;
    const auto [page, at] = locate(index);
    const qsizetype first = at * page->columns.size();
    // A kept column the row did not have stays out of it (a null of the database is a valid value).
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

Rows CompactRows::rows() const&
{
    Rows out;
    out.reserve(size_);
    for (qsizetype i = 0; i < size_; ++i)
        out.append(row(i));
    return out;
}

Rows CompactRows::rows() &&
{
    Rows out;
    out.reserve(size_);
    for (Page& page : pages_) {
        QVariant* value = page.values.data();
        for (qsizetype r = 0; r < page.rows; ++r) {
            Row row;
            for (const QString& column : std::as_const(page.columns)) {
                if (value->isValid())
                    row.insert(row.cend(), column, std::move(*value));
                ++value;
            }
            out.append(std::move(row));
        }
        page.values = {};
    }
    *this = {};
    return out;
}

CompactRows CompactRows::only(QStringList columns) const
{
    columns.sort();
    columns.removeDuplicates();
    CompactRows out;
    for (const Page& page : pages_) {
        QList<qsizetype> from;
        for (const QString& column : std::as_const(columns))
            from << page.columns.indexOf(column);
        Page kept;
        kept.columns = columns;
        kept.rows = page.rows;
        kept.values.reserve(page.rows * columns.size());
        for (qsizetype r = 0; r < page.rows; ++r)
            for (const qsizetype c : std::as_const(from))
                kept.values.append(c < 0 ? QVariant() : page.values[r * page.columns.size() + c]);
        out.appendPage(std::move(kept));
    }
    return out;
}

QVariant CompactRows::Values::value(const QString& column) const
{
    const qsizetype c = columns_.indexOf(column);
    return c < 0 ? QVariant() : values_[c];
}

void CompactRows::setColumn(const QString& column, const std::function<QVariant(const Values&)>& valueOf)
{
    for (Page& page : pages_) {
        qsizetype c = page.columns.indexOf(column);
        if (c < 0) {
            // The new column takes its place in key order: every row is laid out again once.
            c = std::lower_bound(page.columns.cbegin(), page.columns.cend(), column) - page.columns.cbegin();
            const qsizetype width = page.columns.size();
            QList<QVariant> values;
            values.reserve(page.rows * (width + 1));
            for (qsizetype r = 0; r < page.rows; ++r) {
                const auto row = page.values.cbegin() + r * width;
                std::copy(row, row + c, std::back_inserter(values));
                values.append(QVariant());
                std::copy(row + c, row + width, std::back_inserter(values));
            }
            page.columns.insert(c, column);
            page.values = std::move(values);
        }
        const qsizetype width = page.columns.size();
        for (qsizetype r = 0; r < page.rows; ++r) {
            QVariant* row = page.values.data() + r * width;
            row[c] = valueOf(Values(page.columns, row));
        }
    }
}

void CompactRows::append(CompactRows more)
{
    for (Page& page : more.pages_)
        appendPage(std::move(page));
}

} // namespace clinic
