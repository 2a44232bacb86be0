/*
 * Holds a treatment plan's fields and a working list of items in memory, and writes them through
 * one saveTreatmentPlan call. Opening an existing plan goes from fill() with the caller's row to
 * load() after the first paint, which reads the stored plan again, then its items. The add, edit
 * and remove handlers touch just items_ and redraw through showItems(). The version taken in
 * fill() goes back with the save, so it has to be read before the items it stands for. A failed
 * item read blocks saving until a later read succeeds. addItemToStoredPlan() follows the same read
 * order without a dialog.
 */
#include "ui/screens/patient_detail/treatment_plan_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"
#include "ui/screens/doctor_choice.h"
#include "ui/screens/patient_detail/plan_widgets.h"
#include "ui/screens/patient_detail/treatment_plan_item_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/failure_message.h"
#include "ui/widgets/linear_progress.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

constexpr int kItemsHeight = 260;
// The values are positions in the actions list that itemCard() fills: 0 is edit, 1 is delete.
// Changing the order in one place without the other would make the edit button delete the item.
enum ItemAction { EditAction, RemoveAction };

// The list view shows rows: each item of the working list as one, in its order.
Rows itemRows(const ClinicRepo::PlanItems& items)
{
    // Copies just the fields the card displays. The note and the procedure id stay behind in
    // items_, so a row can't be turned back into an item; the handlers go by the row's index
    // instead, which works because the order is the same.
    Rows rows;
    rows.reserve(items.size());
    for (const ClinicRepo::PlanItem& item : items)
        rows.append(Row{{QStringLiteral("procedure_name"), item.procedureName},
                        {QStringLiteral("tooth_no"), item.toothNo},
                        {QStringLiteral("qty"), item.qty},
                        {QStringLiteral("price"), item.price},
                        {QStringLiteral("status"), item.status}});
    return rows;
}

// Builds the card from a row of itemRows(). An empty status is displayed as planned, but the item
// itself keeps its empty status and is saved with it. The amount at the end comes from
// ClinicRepo::lineTotal, so the card follows the repository's own calculation of a line.
CardText itemCard(const Row& item)
{
    const QString status = text(item, QStringLiteral("status"));
    const double qty = number(item, QStringLiteral("qty"));
    const double price = number(item, QStringLiteral("price"));
    CardText card;
    card.title = text(item, QStringLiteral("procedure_name"));
    card.subtitle = QStringLiteral("سن/منطقة: ") + orDash(text(item, QStringLiteral("tooth_no"))) +
                    QStringLiteral(" • كمية: ") + plainNumberText(qty) + QStringLiteral(" • سعر: ") + moneyInRtlText(price) +
                    QStringLiteral(" • حالة: ") + (status.isEmpty() ? words::kItemPlanned : status);
    card.trailing = moneyInRtlText(ClinicRepo::lineTotal(qty, price));
    card.chevron = false;
    card.actions = {{QStringLiteral("edit"), QStringLiteral("تعديل"), QColor()},
                    {QStringLiteral("delete"), QStringLiteral("حذف"), QColor(colors::red)}};
    return card;
}

} // namespace

// A failed read throws out of here instead of giving a short or empty list. readItems() depends on
// that to tell a plan without items from one whose items could not be read.
ClinicRepo::PlanItems storedPlanItems(ClinicRepo& repo, qint64 caseId)
{
    ClinicRepo::PlanItems items;
    for (const Row& row : repo.listTreatmentPlanItems(caseId))
        items.append(ClinicRepo::PlanItem::fromRow(row));
    return items;
}

void addItemToStoredPlan(ClinicRepo& repo, qint64 caseId, const ClinicRepo::PlanItem& item)
{
    // The version is read before the items (see readCurrent): items saved in between make the
    // save refused rather than lost.
    const Row plan = repo.getCase(caseId);
    // Without a stored plan there is no patient, doctor or version to save over, so the caller
    // gets an error before the items are read.
    if (plan.isEmpty())
        throw StoreError(FailureKind::NotFound, QStringLiteral("case not found"));
    ClinicRepo::PlanItems items = storedPlanItems(repo, caseId);
    // The save takes the whole item list, so the new item is added to the stored ones; passing it
    // alone would drop the others.
    items.append(item);
    repo.saveTreatmentPlan(integer(plan, QStringLiteral("patient_id")), caseId, integer(plan, QStringLiteral("doctor_id")),
                           text(plan, QStringLiteral("title")), text(plan, QStringLiteral("status")),
                           text(plan, QStringLiteral("notes")), items, integer(plan, QStringLiteral("row_version")));
}

// Builds the widgets and shows what the caller's row already holds; the reads wait for load(). A
// row whose id is not above zero leaves caseId_ empty, and the dialog then loads and saves as for
// a new plan.
TreatmentPlanDialog::TreatmentPlanDialog(ClinicRepo& repo, qint64 patientId, const std::optional<Row>& plan, QWidget* parent)
    : DialogScaffold(plan ? QStringLiteral("تعديل خطة العلاج والطبيب المعالج") : QStringLiteral("إضافة خطة علاج وطبيب معالج"),
                     850, parent),
      repo_(repo),
      patientId_(patientId),
      caseId_(plan && integer(*plan, QStringLiteral("id")) > 0 ? std::optional<qint64>(integer(*plan, QStringLiteral("id")))
                                                                : std::nullopt)
{
    setObjectName(QStringLiteral("treatmentPlanDialog"));

    doctor_ = new DoctorChoice(repo_, this, DoctorChoice::Variant::TreatmentPlan);
    contentLayout()->addWidget(doctor_);

    title_ = new TextField(QStringLiteral("عنوان خطة العلاج"), QStringLiteral("planTitleField"), this);
    statusCombo_ = new QComboBox(this);
    statusCombo_->setObjectName(QStringLiteral("planStatusCombo"));
    statusCombo_->addItems(words::caseStatuses());
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(title_, 2, Qt::AlignBottom);
    titleRow->addWidget(withCaption(QStringLiteral("حالة الخطة"), statusCombo_, this), 1);
    contentLayout()->addLayout(titleRow);

    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("planNotesField"));
    notes_->setTabChangesFocus(true);
    // Room for three lines of text plus 26 pixels for the frame and margins: with a line spacing
    // of 18 that is 3 * 18 + 26 = 80.
    notes_->setFixedHeight(3 * notes_->fontMetrics().lineSpacing() + 26);
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظات وتشخيص الخطة"), notes_, this));

    auto* heading = new QLabel(QStringLiteral("بنود الخطة العلاجية"), this);
    heading->setFont(AppTheme::font(16, QFont::Bold));
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("planItemsTotal"));
    total_->setFont(AppTheme::font(13, QFont::DemiBold));
    total_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 14px; padding: 4px 12px; }")
                              .arg(QColor(colors::tint).name(), QColor(colors::primary).name()));
    auto* add = addButton_ = new QPushButton(AppTheme::icon(QStringLiteral("add"), Qt::white), QStringLiteral("إضافة بند"), this);
    add->setObjectName(QStringLiteral("addPlanItemButton"));
    add->setIconSize(QSize(18, 18));
    // Qt makes push buttons in a dialog auto-default, so without this Enter in a field could open
    // the item dialog.
    add->setAutoDefault(false);
    auto* itemsHeading = new QHBoxLayout;
    itemsHeading->setSpacing(12);
    itemsHeading->addWidget(heading);
    itemsHeading->addWidget(total_);
    itemsHeading->addStretch(1);
    itemsHeading->addWidget(add);
    contentLayout()->addSpacing(4);
    contentLayout()->addLayout(itemsHeading);

    itemsLoading_ = new LinearProgress(this);
    itemsLoading_->hide();
    itemsList_ = new CardListView(itemCard, this);
    itemsList_->setObjectName(QStringLiteral("planItemsList"));
    itemsList_->setFixedHeight(kItemsHeight);
    noItems_ = planNoticeBox(QStringLiteral("أضف إجراءات الخطة: اسم الإجراء، السن/المنطقة، الكمية، السعر، الحالة، والملاحظات."),
                         QStringLiteral("planItemsEmpty"), this);
    readFailed_ = planNoticeBox(QString(), QStringLiteral("planItemsReadFailed"), this);
    QPalette alarm = readFailed_->palette();
    alarm.setColor(QPalette::WindowText, QColor(colors::red));
    readFailed_->setPalette(alarm);
    readFailed_->hide();
    contentLayout()->addWidget(itemsLoading_);
    contentLayout()->addWidget(itemsList_);
    contentLayout()->addWidget(noItems_);
    contentLayout()->addWidget(readFailed_);
    // A new plan passes an empty row, from which fill() takes its default title and the open
    // status.
    fill(plan.value_or(Row()));
    showItems();

    addCancelButton();
    saveButton_ = addButton(QStringLiteral("حفظ كل تفاصيل الخطة"), ActionKind::Primary, QStringLiteral("saveButton"));
    saveButton_->setIcon(AppTheme::icon(QStringLiteral("save"), Qt::white));
    saveButton_->setIconSize(QSize(18, 18));

    connect(saveButton_, &QPushButton::clicked, this, &TreatmentPlanDialog::save);
    connect(add, &QPushButton::clicked, this, &TreatmentPlanDialog::addItem);
    // activated comes from the user's choice and not from setCurrentIndex(), so fill() can select
    // nothing for an unlisted status without this handler replacing status_.
    connect(statusCombo_, &QComboBox::activated, this, [this](int index) { status_ = statusCombo_->itemText(index); });
    connect(itemsList_, &CardListView::actionTriggered, this, [this](const Row&, int index, int action) {
        if (action == EditAction)
            editItem(index);
        else if (action == RemoveAction)
            removeItem(index);
    });
    // Gives the scaffold the way to bring in the stored plan after a refused save. A new plan has
    // no stored state to read, and readCurrent() dereferences caseId_, so it must not be set
    // without one.
    if (caseId_)
        setCurrentDataReader([this] { return readCurrent(); });
    // The dialog paints first; the patient's doctor, the doctors and the plan's items are read
    // right after.
    runAfterNextPaint(this, [this] { load(); });
}

// Runs with the caller's row and again with each stored row read later, replacing what the title,
// status and notes fields hold. The doctor is the exception: a row without one leaves the present
// selection alone.
void TreatmentPlanDialog::fill(const Row& plan)
{
    const QString title = text(plan, QStringLiteral("title"));
    const QString status = text(plan, QStringLiteral("status"));
    status_ = status.trimmed().isEmpty() ? words::kCaseOpen : status;
    if (integer(plan, QStringLiteral("doctor_id")) > 0)
        doctor_->setSelectedDoctorId(integer(plan, QStringLiteral("doctor_id")));
    title_->setText(title.trimmed().isEmpty() ? QStringLiteral("خطة علاج") : title);
    // findText() gives -1 for a status outside the list, which leaves the combo blank. status_
    // still holds the stored word, and save() writes that, so saving the plan does not change a
    // status the user never touched.
    statusCombo_->setCurrentIndex(statusCombo_->findText(status_));
    notes_->setPlainText(text(plan, QStringLiteral("notes")));
    version_ = integer(plan, QStringLiteral("row_version"));
}

// Replaces the working list too, so item changes not yet saved are lost when this runs. A failed
// getCase() throws before any field changes, while a failed item read is handled inside
// readItems() and still returns true.
bool TreatmentPlanDialog::readCurrent()
{
    // The version is read before the items, so that items saved in between make the next save
    // refused rather than lost.
    const Row plan = repo_.getCase(*caseId_);
    if (plan.isEmpty())
        return false;
    fill(plan);
    doctor_->reload();
    readItems();
    return true;
}

bool TreatmentPlanDialog::create(QWidget* parent, ClinicRepo& repo, qint64 patientId)
{
    return runModal(new TreatmentPlanDialog(repo, patientId, std::nullopt, parent));
}

bool TreatmentPlanDialog::edit(QWidget* parent, ClinicRepo& repo, qint64 patientId, const Row& plan)
{
    return runModal(new TreatmentPlanDialog(repo, patientId, plan, parent));
}

void TreatmentPlanDialog::load()
{
    if (caseId_) {
        // The plan as stored now rather than as the list read it: a visit, an invoice or a lab
        // order recorded since may have changed its items, and with them its version.
        bool read = false;
        try {
            read = readCurrent();
        } catch (const std::exception& error) {
            Snackbar::showFailure(this, error);
        }
        if (!read) {
            // The stored plan was gone or could not be read, so the fields keep the caller's row
            // and its version. The items are still tried on their own; if that fails as well,
            // readItems() turns saving off.
            doctor_->reload();
            readItems();
        }
        return;
    }
    // A new plan starts with the patient's treating doctor; it is selected before the doctors
    // are listed, so the list keeps it whichever order the reads end in.
    try {
        // A doctor already selected is left as it is; the patient's doctor is just a starting
        // value. If the patient can't be read, the failure is shown and the doctors are listed all
        // the same.
        if (!doctor_->selectedDoctorId()) {
            const qint64 patientDoctor = integer(repo_.getPatient(patientId_), QStringLiteral("doctor_id"));
            if (patientDoctor > 0)
                doctor_->setSelectedDoctorId(patientDoctor);
        }
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
    }
    doctor_->reload();
}

// Starts by clearing the marks of an earlier failure, so that a successful second read makes
// saving and adding possible again.
void TreatmentPlanDialog::readItems()
{
    itemsLoading_->show();
    itemsUnread_ = false;
    saveButton_->setEnabled(true);
    addButton_->setEnabled(true);
    try {
        // Emptied before the read, so that a failure can't leave items of an earlier read on
        // display beside the error.
        items_.clear();
        items_ = storedPlanItems(repo_, *caseId_);
    } catch (const std::exception& error) {
        // The list would read as empty and a save would wipe the plan's items: nothing is saved.
        itemsUnread_ = true;
        readFailed_->setText(QStringLiteral("تعذرت قراءة بنود الخطة: ") + failureMessage(error) +
                             QStringLiteral("\nلا يمكن حفظ الخطة قبل قراءة بنودها؛ أغلق النافذة وافتحها من جديد."));
        saveButton_->setEnabled(false);
        addButton_->setEnabled(false);
    }
    itemsLoading_->hide();
    showItems();
}

// Has to run after each change of items_ or itemsUnread_, since the total and the list are copies.
// One of three widgets is visible: the list when there are items, the hint when the plan was read
// and has none, the error when the read failed.
void TreatmentPlanDialog::showItems()
{
    total_->setText(QStringLiteral("الإجمالي: ") + moneyInRtlText(ClinicRepo::planItemsTotal(items_)));
    itemsList_->setRows(itemRows(items_));
    itemsList_->setVisible(!items_.isEmpty());
    noItems_->setVisible(items_.isEmpty() && !itemsUnread_);
    readFailed_->setVisible(itemsUnread_);
}

void TreatmentPlanDialog::addItem()
{
    if (const std::optional<ClinicRepo::PlanItem> item = TreatmentPlanItemDialog::create(this, repo_)) {
        items_.append(*item);
        showItems();
    }
}

void TreatmentPlanDialog::editItem(int index)
{
    if (index < 0 || index >= items_.size())
        return;
    if (const std::optional<ClinicRepo::PlanItem> item = TreatmentPlanItemDialog::edit(this, repo_, items_[index])) {
        // Checked again because the list may have become shorter while the item dialog was open;
        // the edited item is then dropped instead of being written past the end.
        if (index < items_.size())
            items_[index] = *item;
        showItems();
    }
}

// Takes the item out of the working list without asking. The stored plan keeps it until save(), so
// cancelling the dialog brings it back.
void TreatmentPlanDialog::removeItem(int index)
{
    if (index < 0 || index >= items_.size())
        return;
    items_.removeAt(index);
    showItems();
}

// Checks the unread mark itself and does not rely on the disabled button alone, because items_ is
// empty after a failed read and would replace the stored items.
void TreatmentPlanDialog::save()
{
    if (itemsUnread_)
        return;
    const std::optional<qint64> doctor = doctor_->selectedDoctorId();
    if (!doctor) {
        Snackbar::showMessage(this, QStringLiteral("اختر الطبيب المعالج أولاً"));
        return;
    }
    // The lambda captures the local doctor by reference, so it has to run before save() returns.
    // An empty caseId_ makes this the save of a new plan.
    saveAndAccept(saveButton_, [&] {
        repo_.saveTreatmentPlan(patientId_, caseId_, *doctor, title_->text(), status_, notes_->toPlainText(), items_,
                                version_);
    });
}

} // namespace clinic
