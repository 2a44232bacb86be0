/*
 * Lists the clinic's lab orders as cards, read a page at a time, and lets a click on a card change
 * that order's status. When the status sheet reports a stored change, the tab emits changed() and
 * does not refresh itself; the owner of the tab is expected to reload.
 */
#include "ui/screens/labs/lab_orders_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/lab_order_status.h"
#include "ui/widgets/card_list_view.h"

namespace clinic {

namespace {

// "LO-000012  •  patient" over "المعمل: lab  •  work  •  الحالة: status", the cost at the end.
CardText orderCard(const Row& order)
{
    CardText card;
    card.leadingIcon = QStringLiteral("biotech");
    card.title = text(order, QStringLiteral("order_no")) + QStringLiteral("  •  ") + text(order, QStringLiteral("patient_name"));
    card.subtitle = QStringLiteral("المعمل: ") + text(order, QStringLiteral("lab_name")) + QStringLiteral("  •  ") +
                    text(order, QStringLiteral("work_type")) + QStringLiteral("  •  الحالة: ") +
                    text(order, QStringLiteral("status"));
    card.trailing = moneyInRtlText(number(order, QStringLiteral("cost")));
    return card;
}

} // namespace

LabOrdersTab::LabOrdersTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(orderCard, QStringLiteral("لا يوجد طلبات"), parent)
{
    setObjectName(QStringLiteral("labOrdersTab"));
    // Paging goes by row id and not by offset: beforeId and limit pass straight to the repo. The
    // reader holds a reference to `repo`, which must outlive the tab.
    setPageRead([&repo](std::optional<qint64> beforeId, int limit) { return repo.listLabOrdersPage(beforeId, limit); });
    // The status sheet reads the order's id and status.
    keepColumns({QStringLiteral("order_no"), QStringLiteral("patient_name"), QStringLiteral("lab_name"), QStringLiteral("work_type"),
                 QStringLiteral("status"), QStringLiteral("cost")});
    connect(list(), &CardListView::rowActivated, this, [this, &repo](const Row& order) {
        const QString heading = QStringLiteral("تغيير الحالة: ") + text(order, QStringLiteral("order_no"));
        // A dismissed sheet, the same status again or a failed write gives false, so none of them
        // causes a reload.
        if (changeLabOrderStatus(this, repo, order, heading))
            Q_EMIT changed();
    });
}

} // namespace clinic
