#include "ui/screens/inventory/items_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/text_field.h"

#include <QSignalBlocker>

namespace clinic {

ItemsTab::ItemsTab(ClinicRepo& repo, QWidget* parent)
    : CardListTab(&ItemsTab::cardOf, QStringLiteral("لا يوجد أصناف"), [this, &repo] { return repo.listItems(search_->text()); },
              parent)
{
    search_ = new TextField(QStringLiteral("بحث بالاسم/الباركود SKU"), this);
    search_->setObjectName(QStringLiteral("itemSearchField"));
    search_->setLeadingIcon(QStringLiteral("search"));
    search_->setClearButtonEnabled(true);
    setHeader(search_);
    // A catalogue is small: the list follows the search as it is typed.
    connect(search_, &QLineEdit::textChanged, this, &CardListTab::readAgain);
}

void ItemsTab::clearSearch()
{
    const QSignalBlocker blocker(search_);
    search_->clear();
}

CardText ItemsTab::cardOf(const Row& item)
{
    const double minimum = number(item, QStringLiteral("min_qty"));
    const double onHand = number(item, QStringLiteral("qty"));
    CardText card;
    card.leadingIcon = QStringLiteral("inventory_2");
    card.title = text(item, QStringLiteral("name"));
    card.subtitle = text(item, QStringLiteral("sku")) + QStringLiteral("  •  وحدة: ") + text(item, QStringLiteral("unit")) +
                    QStringLiteral("  •  حد أدنى: ") + moneyText(minimum);
    card.trailing = moneyInRtlText(onHand);
    // Low: a minimum is set and the stock is at or below it.
    if (minimum > 0 && onHand <= minimum)
        card.trailingColor = QColor(colors::orange);
    card.chevron = false;
    return card;
}

} // namespace clinic
