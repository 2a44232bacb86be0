#pragma once
// "تعديل بيانات المريض": the patient's fields filled from the stored row, the patient's own doctor
// kept selected while it is listed. The file number is shown but never changes.

#include "core/db/sql.h"
#include "ui/widgets/dialog_scaffold.h"

namespace clinic {

class ClinicRepo;
class PatientForm;

class PatientEditDialog : public DialogScaffold {
    Q_OBJECT
public:
    PatientEditDialog(ClinicRepo& repo, qint64 patientId, const Row& patient, QWidget* parent = nullptr);

    PatientForm* form() const { return form_; }

private:
    void save();

    ClinicRepo& repo_;
    const qint64 patientId_;
    PatientForm* form_;
    QPushButton* saveButton_;
};

} // namespace clinic
