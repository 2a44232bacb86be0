/*
 * Builds the form for a new invoice and keeps its sums in step with what is entered. Changes to
 * the draft lines, the discount or the tax rate lead to refreshSummary, which takes the amounts
 * from ClinicRepo::invoiceTotals and enables the save action while there is at least one line.
 * Saving reads the same fields again and passes them to createInvoice inside saveAndClose, which
 * closes the page or shows the failure and leaves the form as it was.
 */
#include "ui/screens/patient_detail/invoice_create_screen.h"

#include "core/format/format.h"
#include "ui/screens/patient_detail/draft_lines.h"
#include "ui/screens/patient_detail/sum_line.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// "الكمية: 2.0  •  السعر: 150.00", and qty x price at the end.
DocumentLine invoiceLine(const ClinicRepo::LineItem& item)
{
    // DraftLines calls this for an item whenever it draws, so the row must come from the item
    // alone. The button set up here is the one whose press removes the line.
    DocumentLine line;
    line.title = item.procedureName;
    line.subtitle = qtyAndPriceText(item.qty, item.price);
    line.trailing = moneyInRtlText(item.lineTotal());
    line.actionIcon = QStringLiteral("delete");
    line.actionToolTip = QStringLiteral("حذف");
    return line;
}

} // namespace

// The repository is held by reference and must outlive the page. The caption affects the title and
// nothing that is saved.
InvoiceCreateScreen::InvoiceCreateScreen(ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName,
                                         const ClinicRepo::LineItems& items, const QString& caption, QWidget* parent)
    : EditorPage(caption.isEmpty() ? QStringLiteral("فاتورة جديدة") : QStringLiteral("فاتورة جديدة • ") + caption, parent), repo_(repo), patientId_(patientId), caseId_(caseId)
{
    setObjectName(QStringLiteral("invoiceCreateScreen"));
    saveAction_ = appBar()->addIconButton(QStringLiteral("save"), QStringLiteral("حفظ الفاتورة"), QStringLiteral("saveInvoiceAction"));
    connect(saveAction_, &QToolButton::clicked, this, &InvoiceCreateScreen::save);
    // The same button is given to the form keys, so a click and Ctrl+Enter both end in save().
    setSaveButton(saveAction_);

    QWidget* content = nullptr;
    // scrollingBody creates the widget and sets `content` through the reference, so it has to run
    // before the cards below take `content` as their parent.
    QVBoxLayout* column = scrollingBody(content);

    auto* form = new CardFrame(content);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(16, 16, 16, 16);
    formColumn->setSpacing(12);
    // The field is read-only but still the source for the write: save() reads the doctor's name
    // back from it.
    doctor_ = doctorField(QStringLiteral("الطبيب"), doctorName, form);
    discount_ = numberField(QStringLiteral("الخصم"), QStringLiteral("discountField"), QStringLiteral("0"), form);
    taxRate_ = numberField(QStringLiteral("الضريبة %"), QStringLiteral("taxRateField"), QStringLiteral("0"), form);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    // The stretches 2, 1 and 1 give the doctor about half of the row's free width and the two
    // numbers a quarter each, as far as their minimum sizes allow.
    figures->addWidget(doctor_, 2);
    figures->addWidget(discount_, 1);
    figures->addWidget(taxRate_, 1);
    note_ = noteEdit(2, QStringLiteral("noteField"), form);

    QPushButton* addItem = AppTheme::iconButton(QStringLiteral("add"), QStringLiteral("إضافة بند"),
                                                AppTheme::ButtonKind::Outlined, QStringLiteral("addItemButton"), form);
    QPushButton* addLabOrder = AppTheme::iconButton(QStringLiteral("science"), QStringLiteral("طلب معمل + بند"),
                                                    AppTheme::ButtonKind::Outlined, QStringLiteral("addLabOrderButton"), form);
    count_ = new QLabel(form);
    count_->setObjectName(QStringLiteral("itemCount"));
    count_->setFont(AppTheme::font(15, QFont::Bold));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(addItem);
    buttons->addWidget(addLabOrder);
    buttons->addStretch(1);
    buttons->addWidget(count_);

    formColumn->addLayout(figures);
    formColumn->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, form));
    formColumn->addLayout(buttons);
    column->addWidget(form);

    auto* linesCard = new CardFrame(content);
    auto* linesColumn = new QVBoxLayout(linesCard);
    linesColumn->setContentsMargins(8, 4, 8, 4);
    // The list works on its own copy of `items`, so removing a line here leaves the caller's list
    // as it was.
    lines_ = new DraftLines(items, invoiceLine, linesCard);
    linesColumn->addWidget(lines_);
    column->addWidget(linesCard);

    auto* summary = new CardFrame(content);
    summary->setObjectName(QStringLiteral("invoiceSummary"));
    auto* sums = new QHBoxLayout(summary);
    sums->setContentsMargins(16, 12, 16, 12);
    subtotal_ = new SumLine(QStringLiteral("الإجمالي الفرعي"), false, summary);
    discountSum_ = new SumLine(QStringLiteral("الخصم"), false, summary);
    tax_ = new SumLine(QStringLiteral("الضريبة"), false, summary);
    total_ = new SumLine(QStringLiteral("الإجمالي"), true, summary);
    subtotal_->setObjectName(QStringLiteral("subtotalSum"));
    discountSum_->setObjectName(QStringLiteral("discountSum"));
    tax_->setObjectName(QStringLiteral("taxSum"));
    total_->setObjectName(QStringLiteral("totalSum"));
    for (SumLine* sum : {subtotal_, discountSum_, tax_, total_})
        sums->addWidget(sum, 1);
    column->addWidget(summary);
    column->addStretch(1);

    lines_->offerDialogs(repo_, addItem, addLabOrder);
    // The connections come after the sums, the count and the save action exist, because
    // refreshSummary writes to them.
    connect(lines_, &DraftLines::itemsChanged, this, &InvoiceCreateScreen::refreshSummary);
    connect(discount_, &QLineEdit::textChanged, this, &InvoiceCreateScreen::refreshSummary);
    connect(taxRate_, &QLineEdit::textChanged, this, &InvoiceCreateScreen::refreshSummary);
    // The list sent its first itemsChanged while it was being constructed, before the connection
    // above, so the opening sums, count and save state need this call.
    refreshSummary();
}

bool InvoiceCreateScreen::open(QWidget* from, ClinicRepo& repo, qint64 patientId, qint64 caseId,
                               const QString& doctorName, const ClinicRepo::LineItems& items,
                               std::function<void(bool saved)> onClosed)
{
    // No caption is passed, so the page has the plain title. When `from` is in no stack, push
    // deletes the new page and this returns false.
    return push(from, new InvoiceCreateScreen(repo, patientId, caseId, doctorName, items), std::move(onClosed));
}

void InvoiceCreateScreen::refreshSummary()
{
    // The discount is parsed once and used both for the totals and for its own sum, so the figure
    // shown is the one that was calculated with.
    const double discount = parseNumber(discount_->text());
    const ClinicRepo::InvoiceTotals totals = ClinicRepo::invoiceTotals(lines_->items(), discount, parseNumber(taxRate_->text()));
    subtotal_->setValue(totals.subtotal);
    discountSum_->setValue(discount);
    tax_->setValue(totals.tax);
    total_->setValue(totals.total);
    // This counts lines, not quantities: two lines with quantities 3 and 1 show 2.
    count_->setText(QStringLiteral("عدد البنود: ") + QString::number(lines_->items().size()));
    saveAction_->setEnabled(!lines_->items().isEmpty());
}

void InvoiceCreateScreen::save()
{
    // An invoice without lines is refused here too, so the rule does not rest on the button's
    // state alone.
    if (lines_->items().isEmpty())
        return;
    // The lambda runs inside this call, while the page body is disabled, so the fields it reads
    // are those on screen at the press. An exception from createInvoice is caught by saveAndClose
    // and shown there.
    saveAndClose(saveAction_, [this] {
        repo_.createInvoice(patientId_, caseId_, doctor_->text().trimmed(), note_->toPlainText().trimmed(),
                            lines_->items(), parseNumber(discount_->text()), parseNumber(taxRate_->text()));
    });
}

} // namespace clinic
