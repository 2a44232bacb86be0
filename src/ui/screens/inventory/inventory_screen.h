#pragma once
// The inventory section, "المخزون": the items with their stock in one tab, the latest stock moves
// in the other, and the floating button of the tab shown, which adds an item or records a move.
// A saved dialog refreshes both tabs, since a move changes the items' stock.

#include "ui/widgets/page_frame.h"

class QStackedWidget;

namespace clinic {

class ClinicRepo;
class ItemsTab;
class MovesTab;

class InventoryScreen : public PageFrame {
    Q_OBJECT
public:
    explicit InventoryScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    ItemsTab* itemsTab() const { return items_; }
    MovesTab* movesTab() const { return moves_; }

public Q_SLOTS:
    // Both tabs are built afresh: the item search is cleared and both lists are read again.
    void reload();

private:
    void showTab(int index);
    void addFromCurrentTab();

    ClinicRepo& repo_;
    QStackedWidget* pages_;
    ItemsTab* items_;
    MovesTab* moves_;
    QPushButton* floating_ = nullptr;
};

} // namespace clinic
