#pragma once
// "فاتورة INV-…": an invoice with its total, paid and remaining amounts and three tabs: its
// lines with the summary, its payments (with "إضافة سند قبض" while something remains) and its
// lab orders (with "استلام"). After a payment or a receipt of an order the view reads its figures
// again and tells the patient's file, whose header follows at once.

#include "core/db/sql.h"
#include "ui/widgets/dialog_scaffold.h"

#include <functional>

class QPushButton;

namespace clinic {

class ClinicRepo;
class DocumentLineList;
class LabOrderLines;
class SumLine;

class InvoiceViewDialog : public DialogScaffold {
    Q_OBJECT
public:
    // `invoice` as listInvoices gives it, `items` its lines; `fileChanged` runs after each change.
    InvoiceViewDialog(ClinicRepo& repo, const Row& invoice, const Rows& items, std::function<void()> fileChanged,
                      QWidget* parent = nullptr);

    static void view(QWidget* parent, ClinicRepo& repo, const Row& invoice, const Rows& items,
                     std::function<void()> fileChanged);

private:
    void reload();
    void addReceipt();

    ClinicRepo& repo_;
    const qint64 invoiceId_;
    Rows receiptRows_;   // the receipts shown, in their lines' order
    const double total_;
    std::function<void()> fileChanged_;
    double remaining_ = 0;
    SumLine* paid_;
    SumLine* remainingSum_;
    QPushButton* addReceipt_;
    DocumentLineList* receipts_;
    LabOrderLines* labOrders_;
};

} // namespace clinic
