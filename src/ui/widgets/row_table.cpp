/*
 * Turns rows and column descriptions into a read-only table. The view hands its rows to the model,
 * which swaps them inside a reset; data() then gets each displayed text from cellText(), and
 * columnText() picks the money or the plain form by the column's kind. No formatted text is kept,
 * so a cell is formatted again whenever it is asked for.
 */
#include "ui/widgets/row_table.h"

#include "core/format/format.h"
#include "ui/theme/app_theme.h"

#include <QHeaderView>

namespace clinic {

QString columnText(const Row& row, const RowColumn& column)
{
    if (column.kind == RowColumn::Kind::Money)
        return moneyInRtlText(number(row, column.key));
    return text(row, column.key);
}

RowTableModel::RowTableModel(QList<RowColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void RowTableModel::setRows(Rows rows)
{
    // Views drop their indexes and selection on a reset; swapping the rows outside these two calls
    // would leave them working with the old row count.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString RowTableModel::cellText(int row, int column) const
{
    // Negative numbers are checked too, as a caller may pass plain integers instead of a model
    // index.
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size())
        return {};
    return columnText(rows_[row], columns_[column]);
}

int RowTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent must report 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

int RowTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeading | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_[section].heading;
    return {};
}

// The model is a child of the view because setModel() takes no ownership.
RowTable::RowTable(QList<RowColumn> columns, QWidget* parent)
    : QTableView(parent), model_(new RowTableModel(std::move(columns), this))
{
    setModel(model_);
    AppTheme::prepareDataTable(this);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setMinimumSectionSize(90);
    // A note of several lines shows all of them: rows grow with their text.
    verticalHeader()->setMaximumSectionSize(-1);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void RowTable::setRows(Rows rows)
{
    model_->setRows(std::move(rows));
}

} // namespace clinic
