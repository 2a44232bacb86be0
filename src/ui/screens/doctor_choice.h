#pragma once
// The treating-doctor row of the patient and treatment-plan dialogs: the drop-down
// "الطبيب المعالج *" with the doctors in listDoctors order (active first, newest first), each as
// "code • name" (the plan dialog adds " • " and the doctor's share "12.50%", and has no star in its
// caption), and the "طبيب" button that adds a doctor through the new-doctor dialog and
// selects it. After every read of the list a listed selection is kept; otherwise the first listed
// doctor is selected (nobody, for a choice the person must make), and nothing when there are no
// doctors.

#include <QWidget>

#include <optional>

class QComboBox;
class QPushButton;

namespace clinic {

class ClinicRepo;

class DoctorChoice : public QWidget {
    Q_OBJECT
public:
    enum class Variant { Patient, TreatmentPlan };
    // Who is selected when the selection is not listed: the first listed doctor, or nobody until
    // the person chooses (a new patient's doctor, whom no default should decide).
    enum class Unlisted { FirstListed, Nobody };

    explicit DoctorChoice(ClinicRepo& repo, QWidget* parent = nullptr, Variant variant = Variant::Patient,
                          Unlisted unlisted = Unlisted::FirstListed);

    std::optional<qint64> selectedDoctorId() const { return selected_; }
    // Selects `id`; it stays selected through the next read when that doctor is listed.
    void setSelectedDoctorId(std::optional<qint64> id);
    // Reads the doctors again and applies the selection rule.
    void reload();

    QComboBox* comboBox() const { return combo_; }

Q_SIGNALS:
    void selectionChanged(std::optional<qint64> doctorId);

private:
    void addDoctor();
    void showSelection();

    ClinicRepo& repo_;
    QComboBox* combo_;
    QPushButton* add_;
    std::optional<qint64> selected_;
    bool showsCommission_;
    Unlisted unlisted_;
};

} // namespace clinic
