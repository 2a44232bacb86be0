#pragma once
// The receipt voucher dialog, "سند قبض": an amount, a payment method and a note recorded for a
// patient. One class serves every place that takes a payment: the patient's file and a plan's
// card (under a treatment plan), the receipts section (no plan, no invoice) and an invoice's
// payments (against the invoice, the amount filled with what remains).

#include "ui/widgets/dialog_scaffold.h"

#include <optional>

class QComboBox;
class QPlainTextEdit;

namespace clinic {

class ClinicRepo;
class TextField;

class ReceiptDialog : public DialogScaffold {
    Q_OBJECT
public:
    // A receipt for the patient, under `caseId` when one is given. True when one was recorded.
    static bool createForPatient(QWidget* parent, ClinicRepo& repo, qint64 patientId, std::optional<qint64> caseId);
    // A receipt against the invoice; the amount starts at `remaining`. True when one was recorded.
    static bool createForInvoice(QWidget* parent, ClinicRepo& repo, qint64 invoiceId, double remaining);

private:
    // Who the receipt is for: a patient (and plan), or an invoice whose patient and plan it takes.
    struct Payer {
        qint64 patientId = 0;
        std::optional<qint64> caseId;
        std::optional<qint64> invoiceId;
    };

    ReceiptDialog(ClinicRepo& repo, const Payer& payer, const QString& title, int width,
                  const QString& methodLabel, QWidget* parent);
    void save();

    ClinicRepo& repo_;
    Payer payer_;
    TextField* amount_;
    QComboBox* method_;
    QPlainTextEdit* note_;
    QPushButton* saveButton_;
};

} // namespace clinic
