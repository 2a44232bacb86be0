/*
 * Records a payment through one form that serves two kinds of payer. The static functions build
 * the dialog with either a patient and optional plan or an invoice, kept in payer_, and run it
 * modally. On saving, save checks the amount and then branches on whether payer_ holds an invoice,
 * which decides where the patient id comes from.
 */
#include "ui/screens/receipt_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

ReceiptDialog::ReceiptDialog(ClinicRepo& repo, const Payer& payer, const QString& title, int width,
                             const QString& methodLabel, QWidget* parent)
    : DialogScaffold(title, width, parent), repo_(repo), payer_(payer)
{
    setObjectName(QStringLiteral("receiptDialog"));

    amount_ = new TextField(QStringLiteral("المبلغ"), QStringLiteral("receiptAmountField"), this);
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    method_ = new QComboBox(this);
    method_->setObjectName(QStringLiteral("receiptMethodField"));
    method_->addItems(words::paymentMethods());

    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("receiptNoteField"));
    // Tab moves on to the next control instead of putting a tab character in the note.
    note_->setTabChangesFocus(true);
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 2 + 22);

    contentLayout()->addWidget(amount_);
    contentLayout()->addWidget(withCaption(methodLabel, method_, this));
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, this));

    addCancelButton();
    saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(saveButton_, &QPushButton::clicked, this, &ReceiptDialog::save);
    amount_->setFocus();
}

bool ReceiptDialog::createForPatient(QWidget* parent, ClinicRepo& repo, qint64 patientId, std::optional<qint64> caseId)
{
    return runModal(new ReceiptDialog(repo, {patientId, caseId, std::nullopt}, QStringLiteral("سند قبض"), 420,
                                 QStringLiteral("طريقة الدفع"), parent));
}

bool ReceiptDialog::createForInvoice(QWidget* parent, ClinicRepo& repo, qint64 invoiceId, double remaining)
{
    // The patient id 0 is a placeholder that save never reads when an invoice id is set.
    auto* dialog = new ReceiptDialog(repo, {0, std::nullopt, invoiceId}, QStringLiteral("سند قبض للفاتورة"), 480,
                                     QStringLiteral("الطريقة"), parent);
    dialog->amount_->setText(moneyFieldText(remaining));
    // With the whole amount selected, typing replaces the proposed sum, while saving at once takes
    // it as it stands.
    dialog->amount_->selectAll();
    return runModal(dialog);
}

void ReceiptDialog::save()
{
    const double amount = parseNumber(amount_->text());
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts.
    if (!(amount > 0))
        return;   // nothing to record; the dialog stays as typed
    const QString method = method_->currentText();
    const QString note = note_->toPlainText().trimmed();
    saveAndAccept(saveButton_, [&] {
        if (!payer_.invoiceId) {
            repo_.createReceipt(payer_.patientId, amount, method, note, payer_.caseId);
            return;
        }
        // The receipt takes the invoice's patient; the store gives it the invoice's plan.
        const Row invoice = repo_.getInvoice(*payer_.invoiceId);
        // The throw comes before createReceipt, so nothing is recorded for an invoice that cannot
        // be found.
        if (invoice.isEmpty())
            throw StoreError(FailureKind::NotFound, QStringLiteral("invoice not found"));
        repo_.createReceipt(integer(invoice, QStringLiteral("patient_id")), amount, method, note, std::nullopt,
                            payer_.invoiceId);
    });
}

} // namespace clinic
