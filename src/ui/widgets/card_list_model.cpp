#include "ui/widgets/card_list_model.h"

#include "ui/widgets/failure_message.h"

#include <QScopedValueRollback>

#include <exception>

namespace clinic {

CardListModel::CardListModel(CardTextOf cardOf, QObject* parent) : QAbstractListModel(parent), cardOf_(std::move(cardOf)) {}

CardListModel::PageRead CardListModel::whole(std::function<Rows()> read)
{
    return [read = std::move(read)](std::optional<qint64> beforeId, int) {
        return beforeId ? CompactRows() : CompactRows::of(read());
    };
}

void CardListModel::setRows(Rows rows)
{
    CompactRows held = kept(CompactRows::of(rows));
    beginResetModel();
    read_ = nullptr;
    more_ = false;
    rows_ = std::move(held);
    endResetModel();
}

void CardListModel::keepColumns(QStringList columns)
{
    if (!columns.isEmpty() && !columns.contains(QStringLiteral("id")))
        columns.prepend(QStringLiteral("id"));
    keptColumns_ = std::move(columns);
}

namespace {

// What a card shows (its actions' icons are fixed per list).
bool sameText(const CardText& a, const CardText& b)
{
    return a.title == b.title && a.subtitle == b.subtitle && a.trailing == b.trailing && a.trailingColor == b.trailingColor &&
           a.trailingDetail == b.trailingDetail && a.trailingCaption == b.trailingCaption && a.leadingIcon == b.leadingIcon &&
           a.avatar == b.avatar && a.leadingColor == b.leadingColor && a.leadingImage == b.leadingImage;
}

} // namespace

CompactRows CardListModel::kept(CompactRows page)
{
    if (keptColumns_.isEmpty() || page.isEmpty())
        return page;
    CompactRows held = page.only(keptColumns_);
    // A few cards of each page are enough to meet a forgotten column: a card reads the same
    // columns on every row, and a blank value that hides one in a row is rare over twenty.
    bool same = true;
    for (qsizetype i = 0; same && i < qMin<qsizetype>(page.size(), kCheckedCards); ++i)
        same = sameText(cardOf_(page.row(i)), cardOf_(held.row(i)));
    if (same)
        return held;
    qWarning("card list %s: its card reads a column it does not keep; every column is kept",
             qPrintable(parent() ? parent()->objectName() : objectName()));
    keptColumns_.clear();
    return page;
}

bool CardListModel::readFirstPage(PageRead read, int limit)
{
    read_ = std::move(read);
    more_ = false;
    std::optional<CompactRows> page = readPage(std::nullopt, limit);
    CompactRows held = page ? kept(*page) : CompactRows();
    const QScopedValueRollback announcing(announcing_, true);
    beginResetModel();
    rows_ = std::move(held);
    // A whole list comes as one page longer than the limit: nothing follows it.
    more_ = page && page->size() == limit;
    endResetModel();
    return page.has_value();
}

bool CardListModel::canFetchMore(const QModelIndex& parent) const
{
    // A listener of a change asks once the change is over (the view does, through its layout).
    return !parent.isValid() && more_ && !announcing_ && !rows_.isEmpty();
}

void CardListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    more_ = false;   // no second request while this one reads
    std::optional<CompactRows> page = readPage(rows_.value(rows_.size() - 1, QStringLiteral("id")).toLongLong(), kPageRows);
    if (!page)
        return;
    more_ = page->size() == kPageRows;
    if (page->isEmpty())
        return;
    CompactRows held = kept(*page);
    const QScopedValueRollback announcing(announcing_, true);
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + held.size()) - 1);
    rows_.append(std::move(held));
    endInsertRows();
}

std::optional<CompactRows> CardListModel::readPage(std::optional<qint64> beforeId, int limit)
{
    try {
        return read_(beforeId, limit);
    } catch (const std::exception& error) {
        lastFailure_ = failureKindOf(error);
        Q_EMIT readFailed(failureMessage(error));
        return std::nullopt;
    }
}

int CardListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CardListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row row = rows_.row(index.row());
    switch (role) {
    case CardRole: return QVariant::fromValue(cardOf_(row));
    case RowRole: return row;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return cardOf_(row).title;
    default: return {};
    }
}

QHash<int, QByteArray> CardListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(CardRole, "card");
    names.insert(RowRole, "row");
    return names;
}

} // namespace clinic
