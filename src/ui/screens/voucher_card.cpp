/*
 * Builds the function that turns a voucher row into a card, with the column for the other party
 * chosen by the caller.
 */
#include "ui/screens/voucher_card.h"

#include "core/format/format.h"

namespace clinic {

CardTextOf voucherCard(const QString& partyColumn, const QString& icon)
{
    // Both strings are captured by copy, because the returned function outlives this call.
    return [partyColumn, icon](const Row& voucher) {
        CardText card;
        card.leadingIcon = icon;
        card.title = text(voucher, QStringLiteral("voucher_no")) + QStringLiteral("  •  ") + text(voucher, partyColumn);
        card.subtitle = text(voucher, QStringLiteral("dt")) + QStringLiteral("  •  ") + text(voucher, QStringLiteral("method"));
        card.trailing = moneyInRtlText(number(voucher, QStringLiteral("amount")));
        card.chevron = false;
        return card;
    };
}

} // namespace clinic
