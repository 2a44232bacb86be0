/*
 * Converts the weekly opening hours to and from their stored text, checks them, and tells whether
 * a booking fits. Reading starts from the defaults and replaces only the parts that can be read,
 * so fromText always returns usable hours and never reports an error. Writing does no checking, so
 * isValid must be asked before toText.
 */
#include "core/repo/working_hours.h"

#include <QStringList>

#include <algorithm>

namespace clinic {

namespace {

const QString kTimeFormat = QStringLiteral("HH:mm");
const QString kClosed = QStringLiteral("-");

WorkingHours::Day openDay(QTime opens, QTime closes) { return {true, opens, closes}; }

// "09:00-21:00" or "-"; none when the text is neither.
std::optional<WorkingHours::Day> dayFromText(const QString& text)
{
    if (text.trimmed() == kClosed)
        return WorkingHours::Day{};
    const QStringList times = text.trimmed().split(QLatin1Char('-'));
    if (times.size() != 2)
        return std::nullopt;
    const QTime opens = QTime::fromString(times.at(0).trimmed(), kTimeFormat);
    const QTime closes = QTime::fromString(times.at(1).trimmed(), kTimeFormat);
    // Hours cannot reach or cross midnight: "18:00-00:00" is refused because 00:00 is not later
    // than 18:00.
    if (!opens.isValid() || !closes.isValid() || closes <= opens)
        return std::nullopt;
    return openDay(opens, closes);
}

} // namespace

WorkingHours WorkingHours::defaults()
{
    WorkingHours hours;
    for (Day& day : hours.days)
        day = openDay(QTime(9, 0), QTime(21, 0));
    hours.day(Qt::Friday) = Day{};
    return hours;
}

bool WorkingHours::isValid() const
{
    // The times of a closed day are not looked at.
    const bool daysValid = std::all_of(days.cbegin(), days.cend(), [](const Day& d) {
        return !d.open || (d.opens.isValid() && d.closes.isValid() && d.opens < d.closes);
    });
    return daysValid && slotMinutes >= kShortestSlotMinutes && slotMinutes <= kLongestSlotMinutes;
}

bool WorkingHours::covers(const QDateTime& start, int minutes) const
{
    if (!start.isValid() || minutes < 0)
        return false;
    const Day& d = day(static_cast<Qt::DayOfWeek>(start.date().dayOfWeek()));
    if (!d.open)
        return false;
    const QDateTime end = start.addSecs(qint64(minutes) * 60);
    // A booking that runs past midnight is outside any day's hours.
    if (end.date() != start.date())
        return false;
    // Ending exactly at closing time is allowed: with a 21:00 close, 30 minutes from 20:30 fit and
    // from 20:45 do not.
    return start.time() >= d.opens && end.time() <= d.closes;
}

QString WorkingHours::toText() const
{
    QStringList parts;
    for (const Day& d : days)
        parts << (d.open ? d.opens.toString(kTimeFormat) + QLatin1Char('-') + d.closes.toString(kTimeFormat) : kClosed);
    return parts.join(QLatin1Char(',')) + QLatin1Char(';') + QString::number(slotMinutes);
}

WorkingHours WorkingHours::fromText(const QString& text)
{
    WorkingHours hours = defaults();
    const QStringList halves = text.split(QLatin1Char(';'));
    const QStringList dayTexts = halves.value(0).split(QLatin1Char(','));
    // With any other number of days all seven stay at the defaults, since the positions could not
    // be trusted; the slot length is still read.
    if (dayTexts.size() == 7) {
        for (int i = 0; i < 7; ++i)
            if (const auto d = dayFromText(dayTexts.at(i)))
                hours.days.at(i) = *d;
    }
    bool ok = false;
    // Without a ";" this is an empty text, so ok is false and the default slot stays.
    const int slot = halves.value(1).trimmed().toInt(&ok);
    if (ok && slot >= kShortestSlotMinutes && slot <= kLongestSlotMinutes)
        hours.slotMinutes = slot;
    return hours;
}

// Saturday goes back (6 + 1) % 7 = 0 days, Sunday 1 and Friday 6.
QDate clinicWeekStart(const QDate& day)
{
    // dayOfWeek: Monday 1 ... Saturday 6, Sunday 7; days back to the last Saturday.
    return day.addDays(-((day.dayOfWeek() + 1) % 7));
}

} // namespace clinic
