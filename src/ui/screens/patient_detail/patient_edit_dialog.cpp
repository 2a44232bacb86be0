/*
 * Edits a patient's record together with the row version it was read with. The constructor fills
 * the form and keeps that version; save() validates the form and passes its values and the version
 * to updatePatient(). readCurrent(), handed to the scaffold as its reader of current data, refills
 * the form from the stored record.
 */
#include "ui/screens/patient_detail/patient_edit_dialog.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/doctor_choice.h"
#include "ui/screens/patient_form.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace clinic {

PatientEditDialog::PatientEditDialog(ClinicRepo& repo, qint64 patientId, const Row& patient, QWidget* parent)
    : DialogScaffold(QStringLiteral("تعديل بيانات المريض"), 560, parent),
      repo_(repo),
      patientId_(patientId),
      version_(integer(patient, QStringLiteral("row_version"))),
      form_(new PatientForm(repo, PatientForm::Variant::EditPatient, this))
{
    setObjectName(QStringLiteral("patientEditDialog"));
    form_->fill(patient);
    contentLayout()->addWidget(form_);
    addCancelButton();
    saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    saveButton_->setIcon(AppTheme::icon(QStringLiteral("save"), Qt::white));
    saveButton_->setIconSize(QSize(18, 18));
    connect(saveButton_, &QPushButton::clicked, this, &PatientEditDialog::save);
    setCurrentDataReader([this] { return readCurrent(); });
    // The patient's doctor stays selected while the list is read right after the dialog shows.
    QTimer::singleShot(0, form_->doctorChoice(), &DoctorChoice::reload);
}

void PatientEditDialog::save()
{
    const QString problem = form_->validationMessage();
    if (!problem.isEmpty()) {
        Snackbar::showMessage(this, problem);
        return;
    }
    Row values = form_->values();
    // Sends the version the form was filled from, say 7, even if the stored row has moved on to 8,
    // so the repository can tell the two apart.
    values.insert(QStringLiteral("row_version"), version_);
    saveAndAccept(saveButton_, [this, &values] { repo_.updatePatient(patientId_, values); });
}

bool PatientEditDialog::readCurrent()
{
    const Row patient = repo_.getPatient(patientId_);
    // A patient that is gone leaves the form and version_ untouched; a failed read throws to the
    // caller.
    if (patient.isEmpty())
        return false;
    form_->fill(patient);
    form_->doctorChoice()->reload();   // the patient's doctor may be one added since
    // Has to move together with the form: refilled values sent under the old version would
    // misstate which record the user edited.
    version_ = integer(patient, QStringLiteral("row_version"));
    return true;
}

} // namespace clinic
