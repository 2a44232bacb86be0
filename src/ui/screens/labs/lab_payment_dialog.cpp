/*
 * Records a payment to a laboratory with its amount, method and note. The save button follows the
 * laboratory choice alone, while the amount is checked only when save() runs. create() shows the
 * dialog modally and returns whether a voucher was stored.
 */
#include "ui/screens/labs/lab_payment_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"
#include "ui/screens/labs/lab_choice.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

LabPaymentDialog::LabPaymentDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("سند صرف معمل"), 560, parent), repo_(repo)
{
    setObjectName(QStringLiteral("labPaymentDialog"));
    lab_ = new LabChoice(repo, this);
    amount_ = new TextField(QStringLiteral("المبلغ"), QStringLiteral("amountField"), this);
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    method_ = new QComboBox(this);
    method_->setObjectName(QStringLiteral("methodField"));
    // The visible word is also what save() stores as the method, so these texts are data and not
    // just labels.
    method_->addItems(words::paymentMethods());
    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("noteField"));
    note_->setTabChangesFocus(true);
    // Two lines of text plus 22 pixels: with a line spacing of 20 the box is 2 * 20 + 22 = 62
    // high.
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 2 + 22);

    contentLayout()->addWidget(withCaption(QStringLiteral("المعمل"), lab_, this));
    contentLayout()->addWidget(amount_);
    contentLayout()->addWidget(withCaption(QStringLiteral("طريقة الدفع"), method_, this));
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, this));

    addCancelButton();
    save_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    // LabChoice starts with nothing chosen, so the button starts disabled until the first index
    // change below.
    save_->setEnabled(false);
    connect(save_, &QPushButton::clicked, this, &LabPaymentDialog::save);
    connect(lab_, &QComboBox::currentIndexChanged, this, [this] {
        // While a save is running the button is left as it is, so a new choice cannot start a
        // second payment.
        if (!isBusy())
            save_->setEnabled(lab_->selectedLabId().has_value());
    });
}

bool LabPaymentDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new LabPaymentDialog(repo, parent));
}

void LabPaymentDialog::save()
{
    const std::optional<qint64> labId = lab_->selectedLabId();
    const double amount = parseNumber(amount_->text());
    // The button does not look at the amount, so this is where a 0 or a negative one is stopped;
    // 150 goes through, 0 does not.
    if (!labId || amount <= 0)
        return;   // the dialog stays open, as typed
    saveAndAccept(save_, [&] {
        repo_.createLabPayment(*labId, amount, method_->currentText(), note_->toPlainText());
    });
}

} // namespace clinic
