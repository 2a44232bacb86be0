#pragma once
// How an appointment read from the store (ClinicRepo::getAppointment's columns) reads on screen
// and paper outside the book itself: its day and time, and the colour of its status. The
// patient's file, the dashboard and the recall list word an appointment the same way.

#include "core/db/sql.h"

#include <QColor>
#include <QDate>
#include <QString>

namespace clinic {

// The colour a status is drawn in: booked in the primary colour, arrived orange (waiting in the
// clinic), done green, did not come red, cancelled muted.
QColor appointmentStatusColor(const QString& status);

// "الأحد 2026-12-20": the weekday's Arabic name and the date.
QString appointmentDayText(const QDate& day);
// "10:30–10:45": from the start to the end, left to right whatever surrounds it.
QString appointmentTimeText(const Row& appointment);
// "الأحد 2026-12-20 • 10:30–10:45".
QString appointmentWhenText(const Row& appointment);

} // namespace clinic
