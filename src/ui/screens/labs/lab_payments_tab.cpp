/*
 * Lists the payment vouchers to laboratories, using the shared voucher card with the laboratory's
 * name on it. The list is read whole, not in pages.
 */
#include "ui/screens/labs/lab_payments_tab.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/voucher_card.h"

namespace clinic {

LabPaymentsTab::LabPaymentsTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(voucherCard(QStringLiteral("lab_name"), QStringLiteral("outbox")), QStringLiteral("لا يوجد سندات"),
                   parent)
{
    setObjectName(QStringLiteral("labPaymentsTab"));
    setPageRead(CardListModel::whole([&repo] { return repo.listLabPaymentsDetailed(); }));
}

} // namespace clinic
