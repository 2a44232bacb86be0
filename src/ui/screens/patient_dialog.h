#pragma once
// "مريض جديد": the new patient's fields with the next file number drawn on opening and the
// newest active doctor preselected. Saving checks the name and the doctor, then creates the
// patient; the dialog is accepted only when the patient was stored.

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
