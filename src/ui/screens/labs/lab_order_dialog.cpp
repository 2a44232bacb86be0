/*
 * Places a lab order by hand in one of two modes, fixed by whether a plan is given. Without one, a
 * patient picker is built and the doctor can be typed; with one, the patient, case and doctor come
 * from the plan and no picker exists. Every change of patient or laboratory passes through
 * updateSaveEnabled(), and save() reads the same two choices again before writing the order.
 */
#include "ui/screens/labs/lab_order_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/labs/lab_choice.h"
#include "ui/screens/patient_choice.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

LabOrderDialog::LabOrderDialog(ClinicRepo& repo, const std::optional<Plan>& plan, QWidget* parent)
    : DialogScaffold(QStringLiteral("طلب معمل"), 600, parent), repo_(repo), plan_(plan)
{
    setObjectName(plan_ ? QStringLiteral("planLabOrderDialog") : QStringLiteral("labOrderDialog"));
    if (!plan_) {
        patient_ = new PatientChoice(repo_, PatientChoice::Matches::Popup, this, QStringLiteral("المريض"));
        contentLayout()->addWidget(patient_);
        // Connected before lab_ and saveButton_ are created, so the selection must not change
        // until the constructor has made both: updateSaveEnabled() uses them.
        connect(patient_, &PatientChoice::selectionChanged, this, &LabOrderDialog::updateSaveEnabled);
    }
    lab_ = new LabChoice(repo_, this);
    workType_ = new TextField(QStringLiteral("نوع العمل (زركونيوم/بورسلان/...)"), this);
    workType_->setObjectName(QStringLiteral("workTypeField"));
    cost_ = numberField(QStringLiteral("التكلفة"), QStringLiteral("costField"), QStringLiteral("0"), this);
    doctor_ = new TextField(plan_ ? QStringLiteral("الطبيب المعالج") : QStringLiteral("الطبيب (اختياري)"), this);
    doctor_->setObjectName(QStringLiteral("doctorField"));
    if (plan_) {
        // The doctor belongs to the plan, so the field only shows the name. save() still takes it
        // from the field, which therefore has to be filled here.
        doctor_->setReadOnly(true);
        doctor_->setText(plan_->doctorName.trimmed());
    }
    billToPatient_ = new SwitchButton(this);
    billToPatient_->setObjectName(QStringLiteral("billToPatientSwitch"));
    billToPatient_->setChecked(true);
    auto* billRow = new QHBoxLayout;
    auto* billLabel = new QLabel(QStringLiteral("يُحمّل على المريض"), this);
    billLabel->setFont(AppTheme::font(15));
    billRow->addWidget(billLabel, 1);
    billRow->addWidget(billToPatient_);
    note_ = noteEdit(2, QStringLiteral("noteField"), this);

    contentLayout()->addWidget(withCaption(QStringLiteral("المعمل"), lab_, this));
    contentLayout()->addWidget(workType_);
    contentLayout()->addWidget(cost_);
    contentLayout()->addWidget(doctor_);
    contentLayout()->addLayout(billRow);
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, this));

    addCancelButton();
    saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(saveButton_, &QPushButton::clicked, this, &LabOrderDialog::save);
    connect(lab_, &QComboBox::currentIndexChanged, this, &LabOrderDialog::updateSaveEnabled);
    // No laboratory is chosen yet, so this first call disables the save button.
    updateSaveEnabled();
    if (patient_)
        patient_->field()->setFocus();
}

bool LabOrderDialog::createForAnyPatient(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new LabOrderDialog(repo, std::nullopt, parent));
}

bool LabOrderDialog::createForPlan(QWidget* parent, ClinicRepo& repo, const Plan& plan)
{
    return runModal(new LabOrderDialog(repo, plan, parent));
}

// patient_ is null when there is a plan, so the plan has to be tested first.
std::optional<qint64> LabOrderDialog::patientId() const
{
    return plan_ ? std::optional<qint64>(plan_->patientId) : patient_->selectedPatientId();
}

// Leaves the button alone while a save is running; otherwise a change of selection could enable it
// for a second save.
void LabOrderDialog::updateSaveEnabled()
{
    if (!isBusy())
        saveButton_->setEnabled(patientId() && lab_->selectedLabId());
}

void LabOrderDialog::save()
{
    const std::optional<qint64> patient = patientId();
    const std::optional<qint64> labId = lab_->selectedLabId();
    // The choices are checked here as well as through the button, because both optionals are
    // dereferenced below.
    if (!patient || !labId)
        return;
    // With a plan the order is stored under its case; without one it gets no case id at all,
    // rather than the 0 that Plan starts with.
    const std::optional<qint64> caseId = plan_ ? std::optional<qint64>(plan_->caseId) : std::nullopt;
    saveAndAccept(saveButton_, [&] {
        // The work type is not required: an empty one is saved as empty.
        repo_.createLabOrder(*patient, *labId, workType_->text(), parseNumber(cost_->text()),
                             billToPatient_->isChecked(), doctor_->text(), note_->toPlainText(), caseId);
    });
}

} // namespace clinic
