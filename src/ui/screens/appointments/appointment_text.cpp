#include "ui/screens/appointments/appointment_text.h"

#include "core/format/format.h"
#include "ui/screens/appointments/book_layout.h"

#include <QDateTime>

namespace clinic {

namespace {
const QString kTime = QStringLiteral("HH:mm");
} // namespace

QString appointmentDayText(const QDate& day)
{
    // The date isolated left to right: year first, as the clinic's papers write it.
    return weekdayName(day) + QLatin1Char(' ') + isolatedLtr(day.toString(Qt::ISODate));
}

QString appointmentTimeText(const Row& appointment)
{
    const QDateTime start = dateTimeOfIso(text(appointment, QStringLiteral("starts_at")));
    const QDateTime end = dateTimeOfIso(text(appointment, QStringLiteral("ends_at")));
    // An isolated left-to-right run: the start stays before the end in Arabic text.
    return isolatedLtr(start.time().toString(kTime) + QStringLiteral("–") + end.time().toString(kTime));
}

QString appointmentWhenText(const Row& appointment)
{
    const QDateTime start = dateTimeOfIso(text(appointment, QStringLiteral("starts_at")));
    return appointmentDayText(start.date()) + QStringLiteral(" • ") + appointmentTimeText(appointment);
}

} // namespace clinic
