#pragma once
// "موعد جديد" / "تعديل موعد": the patient (searched as the user types), the doctor, the day, the
// time (the clinic's slots, or any time typed), the duration, the patient's plan it serves (if
// any), the reason and a note. A time outside the clinic's working hours is asked about, not
// refused; a time the doctor already gives to another patient is refused inside the dialog with
// that patient's name, and what was typed stays. Editing saves over the version read.

#include "core/db/sql.h"
#include "core/repo/working_hours.h"
#include "ui/widgets/dialog_scaffold.h"

#include <QDateTime>

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace clinic {

class ClinicRepo;
class DoctorChoice;
class PatientChoice;

class AppointmentDialog : public DialogScaffold {
    Q_OBJECT
public:
    // What the dialog opens with: the appointment being edited, or the patient, doctor and
    // start of a new one (each optional).
    struct Preset {
        // Callers name only what they preset ({.doctorId = …}); the rest stays empty.
        Row appointment{};                    // as getAppointment reads it; empty for a new one
        std::optional<qint64> patientId{};    // a new appointment of this patient (not changeable)
        std::optional<qint64> doctorId{};
        QDateTime start{};                    // invalid: the next slot from now
    };

    AppointmentDialog(ClinicRepo& repo, const Preset& preset, QWidget* parent = nullptr);

    // From the patient's file: a new appointment of `patientId` with its treating doctor.
    static bool createForPatient(QWidget* parent, ClinicRepo& repo, qint64 patientId);
    // From the book: a new appointment at `start`, with `doctorId` when the slot names one.
    static bool create(QWidget* parent, ClinicRepo& repo, std::optional<qint64> doctorId, const QDateTime& start);
    // The stored appointment; false when nothing was saved (or it is gone).
    static bool edit(QWidget* parent, ClinicRepo& repo, qint64 appointmentId);

    // The start the fields say; invalid while the time cannot be read.
    QDateTime start() const;

private:
    bool editing() const { return !appointment_.isEmpty(); }
    void fill(const Row& appointment);
    bool readCurrent();
    void offerSlotsOfDay();
    void setTime(const QTime& time);
    void readPlans(std::optional<qint64> keepCaseId);
    std::optional<qint64> patientId() const;
    void updateSaveEnabled();
    void save();

    ClinicRepo& repo_;
    Row appointment_;
    WorkingHours hours_;
    PatientChoice* patient_;
    DoctorChoice* doctor_;
    QDateEdit* date_;
    QComboBox* time_;
    QSpinBox* duration_;
    QComboBox* plan_;
    QLineEdit* reason_;
    QPlainTextEdit* note_;
    QPushButton* save_;
};

// Whether a booking of `minutes` from `start` may go ahead: at once within the clinic's working
// hours, otherwise when the person confirms it over `parent`. A failed read of the hours throws.
bool confirmOutsideHours(QWidget* parent, ClinicRepo& repo, const QDateTime& start, int minutes);

} // namespace clinic
