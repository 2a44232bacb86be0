#pragma once
// What the appointment book shows, worked out from one read of the store: the columns (the
// doctors of a day, or the seven days of a doctor's week), the rows of time slots, and each
// appointment as a block in its column. Appointments of one column that share time (a cancelled
// one under its replacement) sit side by side in lanes.

#include "core/db/sql.h"
#include "ui/screens/appointments/book_hours.h"

#include <QColor>
#include <QDate>
#include <QList>

#include <functional>

namespace clinic {

struct BookColumn {
    QString title;
    QString subtitle;
    qint64 doctorId = 0;       // the doctor the column books for
    QDate day;                 // the day the column books on
    int openFrom = 0;          // the day's working minutes [openFrom, openTo); none when equal
    int openTo = 0;
};

struct BookBlock {
    qint64 id = 0;
    int column = 0;
    int startMinute = 0;       // minutes from midnight of the column's day
    int endMinute = 0;
    int lane = 0;              // its place among the blocks it shares time with
    int lanes = 1;
    Row row;                   // as listAppointments reads it
};

struct BookLayout {
    QList<BookColumn> columns;
    QList<BookBlock> blocks;   // by column, then start
    BookHours hours;

    // A day: one column per doctor in `doctors` order (rows of listDoctors), those with an
    // appointment that day unless `allDoctors`; a doctor without a row there still gets a column
    // when one of the appointments is his. With no appointment at all, every doctor shows.
    static BookLayout ofDay(const QDate& day, const Rows& appointments, const Rows& doctors, bool allDoctors,
                            const WorkingHours& hours);
    // A doctor's week from `weekStart`: seven columns of days.
    static BookLayout ofWeek(const QDate& weekStart, qint64 doctorId, const Rows& appointments, const WorkingHours& hours);

    // The block of appointment `id`, or null.
    const BookBlock* block(qint64 id) const;

private:
    void addBlocks(const Rows& appointments, const std::function<int(const Row&)>& columnOf);
};

// "السبت" ... "الجمعة".
QString weekdayName(const QDate& day);
// The colour of a block of `status`.
QColor statusColor(const QString& status);

} // namespace clinic
