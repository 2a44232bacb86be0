// The appointment book: bookings, edits, moves and status changes, each checked against the
// doctor's other appointments while the doctor is held, the reads of a day, a week and a
// patient, and the recall list.

#include "core/repo/clinic_repo.h"

#include "core/format/format.h"
#include "core/repo/appointment_clash.h"
#include "core/repo/billing_common.h"
#include "core/repo/recall_list.h"
#include "core/repo/record_version.h"
#include "core/repo/stored_text.h"

#include <algorithm>

namespace clinic {

namespace {

// One spelling for the row lock, for updateRecord and for the log entries of this book.
const QString kTable = QStringLiteral("appointments");
// Said at two moments: when readStored finds no row, and when updateRecord finds that the row has
// gone.
const QString kNotFound = QStringLiteral("appointment not found");
// The longest appointment the book takes: a day.
constexpr int kLongestMinutes = 24 * 60;
// Year first and zero-padded, so that stamps compared as text fall in time order. The reads and
// the clash check below rely on that, and a bare date sorts before every stamp of its day.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Every read of an appointment: the row with its patient, doctor and plan.
const QString kSelect = QStringLiteral(
    "SELECT a.id, a.patient_id, a.doctor_id, a.case_id, a.starts_at, a.ends_at, a.duration_min, a.reason, a.status, "
    "a.note, a.row_version, p.name AS patient_name, p.code AS patient_code, p.phone AS patient_phone, "
    "d.name AS doctor_name, c.title AS case_title "
    "FROM appointments a JOIN patients p ON p.id = a.patient_id JOIN doctors d ON d.id = a.doctor_id "
    "LEFT JOIN clinic_cases c ON c.id = a.case_id ");

// words::appointmentHoldsTime as an SQL condition on a status column, with its two values.
QString holdsTime(const QString& statusColumn)
{
    // The two placeholders take holdsTimeValues, which has to be appended at the same place in the
    // value list as this condition has in the statement.
    return statusColumn + QStringLiteral(" NOT IN (?, ?)");
}
QVariantList holdsTimeValues()
{
    // The condition names the statuses that give the time up, so a status word found in neither
    // place counts as holding it.
    return {words::kCancelled, words::kAppointmentMissed};
}

// The time an appointment takes, as stored. Wall-clock arithmetic: a booking at 10:00 for 30
// minutes ends at 10:30 whatever the clocks do that night.
struct Span {
    QString startsAt;
    QString endsAt;
    // Stored beside endsAt and written together with it; in a span made by spanOf, endsAt is
    // startsAt plus these minutes.
    int minutes = 0;
};

// Brings a request into its stored form. The callers do this before they open a transaction, so a
// bad start or duration is refused without making another workstation wait.
Span spanOf(const QDateTime& start, int minutes)
{
    // An invalid QDateTime would format as empty text and be stored as such.
    if (!start.isValid())
        throw StoreError(FailureKind::Required, QStringLiteral("start is required"));
    // The upper bound is more than a courtesy: earliestStillRunning looks back exactly this far,
    // so a longer appointment could be overlooked by the clash check. 1440 minutes pass, 1441 do
    // not.
    if (minutes < 1 || minutes > kLongestMinutes)
        throw StoreError(FailureKind::Required, QStringLiteral("duration must be from 1 minute to one day"));
    const QTime time = start.time();
    // Seconds are dropped, so 10:00:45 is stored as 10:00:00. The local clock's digits are
    // labelled UTC, which has no daylight saving, so that addSecs moves them by plain minutes:
    // 23:45 for 30 minutes ends at 00:15 the next day.
    const QDateTime wall(start.date(), QTime(time.hour(), time.minute()), Qt::UTC);
    return {wall.toString(kStampFormat), wall.addSecs(qint64(minutes) * 60).toString(kStampFormat), minutes};
}

// The earliest start of an appointment that may still run at `startsAt`: none lasts longer
// than a day, so the doctor's book is read over a day through its index, not from its first page.
QString earliestStillRunning(const QString& startsAt)
{
    QDateTime wall = QDateTime::fromString(startsAt, kStampFormat);
    // Changes the label and not the digits, as in spanOf; in local time, going back a day over a
    // clock change could land an hour off.
    wall.setTimeSpec(Qt::UTC);
    // For a start of 2026-12-17 10:30:00 this gives 2026-12-16 10:30:00. The clash check may leave
    // out a start at that very moment: even a full day's appointment from there ends at 10:30 and
    // does not overlap.
    return wall.addSecs(-qint64(kLongestMinutes) * 60).toString(kStampFormat);
}

// "2026-12-17 10:30" of a stored start: how the log names a time.
QString minuteOf(const QString& stamp)
{
    // Sixteen characters reach to the end of the minutes and cut off the seconds.
    return stamp.left(16);
}

// Makes other workstations wait for these doctors' time until the transaction ends, always in
// id order so that two moves between the same doctors never wait for each other.
void holdDoctors(const Sql& sql, QList<qint64> doctorIds)
{
    std::sort(doctorIds.begin(), doctorIds.end());
    // std::unique drops neighbouring duplicates only, so it has to follow the sort. An edit that
    // keeps its doctor passes the same id twice and holds that row once.
    doctorIds.erase(std::unique(doctorIds.begin(), doctorIds.end()), doctorIds.end());
    for (const qint64 id : doctorIds)
        sql.dialect().serialiseRow(sql, QStringLiteral("doctors"), id);
}

// The patient's name; NotFound when the patient, the doctor or the plan (of that patient) is not
// there.
QString requireParties(const Sql& sql, qint64 patientId, qint64 doctorId, std::optional<qint64> caseId)
{
    // A SELECT of subqueries without a FROM gives one row even when nothing is found, with NULL
    // for whatever is missing, so one trip to the database answers for all the parties. The plan
    // must match both its id and the patient: another patient's plan reads as missing.
    const Row found = sql.row(QStringLiteral("SELECT (SELECT name FROM patients WHERE id = ?) AS patient_name, "
                                             "(SELECT 1 FROM patients WHERE id = ?) AS patient, "
                                             "(SELECT 1 FROM doctors WHERE id = ?) AS doctor, "
                                             "(SELECT 1 FROM clinic_cases WHERE id = ? AND patient_id = ?) AS plan"),
                              {patientId, patientId, doctorId, billing::idOrNull(caseId), patientId});
    // Tested on the constant 1 and not on the name, so a patient whose name is NULL still counts
    // as there.
    if (found.value(QStringLiteral("patient")).isNull())
        throw StoreError(FailureKind::NotFound, QStringLiteral("patient not found"));
    if (found.value(QStringLiteral("doctor")).isNull())
        throw StoreError(FailureKind::NotFound, QStringLiteral("doctor not found"));
    // Without a requested plan the NULL is expected and passes.
    if (caseId && found.value(QStringLiteral("plan")).isNull())
        throw StoreError(FailureKind::NotFound, QStringLiteral("case not found"));
    return text(found, QStringLiteral("patient_name"));
}

// An id of zero or less is refused as a missing choice (Required), before the database is asked.
// An id that names no row gets NotFound later, from requireParties.
void requirePatientAndDoctor(qint64 patientId, qint64 doctorId)
{
    if (patientId <= 0)
        throw StoreError(FailureKind::Required, QStringLiteral("patient is required"));
    if (doctorId <= 0)
        throw StoreError(FailureKind::Required, QStringLiteral("doctor is required"));
}

// An appointment as stored, read under its lock before it changes.
struct Stored {
    // Edits and moves keep this patient; requireParties checks a newly chosen plan against it.
    qint64 patientId = 0;
    // The doctor before the change, held together with the new one when an appointment goes from
    // one doctor to another.
    qint64 doctorId = 0;
    // Decides whether a change of time or status has to pass the clash check.
    QString status;
    // The stored time, checked again when a change of status claims it back.
    QString startsAt;
    QString endsAt;
    int minutes = 0;
};

// Call it inside the caller's transaction. The row is held first and read second; in the other
// order another workstation could change the status, doctor or time between this reading and the
// write that rests on it.
Stored readStored(const Sql& sql, qint64 id)
{
    // Another workstation changing the same appointment waits until this transaction ends.
    sql.dialect().serialiseRow(sql, kTable, id);
    const Row row = sql.row(QStringLiteral("SELECT patient_id, doctor_id, status, starts_at, ends_at, duration_min "
                                           "FROM appointments WHERE id = ?"),
                            {id});
    if (row.isEmpty())
        throw StoreError(FailureKind::NotFound, kNotFound);
    return {integer(row, QStringLiteral("patient_id")), integer(row, QStringLiteral("doctor_id")),
            text(row, QStringLiteral("status")), text(row, QStringLiteral("starts_at")),
            text(row, QStringLiteral("ends_at")), int(integer(row, QStringLiteral("duration_min")))};
}

// Refuses a span of the doctor's time that another appointment holding time overlaps. Half-open
// intervals: one that ends when this one starts leaves it free. `self` is never in the way.
void refuseClash(const Sql& sql, const ClinicRepo& repo, qint64 doctorId, const Span& span, qint64 self)
{
    // In the order of the placeholders: the doctor, the look-back bound, this span's end, this
    // span's start. Two spans overlap when the other starts before this one ends and ends after
    // this one starts. Against 10:00 to 10:30, a booking from 09:45 to 10:15 clashes, while one
    // from 10:30 to 11:00 does not.
    QVariantList values{doctorId, earliestStillRunning(span.startsAt), span.endsAt, span.startsAt};
    values << holdsTimeValues() << self;
    const QVariant other = sql.scalar(QStringLiteral("SELECT a.id FROM appointments a WHERE a.doctor_id = ? AND a.starts_at > ? "
                                                     "AND a.starts_at < ? AND a.ends_at > ? AND ") +
                                          holdsTime(QStringLiteral("a.status")) +
                                          QStringLiteral(" AND a.id <> ? ORDER BY a.starts_at, a.id LIMIT 1"),
                                      values);
    // The exception carries the full row of the earliest clashing appointment. It leaves the
    // caller before its commit, which matters to the edits, as they have already written by then.
    if (other.isValid() && !other.isNull())
        throw AppointmentClash(repo.getAppointment(other.toLongLong()));
}

// "6 أشهر", with the counted noun as Arabic grammar wants it.
QString monthsText(int months)
{
    // One and two months are words of their own, without a figure. From 3 to 10 the noun is
    // plural, and from 11 on it is singular again, as in "12 شهرًا". Expects at least 1, which
    // recalls::query sees to.
    if (months == 1)
        return QStringLiteral("شهر");
    if (months == 2)
        return QStringLiteral("شهرين");
    if (months <= 10)
        return QStringLiteral("%1 أشهر").arg(months);
    return QStringLiteral("%1 شهرًا").arg(months);
}

} // namespace

// ---- Writes -------------------------------------------------------------------------------

qint64 ClinicRepo::bookAppointment(const AppointmentRequest& request)
{
    requirePatientAndDoctor(request.patientId, request.doctorId);
    const Span span = spanOf(request.start, request.durationMinutes);
    Transaction tx(db_);
    // Has to come before the clash check. Two workstations booking the same doctor then go one
    // after the other, and the second check sees the first booking; without the hold, both could
    // find the time free and both insert.
    holdDoctors(sql_, {request.doctorId});
    const QString patientName = requireParties(sql_, request.patientId, request.doctorId, request.caseId);
    // There is no row yet to leave out of the search, hence 0 for `self`.
    refuseClash(sql_, *this, request.doctorId, span, 0);
    // Read once, so that a new booking has the same moment in created_at and updated_at.
    const QString now = sql_.now();
    // row_version is not among the columns, so a new appointment starts at the column's default.
    const qint64 id = sql_.insert(
        QStringLiteral("INSERT INTO appointments (patient_id, doctor_id, case_id, starts_at, ends_at, duration_min, reason, "
                       "status, note, created_at, created_by, updated_at, updated_by) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {request.patientId, request.doctorId, billing::idOrNull(request.caseId), span.startsAt, span.endsAt, span.minutes,
         storedText(request.reason), words::kAppointmentBooked, storedText(request.note), now, userIdValue(), now,
         userIdValue()});
    // Logged before the commit, so the entry belongs to the same transaction as the booking. It
    // reads like "2026-12-17 10:30" followed by the patient's name.
    log(QStringLiteral("create"), kTable, id, minuteOf(span.startsAt) + QLatin1Char(' ') + patientName);
    tx.commit();
    return id;
}

// Writes the request's doctor, plan, time, reason and note over the stored ones. The request's
// patient is not read: an appointment stays with the patient it was booked for. The status is left
// as it is.
void ClinicRepo::updateAppointment(qint64 id, const AppointmentRequest& request, std::optional<qint64> seenVersion)
{
    if (request.doctorId <= 0)
        throw StoreError(FailureKind::Required, QStringLiteral("doctor is required"));
    const Span span = spanOf(request.start, request.durationMinutes);
    Transaction tx(db_);
    const Stored stored = readStored(sql_, id);
    // The appointment's own row is held before the doctors, here as in moveAppointment and
    // setAppointmentStatus. Keep that order in all of them, or two changes could each wait for a
    // row the other holds.
    holdDoctors(sql_, {stored.doctorId, request.doctorId});
    requireParties(sql_, stored.patientId, request.doctorId, request.caseId);
    // The version first: an edit made over an old reading is refused as such, whatever it clashes with.
    updateRecord(sql_, {kTable, id, seenVersion, kNotFound},
                 QStringLiteral("doctor_id = ?, case_id = ?, starts_at = ?, ends_at = ?, duration_min = ?, reason = ?, "
                                "note = ?, updated_at = ?, updated_by = ?"),
                 {request.doctorId, billing::idOrNull(request.caseId), span.startsAt, span.endsAt, span.minutes,
                  storedText(request.reason), storedText(request.note), sql_.now(), userIdValue()});
    // Comes after the write but before the commit, with the appointment itself left out of the
    // search by its id. A cancelled or missed appointment takes no time, so it may be edited onto
    // hours that are already taken.
    if (words::appointmentHoldsTime(stored.status))
        refuseClash(sql_, *this, request.doctorId, span, id);
    log(QStringLiteral("update"), kTable, id, minuteOf(span.startsAt));
    tx.commit();
}

// Changes the doctor and the time alone; plan, reason and note stay as stored, unlike in
// updateAppointment, which replaces them.
void ClinicRepo::moveAppointment(qint64 id, const QDateTime& start, int durationMinutes, qint64 doctorId,
                                 std::optional<qint64> seenVersion)
{
    if (doctorId <= 0)
        throw StoreError(FailureKind::Required, QStringLiteral("doctor is required"));
    const Span span = spanOf(start, durationMinutes);
    Transaction tx(db_);
    const Stored stored = readStored(sql_, id);
    holdDoctors(sql_, {stored.doctorId, doctorId});
    // No plan is passed because a move does not touch it; the patient and the new doctor still
    // have to exist.
    requireParties(sql_, stored.patientId, doctorId, std::nullopt);
    updateRecord(sql_, {kTable, id, seenVersion, kNotFound},
                 QStringLiteral("doctor_id = ?, starts_at = ?, ends_at = ?, duration_min = ?, updated_at = ?, updated_by = ?"),
                 {doctorId, span.startsAt, span.endsAt, span.minutes, sql_.now(), userIdValue()});
    if (words::appointmentHoldsTime(stored.status))
        refuseClash(sql_, *this, doctorId, span, id);
    log(QStringLiteral("update"), kTable, id, minuteOf(span.startsAt));
    tx.commit();
}

void ClinicRepo::setAppointmentStatus(qint64 id, const QString& status, std::optional<qint64> seenVersion)
{
    // Keeps unknown words out of the column, where holdsTime would count them as holding time.
    if (!words::appointmentStatuses().contains(status))
        throw StoreError(FailureKind::Required, QStringLiteral("a known appointment status is required"));
    Transaction tx(db_);
    const Stored stored = readStored(sql_, id);
    // True only for a change from a status that gives the time up to one that holds it, such as
    // cancelled to booked. An appointment that already held its time keeps it without a new check,
    // and one going to cancelled or missed needs none.
    const bool takesTimeBack = !words::appointmentHoldsTime(stored.status) && words::appointmentHoldsTime(status);
    if (takesTimeBack)
        holdDoctors(sql_, {stored.doctorId});
    updateRecord(sql_, {kTable, id, seenVersion, kNotFound}, QStringLiteral("status = ?, updated_at = ?, updated_by = ?"),
                 {status, sql_.now(), userIdValue()});
    // A cancelled appointment booked back may find its time taken since.
    if (takesTimeBack)
        refuseClash(sql_, *this, stored.doctorId, {stored.startsAt, stored.endsAt, stored.minutes}, id);
    // The log names the new status here, where the other changes name the start.
    log(QStringLiteral("update"), kTable, id, status);
    tx.commit();
}

void ClinicRepo::cancelAppointment(qint64 id, std::optional<qint64> seenVersion)
{
    // The row stays in the book; its time is free again because holdsTime passes over this status.
    // The version check applies as for the other changes.
    setAppointmentStatus(id, words::kCancelled, seenVersion);
}

bool ClinicRepo::bookingOutsideHours(const QDateTime& start, int minutes) const
{
    // An answer for the caller and no more: booking, editing and moving do not ask it, so they
    // accept a time outside the working hours.
    return !clinicProfile().workingHours.covers(start, minutes);
}

// ---- Reads --------------------------------------------------------------------------------

Row ClinicRepo::getAppointment(qint64 id) const
{
    return sql_.row(kSelect + QStringLiteral("WHERE a.id = ?"), {id});
}

Rows ClinicRepo::listAppointments(const QDate& from, const QDate& to, std::optional<qint64> doctorId) const
{
    // Both days are included, so the upper bound is the day after `to`, itself left out. For
    // 2026-12-14 to 2026-12-20 the bounds are 2026-12-14 and 2026-12-21, and a start at 23:59 on
    // the 20th is still in. Days go by the start: an appointment running over midnight is listed
    // on the day it began.
    QVariantList values{from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)};
    QString where = QStringLiteral("WHERE a.starts_at >= ? AND a.starts_at < ? ");
    if (doctorId) {
        where += QStringLiteral("AND a.doctor_id = ? ");
        // Bound last because its condition is added last.
        values << *doctorId;
    }
    return sql_.rows(kSelect + where + QStringLiteral("ORDER BY a.starts_at, a.doctor_id, a.id"), values);
}

Rows ClinicRepo::listPatientAppointments(qint64 patientId) const
{
    // Past and future in every status, the latest start first.
    return sql_.rows(kSelect + QStringLiteral("WHERE a.patient_id = ? ORDER BY a.starts_at DESC, a.id DESC"), {patientId});
}

Row ClinicRepo::nextAppointment(qint64 patientId) const
{
    // An appointment already under way is not the next one, as its start lies before now.
    // Cancelled and missed ones are passed over.
    QVariantList values{patientId, sql_.now()};
    values << holdsTimeValues();
    return sql_.row(kSelect + QStringLiteral("WHERE a.patient_id = ? AND a.starts_at >= ? AND ") +
                        holdsTime(QStringLiteral("a.status")) + QStringLiteral(" ORDER BY a.starts_at, a.id LIMIT 1"),
                    values);
}

ClinicRepo::AppointmentDay ClinicRepo::appointmentDay(const QDate& day, int upcoming) const
{
    const QString dayStart = day.toString(Qt::ISODate);
    const QString dayEnd = day.addDays(1).toString(Qt::ISODate);
    AppointmentDay figures;
    for (const Row& r : sql_.rows(QStringLiteral("SELECT status, COUNT(*) AS n FROM appointments "
                                                 "WHERE starts_at >= ? AND starts_at < ? GROUP BY status"),
                                  {dayStart, dayEnd})) {
        const QString status = text(r, QStringLiteral("status"));
        const int count = int(integer(r, QStringLiteral("n")));
        figures.byStatus.insert(status, count);
        // byStatus keeps whatever words the column holds, while the total leaves out cancelled
        // appointments and unknown words. The entries can therefore add up to more than the total:
        // 5 booked and 2 cancelled give a total of 5.
        if (status != words::kCancelled && words::appointmentStatuses().contains(status))
            figures.total += count;
    }
    // From now on: a day gone has nothing left to come, a day ahead all of its bookings.
    const QString from = std::max(dayStart, sql_.now());
    // Only appointments still in the booked status. A negative limit would mean no limit, so a
    // negative `upcoming` is raised to 0 and lists none.
    figures.next = sql_.rows(kSelect + QStringLiteral("WHERE a.starts_at >= ? AND a.starts_at < ? AND a.status = ? "
                                                      "ORDER BY a.starts_at, a.doctor_id, a.id LIMIT ?"),
                             {from, dayEnd, words::kAppointmentBooked, sql_.dialect().limit(std::max(0, upcoming))});
    return figures;
}

// ---- Recalls --------------------------------------------------------------------------------

recalls::Query recalls::query(const QString& now, int months)
{
    // Zero or fewer months would put the cut-off at now or later and call back patients who have
    // only just been in.
    const int n = std::max(1, months);
    // addMonths stays within the target month: six months before 31 August 2026 is 28 February
    // 2026.
    const QString cutOff = isoOf(dateTimeOfIso(now).addMonths(-n));
    const QString planReason = QStringLiteral("خطة علاج غير مكتملة");
    const QString visitReason = QStringLiteral("آخر زيارة منذ أكثر من ") + monthsText(n);
    Query q;
    // Both joined subqueries are grouped by patient, so each patient comes at most once. oi has no
    // row for a patient without open items, which is why the conditions test oi.n for NULL. A
    // patient who has never visited has a NULL lv.dt, which is never less than the cut-off, and so
    // is listed for open items alone. A coming appointment that holds its time takes the patient
    // off the list.
    q.sql = QStringLiteral(
                "SELECT p.id AS patient_id, p.code AS patient_code, p.name AS patient_name, p.phone AS patient_phone, "
                "d.name AS doctor_name, lv.dt AS last_visit_dt, COALESCE(oi.n, 0) AS open_items, "
                "CASE WHEN oi.n IS NOT NULL AND lv.dt < ? THEN ? WHEN oi.n IS NOT NULL THEN ? ELSE ? END AS recall_reason "
                "FROM patients p LEFT JOIN doctors d ON d.id = p.doctor_id "
                "LEFT JOIN (SELECT patient_id, MAX(dt) AS dt FROM visits WHERE dt IS NOT NULL AND dt <> '' "
                "GROUP BY patient_id) lv ON lv.patient_id = p.id "
                "LEFT JOIN (SELECT c.patient_id, COUNT(*) AS n FROM clinic_cases c "
                "JOIN treatment_plan_items i ON i.plan_id = c.id WHERE c.status IN (?, ?) AND ") +
            billing::stillToCarryOut(QStringLiteral("i.status")) +
            QStringLiteral(" GROUP BY c.patient_id) oi ON oi.patient_id = p.id "
                           "WHERE (oi.n IS NOT NULL OR lv.dt < ?) AND NOT EXISTS (SELECT 1 FROM appointments a "
                           "WHERE a.patient_id = p.id AND a.starts_at >= ? AND ") +
            holdsTime(QStringLiteral("a.status")) + QStringLiteral(")");
    // The values follow the placeholders through the text, so a condition moved in the statement
    // moves its values too. The CASE comes first: the cut-off, then the reasons for both grounds,
    // for the plan alone and for the visit alone. The last needs no test, since WHERE lets nobody
    // through without one of the two grounds.
    q.values = {cutOff, planReason + QStringLiteral(" · ") + visitReason, planReason, visitReason,
                words::kCaseOpen, words::kCaseInProgress};
    // The cut-off is bound a second time, for the WHERE; `now` is where a coming appointment
    // begins to count.
    q.values << billing::stillToCarryOutValues() << cutOff << now << holdsTimeValues();
    return q;
}

Rows ClinicRepo::listRecalls(int monthsSinceVisit) const
{
    // The statement has no order of its own. Wrapped as "r", its column aliases become names that
    // kOrder can sort by.
    const recalls::Query q = recalls::query(sql_.now(), monthsSinceVisit);
    return sql_.rows(QStringLiteral("SELECT r.* FROM (") + q.sql + QStringLiteral(") r") + recalls::kOrder, q.values);
}

} // namespace clinic
