#include "ui/screens/labs/lab_payments_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"

namespace clinic {

namespace {

// "LP-000012  •  lab" over "dt  •  method", the amount at the end; a voucher opens nothing.
CardText paymentCard(const Row& payment)
{
    CardText card;
    card.leadingIcon = QStringLiteral("outbox");
    card.title = text(payment, QStringLiteral("voucher_no")) + QStringLiteral("  •  ") + text(payment, QStringLiteral("lab_name"));
    card.subtitle = text(payment, QStringLiteral("dt")) + QStringLiteral("  •  ") + text(payment, QStringLiteral("method"));
    card.trailing = moneyInRtlText(number(payment, QStringLiteral("amount")));
    card.chevron = false;
    return card;
}

} // namespace

LabPaymentsTab::LabPaymentsTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(paymentCard, QStringLiteral("لا يوجد سندات"), parent)
{
    setObjectName(QStringLiteral("labPaymentsTab"));
    setPageRead(CardListModel::whole([&repo] { return repo.listLabPaymentsDetailed(); }));
}

} // namespace clinic
