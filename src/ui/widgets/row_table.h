#pragma once
// A table of rows read from the store: a statement, a plan's items. The screen names its
// columns (heading, row key, how the value is written); the model writes each cell when it is
// painted. Amounts show two decimals (0.00 for a missing value), text cells show every line.

#include "core/db/sql.h"

#include <QAbstractTableModel>
#include <QList>
#include <QTableView>

namespace clinic {

struct RowColumn {
    enum class Kind { Text, Money };
    QString heading;
    QString key;
    Kind kind = Kind::Text;
};

// The text of one row's value in a column, as the table shows it.
QString columnText(const Row& row, const RowColumn& column);

class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowTableModel(QList<RowColumn> columns, QObject* parent = nullptr);

    void setRows(Rows rows);
    const Rows& rows() const { return rows_; }
    // The text of a cell as the table shows it.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<RowColumn> columns_;
    Rows rows_;
};

// A table view in the theme's look: heading row, no grid, rows as tall as their text, columns
// wide enough for their content and scrolling sideways when they do not fit.
class RowTable : public QTableView {
    Q_OBJECT
public:
    explicit RowTable(QList<RowColumn> columns, QWidget* parent = nullptr);

    void setRows(Rows rows);
    RowTableModel* rowModel() const { return model_; }

private:
    RowTableModel* model_;
};

} // namespace clinic
