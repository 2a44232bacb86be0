/*
 * Builds the page the grid draws from rows already read. ofDay and ofWeek first make the columns
 * and the span of hours, then hand addBlocks a function that maps a row to its column, or to -1 to
 * leave it out. addBlocks turns rows into blocks, widens the hours to hold them, sorts them and
 * has assignLanes place them column by column. The columns must exist before addBlocks runs,
 * because blocks refer to them by index.
 */
#include "ui/screens/appointments/book_layout.h"

#include "core/format/format.h"
#include "core/repo/fixed_words.h"
#include "ui/theme/app_theme.h"

#include <QHash>

#include <algorithm>

namespace clinic {

namespace {

const QString kStartsAt = QStringLiteral("starts_at");
const QString kEndsAt = QStringLiteral("ends_at");
const QString kDoctorId = QStringLiteral("doctor_id");

void setOpenHours(BookColumn& column, const WorkingHours& hours)
{
    const WorkingHours::Day& day = hours.day(static_cast<Qt::DayOfWeek>(column.day.dayOfWeek()));
    if (day.open) {
        column.openFrom = minuteOfDay(day.opens);
        column.openTo = minuteOfDay(day.closes);
    }
}

// Gives each block of one column a lane: blocks that overlap share the column's width.
void assignLanes(QList<BookBlock>& blocks, qsizetype from, qsizetype to)
{
    // The blocks must be sorted by start. Each takes the first lane free at its start, and a chain
    // of overlapping blocks forms a cluster that shares one lane count. For 540-600, 570-630 and
    // 600-660 the lanes are 0, 1 and 0, since the first lane is free again at 600, and all three
    // get lanes = 2.
    qsizetype clusterStart = from;
    int clusterEnd = -1;
    QList<int> laneEnds;
    const auto closeCluster = [&](qsizetype end) {
        for (qsizetype i = clusterStart; i < end; ++i)
            blocks[i].lanes = int(laneEnds.size());
    };
    for (qsizetype i = from; i < to; ++i) {
        BookBlock& block = blocks[i];
        // Nothing in the open cluster reaches this block, so that cluster's lane count is final.
        // clusterEnd starts at -1, so the first block opens a cluster too.
        if (block.startMinute >= clusterEnd) {
            closeCluster(i);
            clusterStart = i;
            laneEnds.clear();
        }
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > block.startMinute)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.append(block.endMinute);
        else
            laneEnds[lane] = block.endMinute;
        block.lane = lane;
        clusterEnd = qMax(clusterEnd, block.endMinute);
    }
    closeCluster(to);
}

} // namespace

void BookLayout::addBlocks(const Rows& appointments, const std::function<int(const Row&)>& columnOf)
{
    for (const Row& row : appointments) {
        const int column = columnOf(row);
        if (column < 0)
            continue;
        const QDateTime start = dateTimeOfIso(text(row, kStartsAt));
        const QDateTime end = dateTimeOfIso(text(row, kEndsAt));
        if (!start.isValid())
            continue;
        BookBlock block;
        block.id = integer(row, QStringLiteral("id"));
        block.column = column;
        block.startMinute = minuteOfDay(start.time());
        // An appointment that runs past midnight ends with its day's page.
        block.endMinute = end.isValid() && end.date() == start.date() ? minuteOfDay(end.time()) : BookHours::kDayMinutes;
        // At least a minute long, so that a block whose end is not after its start still takes up
        // time in its lane.
        block.endMinute = qMax(block.endMinute, block.startMinute + 1);
        block.row = row;
        hours.extendTo(block.startMinute, block.endMinute);
        blocks.append(block);
    }
    // Stable, so that blocks of one column with the same start keep the order of the rows, and
    // with it their lanes.
    std::stable_sort(blocks.begin(), blocks.end(), [](const BookBlock& a, const BookBlock& b) {
        return a.column != b.column ? a.column < b.column : a.startMinute < b.startMinute;
    });
    qsizetype first = 0;
    // Runs one step past the last block to close the last column; the size test comes first, so
    // that step does not index the list.
    for (qsizetype i = 1; i <= blocks.size(); ++i) {
        if (i == blocks.size() || blocks[i].column != blocks[first].column) {
            assignLanes(blocks, first, i);
            first = i;
        }
    }
}

BookLayout BookLayout::ofDay(const QDate& day, const Rows& appointments, const Rows& doctors, bool allDoctors,
                             const WorkingHours& hours)
{
    BookLayout layout;
    layout.hours = BookHours::ofDay(hours, day);

    QHash<qint64, QString> booked;   // doctor -> name, for those with an appointment that day
    for (const Row& row : appointments)
        booked.insert(integer(row, kDoctorId), text(row, QStringLiteral("doctor_name")));
    const bool everyDoctor = allDoctors || booked.isEmpty();

    QHash<qint64, int> columnOfDoctor;
    const auto addColumn = [&](qint64 doctorId, const QString& name) {
        BookColumn column;
        column.title = name;
        column.doctorId = doctorId;
        column.day = day;
        setOpenHours(column, hours);
        columnOfDoctor.insert(doctorId, int(layout.columns.size()));
        layout.columns.append(column);
    };
    // A doctor with an appointment that day gets a column even when inactive; one without needs
    // everyDoctor and must be active, where a row lacking is_active counts as active.
    for (const Row& doctor : doctors) {
        const qint64 id = integer(doctor, QStringLiteral("id"));
        const bool active = !doctor.contains(QStringLiteral("is_active")) || integer(doctor, QStringLiteral("is_active")) != 0;
        if (booked.contains(id) || (everyDoctor && active))
            addColumn(id, text(doctor, QStringLiteral("name")));
    }
    // Doctors of appointments who are not in `doctors` come last, in the hash's order, which is
    // not fixed.
    for (auto it = booked.cbegin(); it != booked.cend(); ++it)
        if (!columnOfDoctor.contains(it.key()))
            addColumn(it.key(), it.value());

    QHash<qint64, int> counts;
    // The subtitle counts only rows whose status holds time, so it can be lower than the number of
    // blocks in the column.
    for (const Row& row : appointments)
        if (words::appointmentHoldsTime(text(row, QStringLiteral("status"))))
            ++counts[integer(row, kDoctorId)];
    for (BookColumn& column : layout.columns)
        column.subtitle = QStringLiteral("المواعيد: %1").arg(counts.value(column.doctorId));

    layout.addBlocks(appointments, [&](const Row& row) { return columnOfDoctor.value(integer(row, kDoctorId), -1); });
    return layout;
}

BookLayout BookLayout::ofWeek(const QDate& weekStart, qint64 doctorId, const Rows& appointments, const WorkingHours& hours)
{
    BookLayout layout;
    layout.hours = BookHours::ofDay(hours, weekStart);
    for (int offset = 0; offset < 7; ++offset) {
        const QDate day = weekStart.addDays(offset);
        const BookHours ofDay = BookHours::ofDay(hours, day);
        layout.hours.extendTo(ofDay.firstMinute, ofDay.endMinute);
        BookColumn column;
        column.title = weekdayName(day);
        column.subtitle = day.toString(QStringLiteral("yyyy-MM-dd"));
        column.doctorId = doctorId;
        column.day = day;
        setOpenHours(column, hours);
        layout.columns.append(column);
    }
    layout.addBlocks(appointments, [&](const Row& row) {
        if (integer(row, kDoctorId) != doctorId)
            return -1;
        // A start that cannot be read gives 0 here, as daysTo does for an invalid date; addBlocks
        // then drops the row for its invalid start.
        const qint64 offset = weekStart.daysTo(dateTimeOfIso(text(row, kStartsAt)).date());
        return offset >= 0 && offset < 7 ? int(offset) : -1;
    });
    return layout;
}

const BookBlock* BookLayout::block(qint64 id) const
{
    // The pointer leads into `blocks`, so it holds only until the list changes or the layout is
    // replaced.
    for (const BookBlock& block : blocks)
        if (block.id == id)
            return &block;
    return nullptr;
}

QString weekdayName(const QDate& day)
{
    static const QString names[] = {QStringLiteral("الاثنين"), QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"),
                                    QStringLiteral("الخميس"),  QStringLiteral("الجمعة"),   QStringLiteral("السبت"),
                                    QStringLiteral("الأحد")};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the order of the names; an invalid
    // date gives 0, so the day must be valid.
    return names[day.dayOfWeek() - 1];
}

QColor statusColor(const QString& status)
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

} // namespace clinic
