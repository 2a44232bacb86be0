/*
 * Lists a patient's receipts as cards, prints one on request and records new ones. The base class
 * is given receiptCard() to turn a row into a card and calls on fetch() for the rows. A new
 * receipt passes through two steps, the choice of a plan and then the receipt dialog, and the
 * outcome goes to afterChange().
 */
#include "ui/screens/patient_detail/receipts_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/print/print_documents.h"
#include "ui/screens/patient_detail/treatment_plan_chooser.h"
#include "ui/screens/receipt_dialog.h"
#include "ui/widgets/card_list_view.h"

#include <QPointer>
#include <QPushButton>

namespace clinic {

ReceiptsTab::ReceiptsTab(const PatientFileContext& file, QWidget* parent)
    : PatientListTab(file, receiptCard, QStringLiteral("لا يوجد سندات قبض"), parent)
{
    setObjectName(QStringLiteral("receiptsTab"));
    list()->setObjectName(QStringLiteral("receiptsList"));
    QPushButton* add = setFloatingAction(QStringLiteral("add"), QStringLiteral("سند قبض"), QStringLiteral("newReceiptButton"));
    connect(add, &QPushButton::clicked, this, &ReceiptsTab::newReceipt);
    // Printing is the only action a card carries, so the handler does not ask which one was
    // pressed.
    connect(list(), &CardListView::actionTriggered, this,
            [this](const Row& receipt) { printReceipt(this, repo(), integer(receipt, QStringLiteral("id"))); });
}

CardText ReceiptsTab::receiptCard(const Row& receipt)
{
    CardText card;
    card.title = text(receipt, QStringLiteral("receipt_no")) + QStringLiteral("  •  ") + text(receipt, QStringLiteral("dt"));
    card.subtitle = text(receipt, QStringLiteral("method")) + QStringLiteral("  •  فاتورة: ") + text(receipt, QStringLiteral("inv_no"));
    card.trailing = moneyInRtlText(number(receipt, QStringLiteral("amount")));
    card.leadingIcon = QStringLiteral("payments");
    card.chevron = false;   // a receipt opens nothing; its voucher prints
    card.actions = {{QStringLiteral("print"), QStringLiteral("طباعة السند"), QColor()}};
    return card;
}

Rows ReceiptsTab::fetch() const
{
    return repo().listReceipts(patientId());
}

void ReceiptsTab::newReceipt()
{
    // A receipt made here belongs to a plan, so leaving the chooser without one ends the matter.
    const std::optional<Row> plan = chooseTreatmentPlan(this, repo(), patientId());
    if (!plan)
        return;
    // The tab may be deleted while the dialog is open; the pointer then becomes null and the tab
    // is not touched.
    QPointer<ReceiptsTab> self = this;
    const bool recorded = ReceiptDialog::createForPatient(this, repo(), patientId(), integer(*plan, QStringLiteral("id")));
    if (self)
        self->afterChange(recorded);
}

} // namespace clinic
