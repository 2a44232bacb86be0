#include "ui/screens/appointments/appointment_text.h"

#include "core/format/format.h"
#include "core/repo/fixed_words.h"
#include "ui/theme/app_theme.h"

#include <QDateTime>
#include <QLocale>

namespace clinic {

namespace {
const QString kTime = QStringLiteral("HH:mm");
} // namespace

QColor appointmentStatusColor(const QString& status)
{
    if (status == words::kAppointmentArrived)
        return QColor(colors::orange);
    if (status == words::kAppointmentDone)
        return QColor(colors::green);
    if (status == words::kAppointmentMissed)
        return QColor(colors::red);
    if (status == words::kCancelled)
        return QColor(colors::muted);
    return QColor(colors::primary);
}

QString appointmentDayText(const QDate& day)
{
    // The date isolated left to right: year first, as the clinic's papers write it.
    return QLocale().dayName(day.dayOfWeek()) + QLatin1Char(' ') + isolatedLtr(day.toString(Qt::ISODate));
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
