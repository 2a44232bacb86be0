/*
 * Shows receipts as cards, read page by page, and adds three actions to the shared document list:
 * a new receipt, an export and a print button on each card. A new receipt passes through two
 * dialogs in turn, first the patient and then the payment, and the list is read again only when a
 * receipt was recorded.
 */
#include "ui/screens/receipts_screen.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/export/export_list.h"
#include "ui/print/print_documents.h"
#include "ui/screens/patient_select_dialog.h"
#include "ui/screens/receipt_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_view.h"

#include <QPointer>
#include <QToolButton>

namespace clinic {

namespace {

// "RCPT-000012  •  patient" over "dt  •  method", the amount at the end.
CardText receiptCard(const Row& receipt)
{
    CardText card;
    card.leadingIcon = QStringLiteral("payments");
    card.leadingColor = QColor(colors::green);
    card.title = text(receipt, QStringLiteral("receipt_no")) + QStringLiteral("  •  ") + text(receipt, QStringLiteral("patient_name"));
    card.subtitle = text(receipt, QStringLiteral("dt")) + QStringLiteral("  •  ") + text(receipt, QStringLiteral("method"));
    card.trailing = moneyInRtlText(number(receipt, QStringLiteral("amount")));
    // This is the card's only action, so the actionTriggered handler can print without checking
    // which one was pressed.
    card.actions = {{QStringLiteral("print"), QStringLiteral("طباعة السند"), QColor()}};
    return card;
}

} // namespace

ReceiptsScreen::ReceiptsScreen(ClinicRepo& repo, QWidget* parent)
    : DocumentListScreen(repo, QStringLiteral("سندات القبض"), receiptCard,
                         {QStringLiteral("receipt_no"), QStringLiteral("patient_name"), QStringLiteral("dt"), QStringLiteral("method"),
                          QStringLiteral("amount")},
                         QStringLiteral("لا يوجد سندات قبض"),
                         [&repo](std::optional<qint64> beforeId, int limit) { return repo.listReceiptsPage(beforeId, limit); },
                         parent)
{
    setObjectName(QStringLiteral("receiptsScreen"));
    QToolButton* add = appBar()->addIconButton(QStringLiteral("add"), QStringLiteral("سند قبض جديد"),
                                           QStringLiteral("newReceiptAction"));
    connect(add, &QToolButton::clicked, this, &ReceiptsScreen::newReceipt);
    addExportAction(appBar(), this, repo_, {ClinicRepo::ExportList::Receipts});
    connect(list(), &CardListView::actionTriggered, this,
            [this](const Row& receipt) { printReceipt(this, repo_, integer(receipt, QStringLiteral("id"))); });
}

void ReceiptsScreen::newReceipt()
{
    // The dialogs run while this function waits, and the screen may be destroyed in that time. The
    // guarded pointer then turns null, and it is tested after each dialog before any member is
    // used.
    QPointer<ReceiptsScreen> self = this;
    const std::optional<qint64> patientId = PatientSelectDialog::choose(this, repo_);
    // No patient means the choice was abandoned, so the payment dialog is not opened.
    if (!patientId || !self)
        return;
    // A receipt of the section belongs to no plan and no invoice.
    if (ReceiptDialog::createForPatient(this, repo_, *patientId, std::nullopt) && self)
        refresh();
}

} // namespace clinic
