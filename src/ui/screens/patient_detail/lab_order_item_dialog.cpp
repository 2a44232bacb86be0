/*
 * Turns a laboratory, a kind of work and a cost into an invoice line that carries a lab-order
 * request; the repository is used here only to read the laboratories, and the line goes back to
 * the caller. The dialog opens on a progress bar, load() fills the combo afterwards, and add()
 * builds the line and accepts. ask() then takes the line from the closed dialog.
 */
#include "ui/screens/patient_detail/lab_order_item_dialog.h"

#include "core/format/format.h"
#include "ui/widgets/linear_progress.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace clinic {

LabOrderFromInvoiceDialog::LabOrderFromInvoiceDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("طلب معمل"), 540, parent), repo_(repo)
{
    setObjectName(QStringLiteral("labOrderItemDialog"));
    progress_ = new LinearProgress(this);

    fields_ = new QWidget(this);
    auto* column = new QVBoxLayout(fields_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    lab_ = new QComboBox(fields_);
    lab_->setObjectName(QStringLiteral("labCombo"));
    workType_ = new TextField(QStringLiteral("نوع العمل"), fields_);
    workType_->setObjectName(QStringLiteral("workTypeField"));
    cost_ = new TextField(QStringLiteral("التكلفة (تُضاف على الفاتورة)"), fields_);
    cost_->setObjectName(QStringLiteral("costField"));
    cost_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    cost_->setText(QStringLiteral("0"));
    note_ = noteEdit(2, QStringLiteral("noteField"), fields_);
    column->addWidget(withCaption(QStringLiteral("المعمل"), lab_, fields_));
    column->addWidget(workType_);
    column->addWidget(cost_);
    column->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, fields_));

    contentLayout()->addWidget(progress_);
    contentLayout()->addWidget(fields_);
    fields_->hide();   // while the laboratories are read the body is the progress bar

    addCancelAction();
    addButton_ = addAction(QStringLiteral("إضافة"), ActionKind::Primary, QStringLiteral("addButton"));
    addButton_->setEnabled(false);
    connect(addButton_, &QPushButton::clicked, this, &LabOrderFromInvoiceDialog::add);
    // A zero timer runs load() once control is back in the event loop, so the read does not hold
    // up construction. With the dialog as context, Qt drops the call if the dialog is destroyed
    // first.
    QTimer::singleShot(0, this, &LabOrderFromInvoiceDialog::load);
}

std::optional<ClinicRepo::LineItem> LabOrderFromInvoiceDialog::ask(QWidget* parent, ClinicRepo& repo)
{
    return takeFromModal(new LabOrderFromInvoiceDialog(repo, parent),
                         [](LabOrderFromInvoiceDialog& d) { return d.item(); });
}

void LabOrderFromInvoiceDialog::load()
{
    try {
        labs_ = repo_.listLabs();
    } catch (const std::exception& error) {
        labs_.clear();   // an empty choice: "إضافة" then does nothing
        Snackbar::showFailure(this, error);
    }
    // Combo items follow the sequence of labs_, and add() uses the combo index as a row index;
    // sorting or filtering just one of the two would pick the wrong laboratory.
    for (const Row& lab : labs_)
        lab_->addItem(text(lab, QStringLiteral("code")) + QStringLiteral(" • ") + text(lab, QStringLiteral("name")),
                      integer(lab, QStringLiteral("id")));
    lab_->setCurrentIndex(labs_.isEmpty() ? -1 : 0);   // the newest laboratory
    progress_->hide();
    fields_->show();
    addButton_->setEnabled(true);
    workType_->setFocus();
}

void LabOrderFromInvoiceDialog::add()
{
    const int index = lab_->currentIndex();
    const QString workType = workType_->text().trimmed();
    const double cost = parseNumber(cost_->text());
    // Incomplete input leaves the dialog open without a message. Index -1, from an empty list,
    // must stop here because labs_[index] follows; a cost of 0, the field's starting text, is
    // refused too.
    if (index < 0 || workType.isEmpty() || cost <= 0)
        return;
    ClinicRepo::LabOrderRequest request;
    request.labId = integer(labs_[index], QStringLiteral("id"));
    request.workType = workType;
    request.cost = cost;
    request.note = note_->toPlainText().trimmed();
    ClinicRepo::LineItem item;
    // Work type "Crown", laboratory "Lab A" and cost 250 give the line "طلب معمل: Crown - Lab A",
    // quantity 1, price 250.
    item.procedureName = QStringLiteral("طلب معمل: ") + workType + QStringLiteral(" - ") + text(labs_[index], QStringLiteral("name"));
    item.qty = 1;
    item.price = cost;
    item.labOrder = request;
    item_ = item;
    accept();
}

} // namespace clinic
