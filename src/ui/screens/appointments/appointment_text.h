#pragma once
// How an appointment read from the store (ClinicRepo::getAppointment's columns) reads on screen
// outside the book itself: its day and time (its status colour is the book's statusColor). The
// patient's file and the dashboard word an appointment the same way.

#include "core/db/sql.h"

#include <QDate>
#include <QString>

namespace clinic {

// "الأحد 2026-12-20": the weekday's Arabic name and the date.
QString appointmentDayText(const QDate& day);
// "10:30–10:45": from the start to the end, left to right whatever surrounds it.
QString appointmentTimeText(const Row& appointment);
// "الأحد 2026-12-20 • 10:30–10:45".
QString appointmentWhenText(const Row& appointment);

} // namespace clinic
