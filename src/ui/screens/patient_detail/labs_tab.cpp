/*
 * Lists one patient's lab orders as cards in the patient's file and starts the two actions that
 * change them. fetch() reads the rows and orderCard() turns a row into card text. Activating a
 * card leads to the status change, and the floating button to a plan choice followed by the order
 * dialog. A changed status reloads the file; the order dialog's outcome goes to afterChange().
 */
#include "ui/screens/patient_detail/labs_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/lab_order_status.h"
#include "ui/screens/labs/lab_order_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_chooser.h"
#include "ui/widgets/card_list_view.h"

#include <QPointer>
#include <QPushButton>

namespace clinic {

LabsTab::LabsTab(const PatientFileContext& file, QWidget* parent)
    : PatientListTab(file, orderCard, QStringLiteral("لا يوجد طلبات معمل"), parent)
{
    setObjectName(QStringLiteral("labsTab"));
    list()->setObjectName(QStringLiteral("labOrdersList"));
    connect(list(), &CardListView::rowActivated, this, [this](const Row& order) { changeStatus(order); });
    QPushButton* add = setFloatingAction(QStringLiteral("add"), QStringLiteral("طلب معمل"), QStringLiteral("newLabOrderButton"));
    connect(add, &QPushButton::clicked, this, &LabsTab::newOrder);
}

// Works from the row alone, without a tab, so the constructor can hand it to the base class before
// this object is built. Visit and invoice numbers pass through orDash() for orders that lack them.
CardText LabsTab::orderCard(const Row& order)
{
    CardText card;
    card.title = text(order, QStringLiteral("order_no")) + QStringLiteral("  •  ") + text(order, QStringLiteral("work_type"));
    card.subtitle = QStringLiteral("المعمل: ") + text(order, QStringLiteral("lab_name")) + QStringLiteral("  •  الحالة: ") +
                    text(order, QStringLiteral("status")) + QStringLiteral("  •  الجلسة: ") +
                    orDash(text(order, QStringLiteral("visit_no"))) + QStringLiteral("  •  الفاتورة: ") +
                    orDash(text(order, QStringLiteral("invoice_no")));
    card.trailing = moneyInRtlText(number(order, QStringLiteral("cost")));
    card.leadingIcon = QStringLiteral("science");
    return card;
}

Rows LabsTab::fetch() const
{
    return repo().listLabOrders(patientId());
}

void LabsTab::changeStatus(const Row& order)
{
    // A failed change has told its reason and left everything as it was.
    if (changeLabOrderStatus(this, repo(), order, QStringLiteral("تغيير حالة ") + text(order, QStringLiteral("order_no"))))
        reloadFile();
}

void LabsTab::newOrder()
{
    const std::optional<Row> plan = chooseTreatmentPlan(this, repo(), patientId());
    // Without a plan there is no order: the dialog takes the plan's id and doctor name from this
    // row.
    if (!plan)
        return;
    // The call below returns only after the dialog closes, and the tab may be destroyed meanwhile.
    // QPointer is then null, and afterChange() is not called on a deleted object.
    QPointer<LabsTab> self = this;
    const bool placed = LabOrderDialog::createForPlan(
        this, repo(), {patientId(), integer(*plan, QStringLiteral("id")), text(*plan, QStringLiteral("doctor_name"))});
    if (self)
        self->afterChange(placed);
}

} // namespace clinic
