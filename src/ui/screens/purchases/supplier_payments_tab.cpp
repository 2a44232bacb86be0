#include "ui/screens/purchases/supplier_payments_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"

namespace clinic {

SupplierPaymentsTab::SupplierPaymentsTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(&SupplierPaymentsTab::cardOf, QStringLiteral("لا يوجد سندات صرف"), parent)
{
    setPageRead(CardListModel::whole([&repo] { return repo.listSupplierPayments(); }));
}

CardText SupplierPaymentsTab::cardOf(const Row& voucher)
{
    CardText card;
    card.leadingIcon = QStringLiteral("payments");
    card.title = text(voucher, QStringLiteral("voucher_no")) + QStringLiteral("  •  ") + text(voucher, QStringLiteral("supplier_name"));
    card.subtitle = text(voucher, QStringLiteral("dt")) + QStringLiteral("  •  ") + text(voucher, QStringLiteral("method"));
    card.trailing = moneyInRtlText(number(voucher, QStringLiteral("amount")));
    card.chevron = false;
    return card;
}

} // namespace clinic
