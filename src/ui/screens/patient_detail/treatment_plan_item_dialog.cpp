/*
 * Edits one plan item in a form and hands it back as a PlanItem, or first passes it to a store
 * function given by the caller. The fields stay hidden behind a progress bar until ProcedureChoice
 * reports that it has loaded. Choosing a saved procedure copies its id, name and price into the
 * form, and submit() gathers the fields into madeItem_. The static functions run the dialog and
 * return that value, which is empty unless an item was submitted.
 */
#include "ui/screens/patient_detail/treatment_plan_item_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"
#include "ui/screens/patient_detail/procedure_choice.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/linear_progress.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// Sizes the box for about ten characters instead of its longest entry, so a long status can't
// widen the dialog.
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
    // The id has no field of its own: it is carried from the item and replaced by
    // chooseProcedure(). Retyping the name leaves it as it is, so a procedure can have its own
    // wording within the plan while staying linked to the saved one.
    procedureId_ = values.procedureId;
    status_ = values.status.trimmed().isEmpty() ? words::kItemPlanned : values.status;

    progress_ = new LinearProgress(this);
    fields_ = new QWidget(this);
    auto* column = new QVBoxLayout(fields_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    procedure_ = new ProcedureChoice(repo_, QStringLiteral("اختر إجراء محفوظ"), QStringLiteral("إجراء"), fields_);
    procedure_->setChosenId(procedureId_);
    column->addWidget(procedure_);

    name_ = new TextField(QStringLiteral("اسم الإجراء داخل الخطة"), QStringLiteral("procedureNameField"), fields_);
    name_->setText(values.procedureName);
    column->addWidget(name_);

    tooth_ = new TextField(QStringLiteral("رقم السن / المنطقة"), QStringLiteral("toothField"), fields_);
    tooth_->setText(values.toothNo);
    qty_ = new TextField(QStringLiteral("الكمية"), QStringLiteral("qtyField"), fields_);
    qty_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    qty_->setText(plainNumberText(values.qty));
    price_ = new TextField(QStringLiteral("السعر"), QStringLiteral("priceField"), fields_);
    price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    price_->setText(moneyFieldText(values.price));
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
    // The loaded handler below is what shows the fields again, so the form depends on that signal
    // coming after load().
    fields_->hide();

    addCancelButton();
    submit_ = addButton(QStringLiteral("إضافة / تحديث"), ActionKind::Primary, QStringLiteral("submitItemButton"));
    connect(submit_, &QPushButton::clicked, this, &TreatmentPlanItemDialog::submit);
    // Connected after the fields are filled, so setChosenId() above can't trigger
    // chooseProcedure() and replace the item's own name and price.
    connect(procedure_, &ProcedureChoice::procedureChosen, this, &TreatmentPlanItemDialog::chooseProcedure);
    connect(procedure_, &ProcedureChoice::loaded, this, [this] {
        progress_->hide();
        fields_->show();   // the dialog grows to the fields
    });
    // Follows the user's choice alone; selecting an index in code does not emit activated, so an
    // unlisted status survives in status_.
    connect(statusCombo_, &QComboBox::activated, this, [this](int index) { status_ = statusCombo_->itemText(index); });
    // The dialog shows its progress bar first; the catalogue is read right after.
    runAfterNextPaint(this, [this] { procedure_->load(); });
}

namespace {
// Reads the result from the closed dialog through madeItem(). A dialog cancelled without a submit
// has none, which callers see as an empty optional.
std::optional<ClinicRepo::PlanItem> runItemDialog(TreatmentPlanItemDialog* dialog)
{
    return runModal(dialog, [](const TreatmentPlanItemDialog& closed) { return closed.madeItem(); });
}
} // namespace

std::optional<ClinicRepo::PlanItem> TreatmentPlanItemDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runItemDialog(new TreatmentPlanItemDialog(repo, std::nullopt, parent));
}

std::optional<ClinicRepo::PlanItem> TreatmentPlanItemDialog::createForTooth(QWidget* parent, ClinicRepo& repo,
                                                                            const QString& tooth, Store store)
{
    ClinicRepo::PlanItem blank;
    blank.toothNo = tooth;
    auto* dialog = new TreatmentPlanItemDialog(repo, blank, parent);
    // Must be set before the dialog runs, since submit() looks at store_ to decide between just
    // closing and storing first.
    dialog->store_ = std::move(store);
    return runItemDialog(dialog);
}

std::optional<ClinicRepo::PlanItem> TreatmentPlanItemDialog::edit(QWidget* parent, ClinicRepo& repo,
                                                                  const ClinicRepo::PlanItem& item)
{
    return runItemDialog(new TreatmentPlanItemDialog(repo, item, parent));
}

// Overwrites the name and price even if the user had typed their own; tooth, quantity, status and
// note are kept.
void TreatmentPlanItemDialog::chooseProcedure(const Row& procedure)
{
    procedureId_ = integer(procedure, QStringLiteral("id"));
    name_->setText(text(procedure, QStringLiteral("name")));
    price_->setText(moneyFieldText(number(procedure, QStringLiteral("default_price"))));
}

void TreatmentPlanItemDialog::submit()
{
    const QString name = name_->text().trimmed();
    // An item needs a name: with only spaces in the field, nothing is made and the dialog stays
    // open.
    if (name.isEmpty())
        return;
    ClinicRepo::PlanItem item;
    item.procedureId = procedureId_;
    item.procedureName = name;
    item.toothNo = tooth_->text().trimmed();
    // Text that gives no number falls back to one unit, and the price below to zero. With an
    // unreadable quantity and a price of 50, the item is 1 at 50.
    item.qty = readNumber(qty_->text()).value_or(1);
    item.price = readNumber(price_->text()).value_or(0);
    item.status = status_;
    item.note = note_->toPlainText().trimmed();
    // Set before either way of closing, because runItemDialog() reads it once the dialog has
    // closed.
    madeItem_ = item;
    if (!store_) {
        accept();
        return;
    }
    // If storing fails the dialog is still open with the item already in madeItem_. Clearing it
    // keeps a later cancel from returning an item that was never stored; another submit builds it
    // afresh from the fields.
    if (!saveAndAccept(submit_, [&] { store_(item); }))
        madeItem_.reset();
}

} // namespace clinic
