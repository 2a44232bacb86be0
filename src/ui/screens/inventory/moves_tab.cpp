/*
 * Lists the stock moves as cards, read whole and without a search. cardOf() builds each card from
 * one row, and the sign of its quantity decides the arrow and the colours.
 */
#include "ui/screens/inventory/moves_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"

namespace clinic {

MovesTab::MovesTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(&MovesTab::cardOf, QStringLiteral("لا يوجد حركات"), parent)
{
    // The reference is kept for later reads, so the repo must outlive the tab.
    setPageRead(CardListModel::whole([&repo] { return repo.listStockMoves(); }));
}

CardText MovesTab::cardOf(const Row& move)
{
    const double qty = number(move, QStringLiteral("qty"));
    CardText card;
    // A quantity of -2 gets a red north_east arrow and 5 a green south_west one; 0 would count as
    // incoming.
    card.leadingIcon = qty < 0 ? QStringLiteral("north_east") : QStringLiteral("south_west");
    card.leadingColor = QColor(qty < 0 ? colors::red : colors::green);
    card.title = text(move, QStringLiteral("dt")) + QStringLiteral("  •  ") + text(move, QStringLiteral("item_name"));
    card.subtitle = QStringLiteral("المخزن: ") + text(move, QStringLiteral("wh_name")) + QStringLiteral("  •  مرجع: ") +
                    text(move, QStringLiteral("ref_type")) + QLatin1Char(' ') + text(move, QStringLiteral("ref_no"));
    card.trailing = moneyInRtlText(qty);
    card.trailingColor = QColor(qty < 0 ? colors::red : colors::green);
    card.chevron = false;
    return card;
}

} // namespace clinic
