#pragma once
// "مريض جديد": the new patient's fields with a preview of the next file number read on opening
// and no doctor chosen until the person chooses one. Saving checks the name and the doctor, then
// creates the patient with the number still free at that moment, and tells the window under the
// dialog the number saved; the dialog is accepted only when the patient was stored.

#include "ui/widgets/dialog_scaffold.h"

#include <optional>

namespace clinic {

class ClinicRepo;
class PatientForm;

class PatientDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit PatientDialog(ClinicRepo& repo, QWidget* parent = nullptr);

    PatientForm* form() const { return form_; }
    std::optional<qint64> savedPatientId() const { return saved_; }

private:
    void load();
    void save();

    ClinicRepo& repo_;
    PatientForm* form_;
    QPushButton* saveButton_;
    std::optional<qint64> saved_;
};

} // namespace clinic
