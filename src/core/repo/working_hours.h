#pragma once
// The clinic's opening hours: for each weekday either closed or open from one time to a later
// one, and the length of a slot of the appointment book. Kept in the clinic's data as one text
// (toText / fromText) so that a day can change without a change of the schema.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

namespace clinic {

struct WorkingHours {
    struct Day {
        bool open = false;
        QTime opens;    // valid while open
        QTime closes;   // later than opens while open

        bool operator==(const Day&) const = default;
    };
    // Monday first, as Qt::DayOfWeek counts (days[Qt::Monday - 1] ... days[Qt::Sunday - 1]).
    std::array<Day, 7> days;
    int slotMinutes = kDefaultSlotMinutes;

    static constexpr int kDefaultSlotMinutes = 15;
    static constexpr int kShortestSlotMinutes = 5;
    static constexpr int kLongestSlotMinutes = 240;
    // Saturday to Thursday 09:00–21:00, Friday closed, slots of 15 minutes.
    static WorkingHours defaults();

    const Day& day(Qt::DayOfWeek weekday) const { return days.at(weekday - 1); }
    Day& day(Qt::DayOfWeek weekday) { return days.at(weekday - 1); }
    // Every open day closes after it opens, and the slot is kShortestSlotMinutes to
    // kLongestSlotMinutes long: what fromText reads back as it was saved.
    bool isValid() const;
    // Whether the whole of [start, start + minutes) falls within the hours of start's day.
    bool covers(const QDateTime& start, int minutes) const;

    // "09:00-21:00,09:00-21:00,...,-;15": the seven days Monday first ("-" closed), then the
    // slot length. A blank or unreadable text reads as the defaults; a day that cannot be read
    // reads as that day's default.
    QString toText() const;
    static WorkingHours fromText(const QString& text);

    bool operator==(const WorkingHours&) const = default;
};

// The clinic's week runs Saturday to Friday: the Saturday on or before `day`.
QDate clinicWeekStart(const QDate& day);

} // namespace clinic
