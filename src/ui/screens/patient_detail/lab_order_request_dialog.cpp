/*
 * Builds a lab-order request, wrapped in a priced line, from a laboratory, a kind of work, a cost
 * and a note. add() checks the input, keeps the line in item_ and accepts; the static functions
 * run the dialog and read the result once it has closed. create() returns the whole line, while
 * createForVisit() returns the request with the billing choice. That choice is on screen only when
 * the constructor was given a held invoice.
 */
#include "ui/screens/patient_detail/lab_order_request_dialog.h"

#include "core/format/format.h"
#include "ui/screens/labs/lab_choice.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/text_field.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// "الفاتورة INV-001201 مدفوعة جزئياً (المدفوع 1,000.00 من 1,410.00) ومطبوعة"
QString heldInvoiceText(const ClinicRepo::InvoiceStanding& invoice)
{
    // Gathers up to two states, paid and printed, and joins them with "و". An invoice printed with
    // nothing paid gets the printed word alone, without amounts.
    QStringList states;
    if (invoice.paid > 0) {
        // Whether the remainder counts as settled is asked of ClinicRepo, not compared with 0
        // here, so the wording follows the repository's own rule.
        const bool paidUp = ClinicRepo::invoicePaidUp(ClinicRepo::invoiceRemaining(invoice.total, invoice.paid));
        states << (paidUp ? QStringLiteral("مدفوعة") : QStringLiteral("مدفوعة جزئياً")) + QStringLiteral(" (المدفوع ")
                      + moneyInRtlText(invoice.paid) + QStringLiteral(" من ") + moneyInRtlText(invoice.total) + QLatin1Char(')');
    }
    if (invoice.printed)
        states << QStringLiteral("مطبوعة");
    return QStringLiteral("الفاتورة ") + isolatedLtr(invoice.invNo) + QLatin1Char(' ') + states.join(QStringLiteral(" و"))
           + QStringLiteral("، فلا تُعدَّل دون اختيارك. أين تُضاف تكلفة المعمل؟");
}

} // namespace

LabOrderRequestDialog::LabOrderRequestDialog(ClinicRepo& repo, QWidget* parent,
                                             const std::optional<ClinicRepo::InvoiceStanding>& visitInvoice)
    : DialogScaffold(QStringLiteral("طلب معمل"), 540, parent), repo_(repo)
{
    setObjectName(QStringLiteral("labOrderItemDialog"));
    lab_ = new LabChoice(repo_, this);
    workType_ = new TextField(QStringLiteral("نوع العمل"), QStringLiteral("workTypeField"), this);
    cost_ = numberField(QStringLiteral("التكلفة (تُضاف على الفاتورة)"), QStringLiteral("costField"), QStringLiteral("0"), this);
    note_ = noteEdit(2, QStringLiteral("noteField"), this);
    contentLayout()->addWidget(withCaption(QStringLiteral("المعمل"), lab_, this));
    contentLayout()->addWidget(workType_);
    contentLayout()->addWidget(cost_);
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, this));
    // Without an invoice, or with one that is not held, both radio pointers stay null, and
    // charge() relies on that.
    if (visitInvoice && visitInvoice->held())
        askWhereToBill(*visitInvoice);

    addCancelButton();
    addButton_ = addButton(QStringLiteral("إضافة"), ActionKind::Primary, QStringLiteral("addButton"));
    addButton_->setEnabled(false);   // until a laboratory is chosen
    connect(addButton_, &QPushButton::clicked, this, &LabOrderRequestDialog::add);
    connect(lab_, &QComboBox::currentIndexChanged, this, [this](int index) { addButton_->setEnabled(index >= 0); });
}

std::optional<ClinicRepo::LineItem> LabOrderRequestDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new LabOrderRequestDialog(repo, parent), [](const LabOrderRequestDialog& closed) { return closed.item(); });
}

std::optional<LabOrderRequestDialog::VisitOrder> LabOrderRequestDialog::createForVisit(
    QWidget* parent, ClinicRepo& repo, const std::optional<ClinicRepo::InvoiceStanding>& visitInvoice)
{
    return runModal(new LabOrderRequestDialog(repo, parent, visitInvoice),
                     [](const LabOrderRequestDialog& closed) -> std::optional<VisitOrder> {
                         // Covers a cancelled dialog, whose item is empty, before the dereferences
                         // below. The line's title and price are dropped here: the result carries
                         // the request and the charge.
                         if (!closed.item() || !closed.item()->labOrder)
                             return std::nullopt;
                         return VisitOrder{*closed.item()->labOrder, closed.charge()};
                     });
}

void LabOrderRequestDialog::askWhereToBill(const ClinicRepo::InvoiceStanding& invoice)
{
    auto* notice = new QLabel(heldInvoiceText(invoice), this);
    notice->setObjectName(QStringLiteral("heldInvoiceNotice"));
    notice->setWordWrap(true);
    notice->setFont(AppTheme::font(14, QFont::DemiBold));
    notice->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::orange).name()));
    // A new invoice leaves what the patient holds as it is: it is the choice made unless told.
    onNewInvoice_ = new QRadioButton(QStringLiteral("فاتورة جديدة"), this);
    onNewInvoice_->setObjectName(QStringLiteral("newInvoiceChoice"));
    // Radio buttons under one parent exclude each other in Qt, so with this one checked from the
    // start there is always an answer, and charge() needs to read only onVisitInvoice_.
    onNewInvoice_->setChecked(true);
    onVisitInvoice_ = new QRadioButton(QStringLiteral("إضافة إلى الفاتورة"), this);
    onVisitInvoice_->setObjectName(QStringLiteral("addToInvoiceChoice"));
    contentLayout()->addWidget(notice);
    // As wide as their words: a click beside a choice chooses nothing.
    contentLayout()->addWidget(onNewInvoice_, 0, Qt::AlignLeft);
    contentLayout()->addWidget(onVisitInvoice_, 0, Qt::AlignLeft);
}

ClinicRepo::LabCharge LabOrderRequestDialog::charge() const
{
    // A null button means the question was never asked. Without this test the next line would
    // dereference a null onVisitInvoice_.
    if (!onNewInvoice_)
        return ClinicRepo::LabCharge::Unchosen;
    return onVisitInvoice_->isChecked() ? ClinicRepo::LabCharge::OnVisitInvoice : ClinicRepo::LabCharge::OnNewInvoice;
}

void LabOrderRequestDialog::add()
{
    const std::optional<qint64> labId = lab_->selectedLabId();
    const QString workType = workType_->text().trimmed();
    const double cost = parseNumber(cost_->text());
    // The button's state covers only the laboratory; blank work and a cost of 0 or less are
    // stopped here, with the dialog left open and no message shown.
    if (!labId || workType.isEmpty() || cost <= 0)
        return;
    ClinicRepo::LabOrderRequest request;
    request.labId = *labId;
    request.workType = workType;
    request.cost = cost;
    request.note = note_->toPlainText().trimmed();
    ClinicRepo::LineItem item;
    item.procedureName = QStringLiteral("طلب معمل: ") + workType + QStringLiteral(" - ") + lab_->selectedLabName();
    item.qty = 1;
    // The cost is held twice, as the line's price and in the request: 300 gives a line of 1 at 300
    // and a request costing 300. Change both together.
    item.price = cost;
    item.labOrder = request;
    // Must be set before accept(), since the static functions read it as soon as the dialog has
    // closed.
    item_ = item;
    accept();
}

} // namespace clinic
