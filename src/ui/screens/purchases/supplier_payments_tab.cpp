/*
 * Lists supplier payments by giving the shared voucher card builder and a read of the whole list
 * to the base, with the repository held by reference.
 */
#include "ui/screens/purchases/supplier_payments_tab.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/voucher_card.h"

namespace clinic {

SupplierPaymentsTab::SupplierPaymentsTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(voucherCard(QStringLiteral("supplier_name"), QStringLiteral("payments")),
                   QStringLiteral("لا يوجد سندات صرف"), parent)
{
    setPageRead(CardListModel::whole([&repo] { return repo.listSupplierPayments(); }));
}

} // namespace clinic
