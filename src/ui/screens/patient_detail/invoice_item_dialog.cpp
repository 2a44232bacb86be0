/*
 * Asks for a procedure, a quantity and a price and turns them into one draft line. The procedures
 * load after the first paint; the loaded handler then picks a first choice and opens the add
 * button, and a choice fills in the price. add() stores the line before it accepts, and create()
 * hands that line to the caller.
 */
#include "ui/screens/patient_detail/invoice_item_dialog.h"

#include "core/format/format.h"
#include "ui/screens/patient_detail/procedure_choice.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/linear_progress.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/text_field.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

InvoiceItemDialog::InvoiceItemDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("إضافة بند"), 520, parent), repo_(repo)
{
    setObjectName(QStringLiteral("invoiceItemDialog"));
    progress_ = new LinearProgress(this);

    procedure_ = new ProcedureChoice(repo_, QStringLiteral("الإجراء"), QStringLiteral("إجراء جديد"), this);

    qty_ = numberField(QStringLiteral("الكمية"), QStringLiteral("qtyField"), QStringLiteral("1"), this);
    price_ = numberField(QStringLiteral("السعر"), QStringLiteral("priceField"), QStringLiteral("0"), this);

    contentLayout()->addWidget(progress_);
    contentLayout()->addWidget(procedure_);
    contentLayout()->addWidget(qty_);
    contentLayout()->addWidget(price_);

    addCancelButton();
    addButton_ = addButton(QStringLiteral("إضافة"), ActionKind::Primary, QStringLiteral("addButton"));
    addButton_->setEnabled(false);   // until the procedures are read
    connect(addButton_, &QPushButton::clicked, this, &InvoiceItemDialog::add);
    // A new choice overwrites whatever price is in the field, so a price typed by hand has to come
    // after the choice.
    connect(procedure_, &ProcedureChoice::procedureChosen, this, [this](const Row& procedure) {
        price_->setText(moneyFieldText(number(procedure, QStringLiteral("default_price"))));
    });
    connect(procedure_, &ProcedureChoice::loaded, this, [this] {
        // A choice already made is kept, and an empty catalogue is left without one.
        if (!procedure_->chosen() && !procedure_->isEmpty())
            procedure_->choose(0);   // the first procedure by name, with its default price
        progress_->hide();
        addButton_->setEnabled(true);
    });
    // The dialog shows with its progress bar; the procedures are read right after.
    runAfterNextPaint(this, [this] { procedure_->load(); });
}

std::optional<ClinicRepo::LineItem> InvoiceItemDialog::create(QWidget* parent, ClinicRepo& repo)
{
    // item_ is set in add() and nowhere else, so a dialog closed in another way gives an empty
    // optional.
    return runModal(new InvoiceItemDialog(repo, parent), [](const InvoiceItemDialog& closed) { return closed.item(); });
}

void InvoiceItemDialog::add()
{
    const std::optional<Row> procedure = procedure_->chosen();
    // The button is enabled even when the catalogue is empty; without a choice the press does
    // nothing and the dialog stays open.
    if (!procedure)
        return;
    ClinicRepo::LineItem item;
    item.procedureName = text(*procedure, QStringLiteral("name"));
    // A quantity that gives no number counts as 1, so with a price of 50 and an empty quantity the
    // line is one unit at 50.
    item.qty = readNumber(qty_->text()).value_or(1);
    item.price = parseNumber(price_->text());
    item_ = item;
    accept();
}

} // namespace clinic
