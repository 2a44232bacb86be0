#include "ui/screens/patient_detail/treatment_plan_item_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"
#include "ui/screens/patient_detail/create_procedure_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/linear_progress.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

TextField* field(const QString& label, const QString& objectName, QWidget* parent)
{
    auto* edit = new TextField(label, parent);
    edit->setObjectName(objectName);
    return edit;
}

QComboBox* combo(const QString& objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumContentsLength(10);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

} // namespace

TreatmentPlanItemDialog::TreatmentPlanItemDialog(ClinicRepo& repo, const std::optional<ClinicRepo::PlanItem>& item,
                                                 QWidget* parent)
    : DialogScaffold(QStringLiteral("بند في خطة العلاج"), 620, parent), repo_(repo)
{
    setObjectName(QStringLiteral("planItemDialog"));
    const ClinicRepo::PlanItem values = item.value_or(ClinicRepo::PlanItem());
    procedureId_ = values.procedureId;
    status_ = values.status.trimmed().isEmpty() ? words::kItemPlanned : values.status;

    progress_ = new LinearProgress(this);
    fields_ = new QWidget(this);
    auto* column = new QVBoxLayout(fields_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    procedure_ = combo(QStringLiteral("procedureCombo"), fields_);
    auto* newProcedure = new QPushButton(AppTheme::icon(QStringLiteral("add")), QStringLiteral("إجراء"), fields_);
    newProcedure->setObjectName(QStringLiteral("newProcedureButton"));
    newProcedure->setIconSize(QSize(18, 18));
    newProcedure->setAutoDefault(false);
    AppTheme::setButtonKind(newProcedure, AppTheme::ButtonKind::Outlined);
    auto* procedureRow = new QHBoxLayout;
    procedureRow->setSpacing(8);
    procedureRow->addWidget(withCaption(QStringLiteral("اختر إجراء محفوظ"), procedure_, fields_), 1);
    procedureRow->addWidget(newProcedure, 0, Qt::AlignBottom);
    column->addLayout(procedureRow);

    name_ = field(QStringLiteral("اسم الإجراء داخل الخطة"), QStringLiteral("procedureNameField"), fields_);
    name_->setText(values.procedureName);
    column->addWidget(name_);

    tooth_ = field(QStringLiteral("رقم السن / المنطقة"), QStringLiteral("toothField"), fields_);
    tooth_->setText(values.toothNo);
    qty_ = field(QStringLiteral("الكمية"), QStringLiteral("qtyField"), fields_);
    qty_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    qty_->setText(plainNumberText(values.qty));
    price_ = field(QStringLiteral("السعر"), QStringLiteral("priceField"), fields_);
    price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    price_->setText(plainNumberText(values.price));
    auto* threeRow = new QHBoxLayout;
    threeRow->setSpacing(12);
    threeRow->addWidget(tooth_, 1);
    threeRow->addWidget(qty_, 1);
    threeRow->addWidget(price_, 1);
    column->addLayout(threeRow);

    statusCombo_ = combo(QStringLiteral("itemStatusCombo"), fields_);
    statusCombo_->addItems(words::itemStatuses());
    // A status of the synchronisation is none of the four: nothing is selected and it is kept.
    statusCombo_->setCurrentIndex(statusCombo_->findText(status_));
    column->addWidget(withCaption(QStringLiteral("حالة البند"), statusCombo_, fields_));

    note_ = new QPlainTextEdit(fields_);
    note_->setObjectName(QStringLiteral("noteField"));
    note_->setTabChangesFocus(true);
    note_->setPlainText(values.note);
    note_->setFixedHeight(2 * note_->fontMetrics().lineSpacing() + 26);
    column->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, fields_));

    contentLayout()->addWidget(progress_);
    contentLayout()->addWidget(fields_);
    contentLayout()->addStretch(1);
    fields_->hide();

    addCancelButton();
    QPushButton* submit = addButton(QStringLiteral("إضافة / تحديث"), ActionKind::Primary, QStringLiteral("submitItemButton"));
    connect(submit, &QPushButton::clicked, this, &TreatmentPlanItemDialog::submit);
    connect(procedure_, &QComboBox::activated, this, &TreatmentPlanItemDialog::chooseProcedure);
    connect(statusCombo_, &QComboBox::activated, this, [this](int index) { status_ = statusCombo_->itemText(index); });
    connect(newProcedure, &QPushButton::clicked, this, [this] {
        if (CreateProcedureDialog::create(this, repo_))
            loadProcedures();
    });
    // The dialog shows its progress bar first; the catalogue is read right after.
    runAfterNextPaint(this, [this] { loadProcedures(); });
}

namespace {
std::optional<ClinicRepo::PlanItem> runItemDialog(TreatmentPlanItemDialog* dialog)
{
    return runModal(dialog, [](const TreatmentPlanItemDialog& closed) { return closed.madeItem(); });
}
} // namespace

std::optional<ClinicRepo::PlanItem> TreatmentPlanItemDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runItemDialog(new TreatmentPlanItemDialog(repo, std::nullopt, parent));
}

std::optional<ClinicRepo::PlanItem> TreatmentPlanItemDialog::edit(QWidget* parent, ClinicRepo& repo,
                                                                  const ClinicRepo::PlanItem& item)
{
    return runItemDialog(new TreatmentPlanItemDialog(repo, item, parent));
}

void TreatmentPlanItemDialog::loadProcedures()
{
    try {
        procedures_ = repo_.listProcedures();
    } catch (const std::exception& error) {
        procedures_.clear();
        Snackbar::showFailure(this, error);
    }
    procedure_->clear();
    for (const Row& procedure : procedures_)
        procedure_->addItem(text(procedure, QStringLiteral("name")), integer(procedure, QStringLiteral("id")));
    procedure_->setCurrentIndex(procedureId_ ? procedure_->findData(*procedureId_) : -1);
    progress_->hide();
    fields_->show();   // the dialog grows to the fields
}

void TreatmentPlanItemDialog::chooseProcedure(int index)
{
    if (index < 0 || index >= procedures_.size())
        return;
    const Row& procedure = procedures_[index];
    procedureId_ = integer(procedure, QStringLiteral("id"));
    name_->setText(text(procedure, QStringLiteral("name")));
    price_->setText(moneyText(number(procedure, QStringLiteral("default_price"))));
}

void TreatmentPlanItemDialog::submit()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty())
        return;
    ClinicRepo::PlanItem item;
    item.procedureId = procedureId_;
    item.procedureName = name;
    item.toothNo = tooth_->text().trimmed();
    item.qty = readNumber(qty_->text()).value_or(1);
    item.price = readNumber(price_->text()).value_or(0);
    item.status = status_;
    item.note = note_->toPlainText().trimmed();
    madeItem_ = item;
    accept();
}

} // namespace clinic
