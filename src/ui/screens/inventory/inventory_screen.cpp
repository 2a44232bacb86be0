/*
 * Switches between the items and the stock moves, and ties one floating button to whichever tab is
 * shown. A click on it opens the dialog of that tab and waits for the result, which decides
 * whether both lists are read again or just the one it was opened from.
 */
#include "ui/screens/inventory/inventory_screen.h"

#include "ui/export/export_list.h"
#include "ui/screens/inventory/item_dialog.h"
#include "ui/screens/inventory/items_tab.h"
#include "ui/screens/inventory/move_dialog.h"
#include "ui/screens/inventory/moves_tab.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/modal.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

namespace clinic {

InventoryScreen::InventoryScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("المخزون"), parent), repo_(repo), pages_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("inventoryScreen"));
    items_ = new ItemsTab(repo_, pages_);
    items_->setObjectName(QStringLiteral("itemsTab"));
    moves_ = new MovesTab(repo_, pages_);
    moves_->setObjectName(QStringLiteral("movesTab"));
    pages_->addWidget(items_);
    pages_->addWidget(moves_);
    setBody(pages_);

    addExportAction(appBar(), this, repo_, {ClinicRepo::ExportList::Items, ClinicRepo::ExportList::StockMoves});
    QTabBar* tabs = appBar()->setTabs({QStringLiteral("الأصناف"), QStringLiteral("حركات المخزون")});
    connect(tabs, &QTabBar::currentChanged, this, &InventoryScreen::showTab);
    // The first tab is already current when the signal is connected, so this call sets up its page
    // and button.
    showTab(0);
}

void InventoryScreen::showTab(int index)
{
    pages_->setCurrentIndex(index);
    const bool itemsShown = index == 0;
    QPushButton* button = itemsShown
        ? setFloatingAction(QStringLiteral("add"), QStringLiteral("صنف جديد"), QStringLiteral("newItemButton"))
        : setFloatingAction(QStringLiteral("swap_horiz"), QStringLiteral("حركة جديدة"), QStringLiteral("newMoveButton"));
    // Connects a button object once. If setFloatingAction() hands back the same button, a second
    // connection would open two dialogs per click.
    if (button != floating_) {
        floating_ = button;
        connect(floating_, &QPushButton::clicked, this, &InventoryScreen::addFromCurrentTab);
    }
}

void InventoryScreen::reload()
{
    // Cleared before the refresh, because the items are read with the current search text.
    items_->clearSearch();
    items_->refresh();
    moves_->refresh();
}

void InventoryScreen::addFromCurrentTab()
{
    const QPointer<InventoryScreen> alive = this;
    // Taken before the dialog opens, so the code after it still refers to the tab where the click
    // happened.
    const bool fromItems = pages_->currentWidget() == items_;
    const bool saved = fromItems ? ItemDialog::create(this, repo_, ItemDialog::Use::Inventory).has_value()
                                 : runModal(new MoveDialog(repo_, this));
    if (!alive)
        return;   // the screen went away with the dialog
    if (saved) {
        reload();   // a move changes the items' stock: both tabs
        return;
    }
    // Closed without a save, the tab it was opened from is still built afresh.
    if (fromItems)
        items_->clearSearch();
    // The two tab types share no implicit common pointer type, so one side is cast to their base
    // for the conditional.
    CardListHost* opener = fromItems ? static_cast<CardListHost*>(items_) : moves_;
    opener->reload();
}

} // namespace clinic
