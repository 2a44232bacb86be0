/*
 * Shows the clinic's invoices as cards and gives a way to start a new one. The constructor hands
 * the base screen what it needs: a title, a function that turns a row into a card, the columns
 * that function reads, an empty-list text and a page reader. The add button doesn't create an
 * invoice here; it asks for a patient and opens that patient's file.
 */
#include "ui/screens/invoices_screen.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/export/export_list.h"
#include "ui/screens/patient_select_dialog.h"
#include "ui/widgets/app_bar.h"

#include <QToolButton>

namespace clinic {

namespace {

// "INV-000012  •  patient" over "dt  •  خطة العلاج: title  •  الطبيب: doctor", the total at the end.
CardText invoiceCard(const Row& invoice)
{
    CardText card;
    card.leadingIcon = QStringLiteral("receipt_long");
    card.title = text(invoice, QStringLiteral("inv_no")) + QStringLiteral("  •  ") + text(invoice, QStringLiteral("patient_name"));
    // case_title goes through orDash, so an invoice with an empty one still shows something after
    // its label.
    card.subtitle = text(invoice, QStringLiteral("dt")) + QStringLiteral("  •  خطة العلاج: ") +
                    orDash(text(invoice, QStringLiteral("case_title"))) + QStringLiteral("  •  الطبيب: ") +
                    text(invoice, QStringLiteral("doctor_name"));
    card.trailing = moneyInRtlText(number(invoice, QStringLiteral("total")));
    return card;
}

} // namespace

// The column list names exactly the fields invoiceCard reads, so a field added to the card belongs
// here too. The page reader keeps a reference to `repo`, which must outlive the screen.
InvoicesScreen::InvoicesScreen(ClinicRepo& repo, QWidget* parent)
    : DocumentListScreen(repo, QStringLiteral("الفواتير"), invoiceCard,
                         {QStringLiteral("inv_no"), QStringLiteral("patient_name"), QStringLiteral("dt"), QStringLiteral("case_title"),
                          QStringLiteral("doctor_name"), QStringLiteral("total")},
                         QStringLiteral("لا يوجد فواتير"),
                         [&repo](std::optional<qint64> beforeId, int limit) { return repo.listInvoicesPage(beforeId, limit); },
                         parent)
{
    setObjectName(QStringLiteral("invoicesScreen"));
    QToolButton* add = appBar()->addIconButton(QStringLiteral("add"), QStringLiteral("فاتورة جديدة"),
                                           QStringLiteral("newInvoiceAction"));
    connect(add, &QToolButton::clicked, this, &InvoicesScreen::newInvoice);
    addExportAction(appBar(), this, repo_, {ClinicRepo::ExportList::Invoices});
}

// Closing the patient dialog without a choice gives no id, and nothing opens.
void InvoicesScreen::newInvoice()
{
    // The invoice itself is made in the patient's file, from its invoices tab.
    if (const std::optional<qint64> patientId = PatientSelectDialog::choose(this, repo_))
        openPatientFile(*patientId);
}

} // namespace clinic
