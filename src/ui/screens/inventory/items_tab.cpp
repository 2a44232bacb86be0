#include "ui/screens/inventory/items_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"

namespace clinic {

ItemsTab::ItemsTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(&ItemsTab::cardOf, QStringLiteral("لا يوجد أصناف"), parent)
{
    // A catalogue is small: read whole, the list follows the search as it is typed.
    addSearch(QStringLiteral("بحث بالاسم أو رمز الصنف/الباركود (SKU)"), Search::AsTyped, QStringLiteral("itemSearchField"));
    setPageRead(CardListModel::whole([this, &repo] { return repo.listItems(searchText()); }));
}

CardText ItemsTab::cardOf(const Row& item)
{
    const double minimum = number(item, QStringLiteral("min_qty"));
    const double onHand = number(item, QStringLiteral("qty"));
    CardText card;
    card.leadingIcon = QStringLiteral("inventory_2");
    card.title = text(item, QStringLiteral("name"));
    card.subtitle = text(item, QStringLiteral("sku")) + QStringLiteral("  •  وحدة: ") + text(item, QStringLiteral("unit")) +
                    QStringLiteral("  •  حد أدنى: ") + moneyInRtlText(minimum);
    card.trailing = moneyInRtlText(onHand);
    // Low: a minimum is set and the stock is at or below it.
    if (minimum > 0 && onHand <= minimum)
        card.trailingColor = QColor(colors::orange);
    card.chevron = false;
    return card;
}

} // namespace clinic
