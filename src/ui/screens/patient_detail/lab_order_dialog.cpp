/*
 * Collects the details of a lab order for one patient and one treatment plan and stores it
 * straight from the dialog. The constructor builds the fields and ties the save button to the
 * laboratory choice; save() hands the field values, with the patient and plan ids fixed at
 * construction, to ClinicRepo::createLabOrder. Callers can use place(), which runs the dialog as a
 * modal and reports only whether it was accepted.
 */
#include "ui/screens/patient_detail/lab_order_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/labs/lab_choice.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

LabOrderDialog::LabOrderDialog(ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName, QWidget* parent)
    : DialogScaffold(QStringLiteral("طلب معمل"), 560, parent), repo_(repo), patientId_(patientId), caseId_(caseId)
{
    setObjectName(QStringLiteral("labOrderDialog"));
    lab_ = new LabChoice(repo_, this);
    workType_ = new TextField(QStringLiteral("نوع العمل (زركونيوم/بورسلان/...)"), this);
    workType_->setObjectName(QStringLiteral("workTypeField"));
    cost_ = numberField(QStringLiteral("التكلفة"), QStringLiteral("costField"), QStringLiteral("0"), this);
    doctor_ = new TextField(QStringLiteral("الطبيب المعالج"), this);
    doctor_->setObjectName(QStringLiteral("doctorField"));
    // Read-only because the doctor comes with the plan: save() sends this text to the repository,
    // so an edit here would store a name other than the plan's.
    doctor_->setReadOnly(true);
    doctor_->setText(doctorName.trimmed());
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

    addCancelAction();
    saveButton_ = addAction(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    saveButton_->setEnabled(false);   // until a laboratory is chosen
    connect(saveButton_, &QPushButton::clicked, this, &LabOrderDialog::save);
    // Qt reports index -1 when a combo has no current item, so losing the selection disables
    // saving again.
    connect(lab_, &QComboBox::currentIndexChanged, this, [this](int index) { saveButton_->setEnabled(index >= 0); });
}

bool LabOrderDialog::place(QWidget* parent, ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName)
{
    return acceptedFromModal(new LabOrderDialog(repo, patientId, caseId, doctorName, parent));
}

void LabOrderDialog::save()
{
    const std::optional<qint64> labId = lab_->selectedLabId();
    // The button is disabled without a choice, but the id is still an optional, and dereferencing
    // an empty one below would be undefined behaviour.
    if (!labId)
        return;
    // The lambda captures by reference, the local labId included, so it has to run before save()
    // returns.
    saveAndAccept(saveButton_, [&] {
        repo_.createLabOrder(patientId_, *labId, workType_->text(), parseNumber(cost_->text()),
                             billToPatient_->isChecked(), doctor_->text(), note_->toPlainText(), caseId_);
    });
}

} // namespace clinic
