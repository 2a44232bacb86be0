#pragma once
// "من قام بالعمل؟": asked when a visit is started from an appointment whose doctor is not the
// plan's. The appointment's doctor is chosen at first; the visit and its invoice are written for
// the doctor chosen, so the work is paid to the doctor who did it.

#include "ui/screens/patient_detail/visit_create_screen.h"
#include "ui/widgets/dialog_scaffold.h"

#include <optional>

class QRadioButton;

namespace clinic {

class WorkingDoctorDialog : public DialogScaffold {
    Q_OBJECT
public:
    using Doctor = VisitCreateScreen::Doctor;

    WorkingDoctorDialog(const Doctor& appointmentDoctor, const Doctor& planDoctor, QWidget* parent = nullptr);

    // The doctor chosen, or none when the question was dismissed.
    static std::optional<Doctor> choose(QWidget* parent, const Doctor& appointmentDoctor, const Doctor& planDoctor);

    Doctor chosenDoctor() const;

private:
    Doctor appointmentDoctor_;
    Doctor planDoctor_;
    QRadioButton* appointmentOption_;
};

} // namespace clinic
