/*
 * Places a lab order that belongs to no plan. The dialog joins a patient picker and a laboratory
 * drop-down with the order's details, and both pickers report to updateSaveEnabled(), which opens
 * the save button only when each has a value. run() shows the dialog and returns whether save()
 * got the order stored.
 */
#include "ui/screens/labs/lab_order_global_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/labs/lab_choice.h"
#include "ui/screens/patient_choice.h"
#include "ui/widgets/text_field.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

LabOrderGlobalDialog::LabOrderGlobalDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("طلب معمل"), 620, parent), repo_(repo)
{
    setObjectName(QStringLiteral("labOrderDialog"));
    patient_ = new PatientChoice(repo, PatientChoice::Matches::Popup, this, QStringLiteral("المريض"));
    lab_ = new LabChoice(repo, this);
    workType_ = new TextField(QStringLiteral("نوع العمل"), this);
    workType_->setObjectName(QStringLiteral("workTypeField"));
    cost_ = new TextField(QStringLiteral("التكلفة"), this);
    cost_->setObjectName(QStringLiteral("costField"));
    cost_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    cost_->setText(QStringLiteral("0"));
    doctor_ = new TextField(QStringLiteral("الطبيب (اختياري)"), this);
    doctor_->setObjectName(QStringLiteral("doctorField"));
    billToPatient_ = new QCheckBox(QStringLiteral("يُحمّل على المريض"), this);
    billToPatient_->setObjectName(QStringLiteral("billToPatientSwitch"));
    // An order is charged to the patient by default; leaving it off the patient's account takes a
    // deliberate click.
    billToPatient_->setChecked(true);

    contentLayout()->addWidget(patient_);
    contentLayout()->addWidget(withCaption(QStringLiteral("المعمل"), lab_, this));
    contentLayout()->addWidget(workType_);
    contentLayout()->addWidget(cost_);
    contentLayout()->addWidget(doctor_);
    contentLayout()->addWidget(billToPatient_);

    addCancelAction();
    save_ = addAction(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(save_, &QPushButton::clicked, this, &LabOrderGlobalDialog::save);
    connect(patient_, &PatientChoice::selectionChanged, this, &LabOrderGlobalDialog::updateSaveEnabled);
    connect(lab_, &QComboBox::currentIndexChanged, this, &LabOrderGlobalDialog::updateSaveEnabled);
    // Both pickers start empty and have not signalled yet, so the button's first state has to be
    // set by hand.
    updateSaveEnabled();
    patient_->field()->setFocus();
}

bool LabOrderGlobalDialog::run(QWidget* parent, ClinicRepo& repo)
{
    // exec() runs its own event loop, in which the parent may be destroyed and take the dialog
    // with it. The QPointer then turns null and the delete below does nothing, instead of freeing
    // the dialog twice.
    QPointer<LabOrderGlobalDialog> dialog = new LabOrderGlobalDialog(repo, parent);
    const bool saved = dialog->exec() == QDialog::Accepted;
    delete dialog;
    return saved;
}

// Does nothing during a save, so picking another patient or laboratory meanwhile cannot enable the
// button again.
void LabOrderGlobalDialog::updateSaveEnabled()
{
    if (!isBusy())
        save_->setEnabled(patient_->selectedPatientId() && lab_->selectedLabId());
}

void LabOrderGlobalDialog::save()
{
    const std::optional<qint64> patientId = patient_->selectedPatientId();
    const std::optional<qint64> labId = lab_->selectedLabId();
    // Both ids are dereferenced in the lambda, so a missing one ends here and the dialog stays
    // open.
    if (!patientId || !labId)
        return;
    // The note is passed as an empty string, as this dialog has no field for one, and no case id
    // is given. The lambda captures by reference, so it relies on saveAndAccept() running it
    // before this method returns.
    saveAndAccept(save_, [&] {
        // The work type is not required: an empty one is saved as empty.
        repo_.createLabOrder(*patientId, *labId, workType_->text(), parseNumber(cost_->text()),
                             billToPatient_->isChecked(), doctor_->text(), QString());
    });
}

} // namespace clinic
