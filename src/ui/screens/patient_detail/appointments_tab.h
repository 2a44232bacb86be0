#pragma once
// "المواعيد": the patient's appointments, latest first, each in its status colour. A card opens
// the booking dialog on the appointment; "حجز موعد" books a new one for the patient.

#include "ui/screens/patient_detail/patient_file_tab.h"

namespace clinic {

class AppointmentsTab : public PatientListTab {
    Q_OBJECT
public:
    explicit AppointmentsTab(const PatientFileContext& file, QWidget* parent = nullptr);

    static CardText appointmentCard(const Row& appointment);

protected:
    Rows fetch() const override;

private:
    void book();
    void edit(const Row& appointment);
};

} // namespace clinic
