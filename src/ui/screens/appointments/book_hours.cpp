/*
 * Works out the span of minutes a day's page covers and converts between slot numbers and times,
 * with each slot counted from firstMinute, which ofDay and extendTo both keep on a whole slot from
 * midnight.
 */
#include "ui/screens/appointments/book_hours.h"

#include <cmath>

namespace clinic {

int minuteOfDay(const QTime& time)
{
    return time.hour() * 60 + time.minute();
}

BookHours BookHours::ofDay(const WorkingHours& hours, const QDate& day)
{
    BookHours span;
    span.slotMinutes = qMax(1, hours.slotMinutes);
    const WorkingHours::Day& today = hours.day(static_cast<Qt::DayOfWeek>(day.dayOfWeek()));
    if (today.open) {
        span.firstMinute = minuteOfDay(today.opens);
        span.endMinute = minuteOfDay(today.closes);
    } else {
        // Stays false when the whole week is closed, and the struct's default span then remains.
        bool any = false;
        for (const WorkingHours::Day& other : hours.days) {
            if (!other.open)
                continue;
            span.firstMinute = any ? qMin(span.firstMinute, minuteOfDay(other.opens)) : minuteOfDay(other.opens);
            span.endMinute = any ? qMax(span.endMinute, minuteOfDay(other.closes)) : minuteOfDay(other.closes);
            any = true;
        }
    }
    // Rows start on a whole slot counted from midnight, so that 09:10 opens in the 09:00 row.
    span.firstMinute -= span.firstMinute % span.slotMinutes;
    return span;
}

QTime BookHours::slotStart(int slot) const
{
    return QTime(0, 0).addSecs(qint64(firstMinute + slot * slotMinutes) * 60);
}

int BookHours::slotOf(const QTime& time) const
{
    // Floor, since integer division rounds toward zero: 10 minutes before the first of 30-minute
    // slots must give -1, not 0.
    return int(std::floor(double(minuteOfDay(time) - firstMinute) / slotMinutes));
}

QList<QTime> BookHours::slotStarts() const
{
    QList<QTime> starts;
    for (int slot = 0; slot < slotCount(); ++slot)
        starts.append(slotStart(slot));
    return starts;
}

void BookHours::extendTo(int fromMinute, int toMinute)
{
    if (fromMinute < firstMinute)
        firstMinute = qMax(0, fromMinute - fromMinute % slotMinutes);
    // Counted from the firstMinute just set: from 540 with slots of 30, minute 1275 rounds up to
    // 25 slots and ends at 1290.
    if (toMinute > endMinute)
        endMinute = qMin(kDayMinutes, firstMinute + (toMinute - firstMinute + slotMinutes - 1) / slotMinutes * slotMinutes);
}

} // namespace clinic
