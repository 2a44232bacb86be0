/*
 * Values enter as QVariants, from maps in of() or from a query in read(), and Page::add packs each
 * into a cell, with its characters or odd value in the page's side stores. Each batch becomes one
 * page, and appendPage() records where it starts. Lookups check the range, find the page through
 * locate() and rebuild the value with Page::value(). only() and setColumn() work page by page and
 * keep row counts, so the recorded starts stay right.
 */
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
    // The sizes are equal by now, so c cannot run past the end of columns.
    for (auto it = row.keyBegin(); it != row.keyEnd(); ++it)
        if (*it != columns[c++])
            return false;
    return true;
}

// How a value of a type is held in its cell.
enum class Held { Integer, Real, Text, Beside };

// Page::value() must know each type listed here as a number: one missing there would fall to its
// default case, which takes the number for an index into others.
Held heldAs(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Held::Integer;
    case QMetaType::Double: return Held::Real;
    case QMetaType::QString: return Held::Text;
    default: return Held::Beside;
    }
}

} // namespace

void CompactRows::Page::add(const QVariant& value)
{
    // An invalid value leaves this cell at type 0, which later reads as a column the row lacks.
    Cell cell;
    if (value.isValid()) {
        cell.type = value.typeId();
        if (value.isNull()) {
            cell.length = kNull;
        } else {
            switch (heldAs(cell.type)) {
            case Held::Integer: cell.integer = value.toLongLong(); break;
            case Held::Real: cell.real = value.toDouble(); break;
            case Held::Text: {
                const QString& text = *static_cast<const QString*>(value.constData());
                // The offset is taken before the append: with "abc" already in texts, "de" gets at
                // 3 and length 2. An empty text gets length 0, which stays distinct from kNull.
                cell.at = texts.size();
                cell.length = int(text.size());
                texts.append(text);
                break;
            }
            case Held::Beside:
                cell.at = others.size();
                others.append(value);
                break;
            }
        }
    }
    cells.append(cell);
}

QVariant CompactRows::Page::value(const Cell& cell) const
{
    if (cell.type == QMetaType::UnknownType)
        return {};
    // Must come before the switch, since a null cell's payload was never set and would read as 0
    // or as others[0].
    if (cell.length == kNull)
        return QVariant(QMetaType(cell.type));   // a null of the column's type, as the driver gives it
    switch (cell.type) {
    case QMetaType::Bool: return bool(cell.integer);
    case QMetaType::Int: return int(cell.integer);
    case QMetaType::UInt: return uint(cell.integer);
    case QMetaType::ULongLong: return qulonglong(cell.integer);
    case QMetaType::LongLong: return qlonglong(cell.integer);
    case QMetaType::Double: return cell.real;
    case QMetaType::QString: return texts.mid(cell.at, cell.length);
    default: return others[cell.at];
    }
}

// Numbers, nulls and absent values are complete in their cell and are copied as is. Text and other
// cells hold places in the source page's stores, so they need new places in this page's.
void CompactRows::Page::addFrom(const Page& from, const Cell& cell)
{
    if (cell.type == QMetaType::UnknownType || cell.length == kNull) {
        cells.append(cell);
        return;
    }
    switch (heldAs(cell.type)) {
    case Held::Integer:
    case Held::Real: cells.append(cell); break;
    case Held::Text: {
        Cell text = cell;
        text.at = texts.size();
        texts.append(QStringView(from.texts).mid(cell.at, cell.length));
        cells.append(text);
        break;
    }
    case Held::Beside: add(from.others[cell.at]); break;
    }
}

CompactRows CompactRows::of(const Rows& rows)
{
    CompactRows out;
    if (rows.isEmpty())
        return out;
    // Every row of one statement has the same keys; a read that adds a key to some rows only
    // still loses nothing (the others have no value there, left out of their maps).
    Page page;
    page.columns = rows.first().keys();
    if (!std::all_of(rows.cbegin(), rows.cend(), [&page](const Row& row) { return hasColumns(row, page.columns); })) {
        for (const Row& row : rows)
            for (auto it = row.keyBegin(); it != row.keyEnd(); ++it)
                if (!page.columns.contains(*it))
                    page.columns << *it;
        // Key order must be restored after appending names: rows with keys a, c and then b give a,
        // c, b, sorted to a, b, c. Both row() and the binary search in setColumn() rely on it.
        page.columns.sort();
    }
    page.cells.reserve(rows.size() * page.columns.size());
    for (const Row& row : rows)
        for (const QString& column : std::as_const(page.columns))
            page.add(row.value(column));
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
            page.add(query.value(field));
        ++page.rows;
    }
    CompactRows out;
    // A result without rows leaves no page, so its column names are not kept either.
    if (page.rows > 0)
        out.appendPage(std::move(page));
    return out;
}

std::pair<const CompactRows::Page*, qsizetype> CompactRows::locate(qsizetype index) const
{
    // Finds the first page starting after index; the one before it holds the row. With starts 0
    // and 100, index 120 gives page 1, place 20, and index 100 gives page 1, place 0.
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
    for (qsizetype c = 0; c < page->columns.size(); ++c)
        if (const Cell& cell = page->cell(at, c); cell.type != QMetaType::UnknownType)
            out.insert(out.cend(), page->columns[c], page->value(cell));
    return out;
}

QVariant CompactRows::value(qsizetype index, const QString& column) const
{
    if (index < 0 || index >= size_)
        return {};
    const auto [page, at] = locate(index);
    const qsizetype c = page->columns.indexOf(column);
    return c < 0 ? QVariant() : page->value(page->cell(at, c));
}

Rows CompactRows::rows() const
{
    Rows out;
    out.reserve(size_);
    for (qsizetype i = 0; i < size_; ++i)
        out.append(row(i));
    return out;
}

CompactRows CompactRows::only(QStringList columns) const
{
    // Pages need key order, and a name asked for twice must give one column.
    columns.sort();
    columns.removeDuplicates();
    CompactRows out;
    for (const Page& page : pages_) {
        // Pages may differ in their columns, so positions are looked up once per page; -1 marks a
        // column the page lacks, which becomes a cell of type 0.
        QList<qsizetype> from;
        for (const QString& column : std::as_const(columns))
            from << page.columns.indexOf(column);
        Page kept;
        kept.columns = columns;
        kept.rows = page.rows;
        kept.cells.reserve(page.rows * columns.size());
        for (qsizetype r = 0; r < page.rows; ++r)
            for (const qsizetype c : std::as_const(from))
                kept.addFrom(page, c < 0 ? Cell() : page.cell(r, c));
        out.appendPage(std::move(kept));
    }
    return out;
}

QVariant CompactRows::Values::value(const QString& column) const
{
    const qsizetype c = page_.columns.indexOf(column);
    return c < 0 ? QVariant() : page_.value(page_.cell(row_, c));
}

void CompactRows::setColumn(const QString& column, const std::function<QVariant(const Values&)>& valueOf)
{
    for (Page& page : pages_) {
        const qsizetype existing = page.columns.indexOf(column);
        if (existing >= 0) {
            // Each row's cell is written over in place (a text's characters go after the others).
            for (qsizetype r = 0; r < page.rows; ++r) {
                // Worked out before the page changes, so valueOf still sees the column's old value
                // in this row.
                const QVariant value = valueOf(Values(page, r));
                page.add(value);
                // add() put the new cell at the end; it moves into its slot, such as 2 * 3 + 1 = 7
                // for row 2, column 1 of three. Replaced characters stay in texts until only()
                // rebuilds the page.
                page.cells[r * page.columns.size() + existing] = page.cells.takeLast();
            }
            continue;
        }
        // The page is written anew with the column in its place in key order; its other values
        // are carried over as they are.
        QStringList columns = page.columns;
        // With columns a and d, a new b gets position 1: one old cell goes before it in each row,
        // the rest after.
        const qsizetype c = std::lower_bound(columns.cbegin(), columns.cend(), column) - columns.cbegin();
        columns.insert(c, column);
        Page figured;
        figured.columns = columns;
        figured.rows = page.rows;
        // Both stores are copied whole, so the offsets in the carried cells stay valid and new
        // values land behind them.
        figured.texts = page.texts;
        figured.others = page.others;
        figured.cells.reserve(page.rows * columns.size());
        for (qsizetype r = 0; r < page.rows; ++r) {
            const auto row = page.cells.cbegin() + r * page.columns.size();
            std::copy(row, row + c, std::back_inserter(figured.cells));
            figured.add(valueOf(Values(page, r)));
            std::copy(row + c, row + page.columns.size(), std::back_inserter(figured.cells));
        }
        // The old page serves valueOf until its last row is done, and stays unchanged if valueOf
        // throws.
        page = std::move(figured);
    }
}

void CompactRows::append(CompactRows more)
{
    // The pages get new starts here, following the rows already held.
    for (Page& page : more.pages_)
        appendPage(std::move(page));
}

} // namespace clinic
