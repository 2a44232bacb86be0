#pragma once
// The items of one plan on its card: procedure, tooth, quantity, price, total, status and note,
// in id order, or a box that invites the user to add items. The table is as tall as its rows
// (the page around it scrolls) and scrolls sideways when narrow; a note of several lines shows
// every line.

#include "core/db/sql.h"

#include <QWidget>

class QLabel;

namespace clinic {

class RowTable;

class PlanItemsTable : public QWidget {
    Q_OBJECT
public:
    explicit PlanItemsTable(QWidget* parent = nullptr);

    void setItems(const Rows& items);
    RowTable* table() const { return table_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleFit();
    void fitHeight();

    RowTable* table_;
    QLabel* empty_;
    bool fitPending_ = false;
};

} // namespace clinic
