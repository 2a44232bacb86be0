#pragma once
// The times the appointment book offers for a day: from the day's opening to its closing in steps
// of the clinic's slot. A closed day (Friday) still offers the clinic's usual hours, the earliest
// opening to the latest closing of the week, so that a booking there is asked about, not barred.
// Times are minutes from midnight; the day's last slot may end at midnight (24 * 60).

#include "core/repo/working_hours.h"

#include <QList>
#include <QTime>

namespace clinic {

struct BookHours {
    static constexpr int kDayMinutes = 24 * 60;

    int firstMinute = 9 * 60;    // the start of the first slot
    int endMinute = 21 * 60;     // where the last slot ends
    int slotMinutes = WorkingHours::kDefaultSlotMinutes;

    static BookHours ofDay(const WorkingHours& hours, const QDate& day);

    int slotCount() const { return (endMinute - firstMinute + slotMinutes - 1) / slotMinutes; }
    QTime slotStart(int slot) const;
    // The slot that holds `time`, counted from the first (negative before it).
    int slotOf(const QTime& time) const;
    QList<QTime> slotStarts() const;
    // This span grown, a whole slot at a time, to hold the minutes [from, to) of the day.
    void extendTo(int fromMinute, int toMinute);
};

int minuteOfDay(const QTime& time);

} // namespace clinic
