#pragma once
// The new-doctor dialog offered beside every choice of treating doctor ("طبيب جديد"): a name and
// a commission percentage. Saving with a name creates an active doctor with the next doctor
// code; saving with an empty name or cancelling creates nothing.

#include "ui/widgets/dialog_scaffold.h"

#include <optional>

namespace clinic {

class ClinicRepo;
class TextField;

class NewDoctorDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit NewDoctorDialog(ClinicRepo& repo, QWidget* parent = nullptr);

    // Opens the dialog over `parent` and waits for it; the id of the doctor it created, if any.
    static std::optional<qint64> create(QWidget* parent, ClinicRepo& repo);

    // The doctor created by "حفظ"; none after a cancel or an empty name.
    std::optional<qint64> createdDoctorId() const { return created_; }

private:
    void save();

    ClinicRepo& repo_;
    TextField* name_;
    TextField* percent_;
    QPushButton* saveButton_;
    std::optional<qint64> created_;
};

} // namespace clinic
