#include "ui/screens/patient_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/doctor_choice.h"
#include "ui/screens/patient_form.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace clinic {

PatientDialog::PatientDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("مريض جديد"), 560, parent),
      repo_(repo),
      form_(new PatientForm(repo, PatientForm::Variant::NewPatient, this))
{
    setObjectName(QStringLiteral("patientDialog"));
    contentLayout()->addWidget(form_);
    addCancelButton();
    saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(saveButton_, &QPushButton::clicked, this, &PatientDialog::save);
    // The dialog paints first; the file number and the doctors are read right after.
    QTimer::singleShot(0, this, &PatientDialog::load);
}

void PatientDialog::load()
{
    form_->setCodeLoading(true);
    QString code;
    try {
        code = repo_.nextPatientCode();
    } catch (const std::exception&) {
        // An empty number is drawn by createPatient when the patient is saved.
    }
    form_->codeField()->setText(code);
    form_->setCodeLoading(false);
    form_->doctorChoice()->reload();
}

void PatientDialog::save()
{
    const QString problem = form_->validationMessage();
    if (!problem.isEmpty()) {
        Snackbar::showMessage(this, problem);
        return;
    }
    Row values = form_->values();
    values.insert(QStringLiteral("code"), form_->codeField()->text());
    // The number shown was read when the dialog opened: another workstation may have taken it.
    QString code;
    if (saveAndAccept(saveButton_, [&] { saved_ = repo_.createPatient(values, ClinicRepo::GivenCode::Preview, &code); },
                      {.duplicate = QStringLiteral("الرمز موجود من قبل")}))
        Snackbar::showMessage(parentWidget(), QStringLiteral("تم حفظ المريض بالكود ") + isolatedLtr(code));
}

} // namespace clinic
