/*
 * Shows one invoice with its lines, receipts and lab orders, and lets the user add a receipt,
 * receive an order or print. The invoice row and its lines are fixed at opening, while the paid
 * amount, the remaining amount, the receipts and the orders are read again by reload. A new
 * receipt or a received order runs reload first and then fileChanged_, so this view is up to date
 * before the patient's file is told.
 */
#include "ui/screens/patient_detail/invoice_view_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/print/print_documents.h"
#include "ui/screens/patient_detail/document_lines.h"
#include "ui/screens/patient_detail/lab_order_lines.h"
#include "ui/screens/patient_detail/sum_line.h"
#include "ui/screens/receipt_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace clinic {

namespace {

QLabel* factLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(14));
    label->setWordWrap(true);
    // visualAlignment turns left into right under a right-to-left parent and marks the result as
    // absolute. The facts therefore line up by the dialog's direction, and a line that starts with
    // Latin text does not jump to the other side.
    label->setAlignment(QStyle::visualAlignment(parent->layoutDirection(), Qt::AlignLeft));
    return label;
}

} // namespace

// The id and total are taken from the row once and kept constant; later reads fetch payments by
// that id and set them against that total. The repository must outlive the dialog.
InvoiceViewDialog::InvoiceViewDialog(ClinicRepo& repo, const Row& invoice, const Rows& items,
                                     std::function<void()> fileChanged, QWidget* parent)
    : DialogScaffold(QStringLiteral("فاتورة ") + text(invoice, QStringLiteral("inv_no")), 760, parent),
      repo_(repo),
      invoiceId_(integer(invoice, QStringLiteral("id"))),
      total_(number(invoice, QStringLiteral("total"))),
      fileChanged_(std::move(fileChanged))
{
    setObjectName(QStringLiteral("invoiceViewDialog"));
    QWidget* body = contentLayout()->parentWidget();

    auto* facts = new QVBoxLayout;
    facts->setSpacing(2);
    facts->addWidget(factLine(QStringLiteral("التاريخ: ") + isolatedLtr(text(invoice, QStringLiteral("dt"))), body));
    facts->addWidget(factLine(QStringLiteral("الطبيب: ") + text(invoice, QStringLiteral("doctor_name")), body));
    const QString note = text(invoice, QStringLiteral("note")).trimmed();
    // A note of nothing but spaces is empty after trimming and gets no line.
    if (!note.isEmpty())
        facts->addWidget(factLine(QStringLiteral("ملاحظة: ") + note, body));
    contentLayout()->addLayout(facts);

    auto* figures = new QHBoxLayout;
    auto* total = new SumLine(QStringLiteral("الإجمالي"), true, body);
    paid_ = new SumLine(QStringLiteral("المدفوع"), true, body);
    remainingSum_ = new SumLine(QStringLiteral("المتبقي"), true, body);
    total->setObjectName(QStringLiteral("totalSum"));
    paid_->setObjectName(QStringLiteral("paidSum"));
    remainingSum_->setObjectName(QStringLiteral("remainingSum"));
    // The total is set here once, while the paid and remaining sums get their values from reload.
    total->setValue(total_);
    for (SumLine* sum : {total, paid_, remainingSum_})
        figures->addWidget(sum, 1);
    contentLayout()->addLayout(figures);

    auto* tabs = new QTabWidget(body);
    tabs->setObjectName(QStringLiteral("invoiceTabs"));
    tabs->setDocumentMode(true);
    // The tabs are as tall as their longest page: the dialog's own scrolling is the only one, so
    // no line or amount is cut inside a box of its own.

    // "البنود": the lines, then the four amounts of the invoice.
    auto* itemsPage = new QWidget(tabs);
    auto* itemsColumn = new QVBoxLayout(itemsPage);
    auto* itemList = new DocumentLineList(itemsPage);
    itemList->setObjectName(QStringLiteral("invoiceItemLines"));
    itemList->setLines(documentItemLines(items));
    itemsColumn->addWidget(itemList);
    auto* amountsRow = new QWidget(itemsPage);
    auto* amounts = new QHBoxLayout(amountsRow);
    amounts->setContentsMargins(0, 8, 0, 0);
    const std::pair<const char*, const char*> columns[] = {{"الإجمالي الفرعي", "subtotal"}, {"الخصم", "discount"},
                                                           {"الضريبة", "tax"}, {"الإجمالي", "total"}};
    // The second string of each pair is both the key read from the invoice row and the test for
    // the grand total, which alone gets the flag that the total above has. The amounts are the
    // stored ones, not sums worked out from the lines.
    for (const auto& [label, column] : columns) {
        const QString key = QString::fromUtf8(column);
        auto* sum = new SumLine(QString::fromUtf8(label), key == QLatin1String("total"), amountsRow);
        sum->setValue(number(invoice, key));
        amounts->addWidget(sum, 1);
    }
    itemsColumn->addWidget(amountsRow);
    itemsColumn->addStretch(1);
    tabs->addTab(itemsPage, QStringLiteral("البنود"));

    // "المدفوعات": receipts against the invoice.
    auto* receiptsPage = new QWidget(tabs);
    auto* receiptsColumn = new QVBoxLayout(receiptsPage);
    addReceipt_ = new QPushButton(AppTheme::icon(QStringLiteral("add")), QStringLiteral("إضافة سند قبض"), receiptsPage);
    addReceipt_->setObjectName(QStringLiteral("addReceiptButton"));
    addReceipt_->setIconSize(QSize(18, 18));
    // Push buttons in a Qt dialog are auto-default, so without this Enter could press the button
    // and start a receipt by accident.
    addReceipt_->setAutoDefault(false);
    AppTheme::setButtonKind(addReceipt_, AppTheme::ButtonKind::Tonal);
    addReceipt_->setEnabled(false);   // until the paid amount is read
    receipts_ = new DocumentLineList(receiptsPage);
    receipts_->setObjectName(QStringLiteral("invoiceReceiptLines"));
    receipts_->setEmptyText(QStringLiteral("لا يوجد دفعات"));
    // The leading alignment keeps the button at its own width; without it the column would stretch
    // it across the page.
    receiptsColumn->addWidget(addReceipt_, 0, Qt::AlignLeading);
    receiptsColumn->addWidget(receipts_, 1);
    tabs->addTab(receiptsPage, QStringLiteral("المدفوعات"));

    // "طلبات المعمل": orders billed on the invoice.
    labOrders_ = new LabOrderLines(
        repo_, [this] { return repo_.listLabOrdersForInvoice(invoiceId_); },
        [](const Row& order) {
            return text(order, QStringLiteral("work_type")) + QStringLiteral("  •  حالة: ") + text(order, QStringLiteral("status"));
        },
        tabs);
    labOrders_->setEmptyText(QStringLiteral("لا يوجد طلبات معمل مرتبطة"));
    tabs->addTab(labOrders_, QStringLiteral("طلبات المعمل"));
    contentLayout()->addWidget(tabs);

    QPushButton* print = addButton(QStringLiteral("طباعة"), ActionKind::Secondary, QStringLiteral("printInvoiceButton"));
    print->setIcon(AppTheme::icon(QStringLiteral("print")));
    connect(print, &QPushButton::clicked, this, [this] { printInvoice(this, repo_, invoiceId_); });
    addCancelButton(QStringLiteral("إغلاق"), QStringLiteral("closeButton"));
    connect(addReceipt_, &QPushButton::clicked, this, &InvoiceViewDialog::addReceipt);
    connect(receipts_, &DocumentLineList::actionTriggered, this, [this](int index) {
        if (index >= 0 && index < receiptRows_.size())
            printReceipt(this, repo_, integer(receiptRows_.at(index), QStringLiteral("id")));
    });
    connect(labOrders_, &LabOrderLines::orderReceived, this, [this] {
        reload();
        if (fileChanged_)
            fileChanged_();
    });
    // This comes last because reload writes to the sums, the receipt button and both lists, which
    // must all exist by then.
    reload();
}

void InvoiceViewDialog::view(QWidget* parent, ClinicRepo& repo, const Row& invoice, const Rows& items,
                             std::function<void()> fileChanged)
{
    // No result is taken from the dialog: changes reach the caller through `fileChanged` while the
    // view is still open.
    runModal(new InvoiceViewDialog(repo, invoice, items, std::move(fileChanged), parent));
}

// Reads the payments again and brings the sums, the receipt button, the receipt list and the lab
// orders into line with them. A failed read is shown to the user and does not leave the method, so
// callers can go on to fileChanged_.
void InvoiceViewDialog::reload()
{
    double paid = 0;   // until it is read, and after a failed read
    Rows receipts;
    try {
        paid = repo_.invoicePaid(invoiceId_);
        // Both reads go into locals. When this second one fails, the paid amount already read
        // still counts and the receipt list is empty.
        receipts = repo_.listInvoiceReceipts(invoiceId_);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
    }
    // The result is kept in the object because addReceipt passes it on to the receipt dialog.
    remaining_ = ClinicRepo::invoiceRemaining(total_, paid);
    paid_->setValue(paid);
    remainingSum_->setValue(remaining_);
    // This works in both directions: it opens the button that was built disabled, and closes it
    // again once the invoice counts as paid up.
    addReceipt_->setEnabled(!ClinicRepo::invoicePaidUp(remaining_));

    QList<DocumentLine> lines;
    for (const Row& receipt : receipts) {
        DocumentLine line;
        line.title = text(receipt, QStringLiteral("receipt_no")) + QStringLiteral(" • ") + text(receipt, QStringLiteral("dt"));
        line.subtitle = text(receipt, QStringLiteral("method")) + QStringLiteral("  •  ") + text(receipt, QStringLiteral("note"));
        line.trailing = moneyInRtlText(number(receipt, QStringLiteral("amount")));
        line.actionIcon = QStringLiteral("print");
        line.actionToolTip = QStringLiteral("طباعة السند");
        lines.append(line);
    }
    // The rows and the lines are replaced together; changing one without the other would make a
    // print button pick the wrong receipt.
    receiptRows_ = receipts;
    receipts_->setLines(lines);
    // The lab orders are fetched by their own widget, outside the try block above, so a failed
    // payment read does not stop them from being refreshed.
    labOrders_->reload();
}

void InvoiceViewDialog::addReceipt()
{
    // A false result ends here, with no reading again and no word to the patient's file.
    if (!ReceiptDialog::createForInvoice(this, repo_, invoiceId_, remaining_))
        return;
    reload();
    // Calling an empty std::function throws, so a view opened without a handler needs this test.
    if (fileChanged_)
        fileChanged_();
}

} // namespace clinic
