#include "ui/widgets/card_list_model.h"

#include "ui/widgets/failure_message.h"

#include <QScopedValueRollback>

#include <exception>

namespace clinic {

CardListModel::CardListModel(CardTextOf cardOf, QObject* parent) : QAbstractListModel(parent), cardOf_(std::move(cardOf)) {}

CardListModel::PageRead CardListModel::whole(std::function<Rows()> read)
{
    return [read = std::move(read)](std::optional<qint64> beforeId, int) { return beforeId ? Rows() : read(); };
}

void CardListModel::setRows(Rows rows)
{
    beginResetModel();
    read_ = nullptr;
    more_ = false;
    rows_ = std::move(rows);
    endResetModel();
}

bool CardListModel::readFirstPage(PageRead read, int limit)
{
    read_ = std::move(read);
    more_ = false;
    std::optional<Rows> page = readPage(std::nullopt, limit);
    const QScopedValueRollback announcing(announcing_, true);
    beginResetModel();
    rows_ = page.value_or(Rows());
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
    std::optional<Rows> page = readPage(integer(rows_.last(), QStringLiteral("id")), kPageRows);
    if (!page)
        return;
    more_ = page->size() == kPageRows;
    if (page->isEmpty())
        return;
    const QScopedValueRollback announcing(announcing_, true);
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + page->size()) - 1);
    rows_.append(*page);
    endInsertRows();
}

std::optional<Rows> CardListModel::readPage(std::optional<qint64> beforeId, int limit)
{
    try {
        return read_(beforeId, limit);
    } catch (const std::exception& error) {
        Q_EMIT readFailed(failureMessage(error));
        return std::nullopt;
    }
}

Row CardListModel::rowAt(int index) const
{
    return index >= 0 && index < rows_.size() ? rows_[index] : Row();
}

int CardListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CardListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_[index.row()];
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
