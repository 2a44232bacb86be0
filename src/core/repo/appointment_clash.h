#pragma once
// The refusal of a booking or a move that would give a doctor two appointments at once. It
// names the appointment in the way, so that the screen can say whose time it is.

#include "core/db/sql.h"

namespace clinic {

class AppointmentClash : public StoreError {
public:
    // `other` is the appointment in the way as ClinicRepo::getAppointment reads it.
    explicit AppointmentClash(Row other)
        : StoreError(FailureKind::DoubleBooked, QStringLiteral("the doctor has another appointment at that time")),
          other_(std::move(other))
    {
    }
    const Row& other() const { return other_; }

private:
    Row other_;
};

} // namespace clinic
