/*
 * Shows the laboratories with their balances and narrows them by the search text. Each read asks
 * the repo for the full matching list, without paging.
 */
#include "ui/screens/labs/labs_list_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"

namespace clinic {

CardText LabsListTab::labCard(const Row& lab)
{
    const double balance = number(lab, QStringLiteral("balance"));
    CardText card;
    card.leadingIcon = QStringLiteral("science");
    card.title = text(lab, QStringLiteral("name"));
    card.subtitle = text(lab, QStringLiteral("code")) + QStringLiteral("  •  ") + text(lab, QStringLiteral("phone"));
    card.trailingCaption = QStringLiteral("رصيد");
    card.trailing = moneyInRtlText(balance);
    // Only a balance above 0 is coloured: 250 shows in orange, while 0 or -50 keeps the card's
    // usual colour.
    if (balance > 0)
        card.trailingColor = QColor(colors::orange);
    return card;
}

LabsListTab::LabsListTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(labCard, QStringLiteral("لا يوجد بيانات"), parent)
{
    setObjectName(QStringLiteral("labsListTab"));
    addSearch(QStringLiteral("بحث بالاسم/الهاتف/الكود"), Search::AsTyped, QStringLiteral("labSearchField"));
    // searchText() is called inside the reader, so every refresh uses the text as it stands at
    // that moment.
    setPageRead(CardListModel::whole([this, &repo] { return repo.listLabs(searchText()); }));
}

} // namespace clinic
