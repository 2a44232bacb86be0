/*
 * Lists a patient's invoices as cards, opens one in a dialog on activation and starts a new one
 * from the floating button. The base tab receives the card function and the empty text, and fetch
 * supplies the rows. An opened invoice gets the tab's file reload as its change handler, which is
 * how a payment made there comes back to this list.
 */
#include "ui/screens/patient_detail/invoices_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/invoice_view_dialog.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/snackbar.h"

#include <QPushButton>

namespace clinic {

// invoiceCard is handed over as a plain function, so a card has to be built from its row alone,
// without the tab's state.
InvoicesTab::InvoicesTab(const PatientFileContext& file, QWidget* parent)
    : PatientListTab(file, invoiceCard, QStringLiteral("لا يوجد فواتير"), parent)
{
    setObjectName(QStringLiteral("invoicesTab"));
    list()->setObjectName(QStringLiteral("invoicesList"));
    connect(list(), &CardListView::rowActivated, this, [this](const Row& invoice) { openInvoice(invoice); });
    QPushButton* add = setFloatingAction(QStringLiteral("add"), QStringLiteral("فاتورة جديدة"), QStringLiteral("newInvoiceButton"));
    connect(add, &QPushButton::clicked, this, [this] { openPlanEditor(ClinicRepo::PlanDocument::Invoice); });
}

CardText InvoicesTab::invoiceCard(const Row& invoice)
{
    CardText card;
    card.title = text(invoice, QStringLiteral("inv_no")) + QStringLiteral("  •  ") + text(invoice, QStringLiteral("dt"));
    // The plan title and the session number go through orDash, while the doctor's name is shown as
    // it is.
    card.subtitle = QStringLiteral("خطة العلاج: ") + orDash(text(invoice, QStringLiteral("case_title"))) +
                    QStringLiteral(" • الجلسة: ") + orDash(text(invoice, QStringLiteral("visit_no"))) +
                    QStringLiteral(" • الطبيب: ") + text(invoice, QStringLiteral("doctor_name"));
    card.trailing = moneyInRtlText(number(invoice, QStringLiteral("total")));
    card.leadingIcon = QStringLiteral("receipt_long");
    return card;
}

// A failed read is not caught here; the exception goes on to the caller.
Rows InvoicesTab::fetch() const
{
    return repo().listInvoices(patientId());
}

void InvoicesTab::openInvoice(const Row& invoice)
{
    Rows items;
    try {
        // The lines are read before the dialog is made, so a failure shows its reason and no
        // invoice opens with its lines missing.
        items = repo().invoiceItems(integer(invoice, QStringLiteral("id")));
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    // The view records payments and receives lab orders; the file reads again at once after
    // each, this tab with it, while the view stays open over the window.
    InvoiceViewDialog::view(window(), repo(), invoice, items, fileReload());
}

} // namespace clinic
