#include "ui/screens/patient_detail/lab_order_request_dialog.h"

#include "core/format/format.h"
#include "ui/screens/labs/lab_choice.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/text_field.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

LabOrderRequestDialog::LabOrderRequestDialog(ClinicRepo& repo, QWidget* parent)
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

void LabOrderRequestDialog::add()
{
    const std::optional<qint64> labId = lab_->selectedLabId();
    const QString workType = workType_->text().trimmed();
    const double cost = parseNumber(cost_->text());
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
    item.price = cost;
    item.labOrder = request;
    item_ = item;
    accept();
}

} // namespace clinic
