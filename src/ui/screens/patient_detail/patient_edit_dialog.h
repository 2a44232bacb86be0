#pragma once
// "تعديل بيانات المريض": the patient's fields filled from the stored row, the patient's own doctor
// kept selected while it is listed. The file number is shown but never changes. The save is made
// over the version the dialog read; refused because another workstation saved the patient since,
// the dialog offers the patient as stored now.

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
    // The stored patient into the fields; false when the patient is gone.
    bool readCurrent();

    ClinicRepo& repo_;
    const qint64 patientId_;
    qint64 version_;
    PatientForm* form_;
    QPushButton* saveButton_;
};

} // namespace clinic
