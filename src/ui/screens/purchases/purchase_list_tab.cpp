/*
 * Lists purchase invoices as cards: the constructor gives the base a card builder, an empty-list
 * text and a read of the whole list. The read holds the repository by reference, so the repository
 * must outlive the tab.
 */
#include "ui/screens/purchases/purchase_list_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"

namespace clinic {

PurchaseListTab::PurchaseListTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(&PurchaseListTab::cardOf, QStringLiteral("لا يوجد فواتير شراء"), parent)
{
    setPageRead(CardListModel::whole([&repo] { return repo.listPurchaseInvoices(); }));
}

// Static, so the base constructor can be given its address before the tab itself is constructed.
CardText PurchaseListTab::cardOf(const Row& purchase)
{
    CardText card;
    card.leadingIcon = QStringLiteral("shopping_cart");
    card.title = text(purchase, QStringLiteral("purchase_no")) + QStringLiteral("  •  ") +
                 text(purchase, QStringLiteral("supplier_name"));
    card.subtitle = text(purchase, QStringLiteral("dt")) + QStringLiteral("  •  ") + text(purchase, QStringLiteral("warehouse_name"));
    card.trailing = QStringLiteral("الإجمالي: ") + moneyInRtlText(number(purchase, QStringLiteral("total")));
    card.trailingDetail = QStringLiteral("المتبقي: ") + moneyInRtlText(number(purchase, QStringLiteral("due")));
    card.chevron = false;
    return card;
}

} // namespace clinic
