#include "ui/widgets/card_list_model.h"

namespace clinic {

CardListModel::CardListModel(CardTextOf cardOf, QObject* parent) : QAbstractListModel(parent), cardOf_(std::move(cardOf)) {}

void CardListModel::setRows(Rows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void CardListModel::appendRows(const Rows& rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + rows.size()) - 1);
    rows_.append(rows);
    endInsertRows();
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
