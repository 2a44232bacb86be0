// The appointment book's store: no doctor booked twice at once (on one workstation or two),
// status changes and their log, edits over an old reading, working hours, the recall list and
// the day's figures. Runs on the file and on a server alike.

#include "support/billing_fixture.h"
#include "support/second_workstation.h"

#include "core/auth/password_key.h"
#include "core/db/backup.h"
#include "core/format/format.h"
#include "core/repo/appointment_clash.h"

#include <QtTest>

#include <functional>
#include <future>
#include <thread>

using namespace clinic;
using clinic::test::failureOf;

// Lets FailureKind travel in a QVariant, which is how addColumn() and QFETCH pass it in
// bookingsNeedTheirParts. The macro has to stand at global scope, hence its place ahead of the
// unnamed namespace.
Q_DECLARE_METATYPE(FailureKind)

namespace {

// A day far ahead, a Saturday: the clinic's first working day of its week.
const QString kDay = QStringLiteral("2031-03-15");

// Reads a local time to the minute. A text that does not match the pattern gives an invalid
// QDateTime instead of an error, so a mistyped time shows up as a booking without a start.
QDateTime at(const QString& dayAndTime)
{
    return QDateTime::fromString(dayAndTime, QStringLiteral("yyyy-MM-dd HH:mm"));
}
// Puts a time on kDay: "10:00" becomes 2031-03-15 10:00, which the store gives back as "2031-03-15
// 10:00:00".
QDateTime onDay(const QString& time)
{
    return at(kDay + QLatin1Char(' ') + time);
}

// The appointment a refused booking names; empty when the booking went through.
Row clashOf(const std::function<void()>& action)
{
    // AppointmentClash is the one exception caught. Any other passes through and fails the test,
    // so an empty Row is not mistaken for some other refusal.
    try {
        action();
    } catch (const AppointmentClash& clash) {
        return clash.other();
    }
    return {};
}

// Adds a second doctor and a second patient to the billing fixture, whose own are Mariam
// (patientId) and Dr Sami (doctorId). Tests need the pair to tell whether the doctor's time or
// something else decides a booking.
struct Fixture : test::BillingFixture {
    Fixture()
    {
        // The constructor's body runs after the member initialisers, so the zeros given to the two
        // ids below do not overwrite what is stored here.
        otherDoctorId = addDoctor(QStringLiteral("د. ليلى"));
        otherPatientId = addPatient(QStringLiteral("خالد"));
    }

    // Fills what a booking cannot do without and leaves plan, reason and note at their defaults; a
    // test that needs them sets them on the result.
    ClinicRepo::AppointmentRequest request(qint64 patient, qint64 doctor, const QDateTime& start, int minutes = 15)
    {
        ClinicRepo::AppointmentRequest r;
        r.patientId = patient;
        r.doctorId = doctor;
        r.start = start;
        r.durationMinutes = minutes;
        return r;
    }
    // Gives the new appointment's id. A refusal comes out as an exception, so a plain call to
    // book() in a test also asserts that the booking is accepted.
    qint64 book(qint64 patient, qint64 doctor, const QDateTime& start, int minutes = 15)
    {
        return repo().bookAppointment(request(patient, doctor, start, minutes));
    }
    QString startOf(qint64 id) { return text(repo().getAppointment(id), QStringLiteral("starts_at")); }
    // The number a caller hands back with a change, to say which reading of the row the change is
    // based on.
    qint64 versionOf(qint64 id) { return integer(repo().getAppointment(id), QStringLiteral("row_version")); }
    // A visit of the patient dated `dt`.
    void addVisit(qint64 patient, const QDateTime& dt)
    {
        // Writes the row directly, since the tests need visits dated months ago. The counter gives
        // each visit its own number within the fixture: V-T1, V-T2 and so on. The doctor is the
        // fixture's first one.
        sql().exec(QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id, doctor_id) VALUES (?, ?, ?, ?)"),
                   {QStringLiteral("V-T%1").arg(++visits_), isoOf(dt), patient, doctorId});
    }

    qint64 otherDoctorId = 0;
    qint64 otherPatientId = 0;

private:
    int visits_ = 0;
};

} // namespace

// A slot ending in _data supplies rows to the slot of the same name, which Qt Test then runs once
// per row. Tests that touch the store build their own Fixture or TestClinic, and helpers such as
// clashOf() and failureOf() turn a refusal into a value to compare.
class TestAppointments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Mariam holds 10:00-10:15 with the first doctor (in the status given); Khaled asks for a
    // time. Ends that touch are no overlap; a time the other appointment does not hold is free.
    void bookingChecksTheDoctorsTime_data()
    {
        // The values of each newRow() below follow the order of these columns, and QFETCH finds
        // them by these names and types; a change here has to be made in all three places.
        QTest::addColumn<QString>("heldStatus");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("otherDoctor");
        QTest::addColumn<bool>("refused");
        const QString booked = words::kAppointmentBooked;
        QTest::newRow("starts as it ends") << booked << "10:15" << 15 << false << false;
        // 09:45 plus 15 minutes ends at 10:00, the very minute the held time begins. Two times
        // overlap if each starts before the other ends, and here the held one does not start
        // before 10:00.
        QTest::newRow("ends as it starts") << booked << "09:45" << 15 << false << false;
        QTest::newRow("one minute into its end") << booked << "10:14" << 15 << false << true;
        // 09:46 plus 15 minutes ends at 10:01, one minute into the held time.
        QTest::newRow("one minute into its start") << booked << "09:46" << 15 << false << true;
        QTest::newRow("inside it") << booked << "10:05" << 5 << false << true;
        // 09:00 to 11:00 encloses 10:00-10:15, so neither end of the new time falls inside the
        // held one. A check of the ends alone would let it through.
        QTest::newRow("around it") << booked << "09:00" << 120 << false << true;
        QTest::newRow("same time, other doctor") << booked << "10:00" << 15 << true << false;
        QTest::newRow("same time, it arrived") << words::kAppointmentArrived << "10:00" << 15 << false << true;
        // A finished appointment still holds its time; of the statuses tried here, cancelled and
        // missed are the two that give it back.
        QTest::newRow("same time, it is done") << words::kAppointmentDone << "10:00" << 15 << false << true;
        QTest::newRow("same time, it was cancelled") << words::kCancelled << "10:00" << 15 << false << false;
        QTest::newRow("same time, nobody came") << words::kAppointmentMissed << "10:00" << 15 << false << false;
    }
    void bookingChecksTheDoctorsTime()
    {
        QFETCH(QString, heldStatus);
        QFETCH(QString, start);
        QFETCH(int, minutes);
        QFETCH(bool, otherDoctor);
        QFETCH(bool, refused);
        Fixture f;
        const qint64 held = f.book(f.patientId, f.doctorId, onDay(QStringLiteral("10:00")));
        // A new appointment is already booked, so the rows with that status need no change.
        if (heldStatus != words::kAppointmentBooked)
            f.repo().setAppointmentStatus(held, heldStatus);

        const Row other = clashOf([&] {
            // The patient differs from the one holding the time, so a refusal can come from the
            // doctor's time alone.
            f.book(f.otherPatientId, otherDoctor ? f.otherDoctorId : f.doctorId, onDay(start), minutes);
        });
        QCOMPARE(!other.isEmpty(), refused);
        // A refused booking leaves no row. An accepted one makes two even where the held one was
        // cancelled, because cancelling keeps the row.
        QCOMPARE(f.count(QStringLiteral("appointments")), refused ? 1 : 2);
        if (refused) {
            // The refusal names whose time it is, as the book reads it.
            QCOMPARE(integer(other, QStringLiteral("id")), held);
            QCOMPARE(text(other, QStringLiteral("patient_name")), QStringLiteral("مريم"));
            QCOMPARE(text(other, QStringLiteral("starts_at")), kDay + QStringLiteral(" 10:00:00"));
        }
    }

    // An appointment of a whole day, booked the day before, holds the morning until it ends.
    void aDayLongAppointmentHoldsItsEnd()
    {
        Fixture f;
        // 24 * 60 = 1440 minutes, so it runs until 10:05 on the 15th, and 10:00 that day falls
        // five minutes before its end. A search among appointments that start on the same day
        // would miss it. 1440 is also the longest duration accepted: bookingsNeedTheirParts sees
        // 1441 refused.
        const qint64 dayLong = f.book(f.patientId, f.doctorId, at(QStringLiteral("2031-03-14 10:05")), 24 * 60);
        QCOMPARE(integer(clashOf([&] { f.book(f.otherPatientId, f.doctorId, onDay(QStringLiteral("10:00"))); }),
                         QStringLiteral("id")),
                 dayLong);
        // Starts exactly as the long one ends. A clash would throw out of book() and fail the
        // test.
        f.book(f.otherPatientId, f.doctorId, onDay(QStringLiteral("10:05")));
    }

    // A move, an edit or a status that takes time back is checked like a booking, against the
    // doctor's other appointments and never against the appointment itself.
    void changesAreCheckedAgainstTheOthersNotItself()
    {
        Fixture f;
        // The starting point is 10:00-10:30 and 11:00-11:30 with the same doctor, which leaves
        // half an hour between them for the moves below.
        const qint64 first = f.book(f.patientId, f.doctorId, onDay(QStringLiteral("10:00")), 30);
        const qint64 second = f.book(f.otherPatientId, f.doctorId, onDay(QStringLiteral("11:00")), 30);

        // Over its own old time.
        f.repo().moveAppointment(first, onDay(QStringLiteral("10:15")), 30, f.doctorId);
        // The new time, 10:15-10:45, shares a quarter of an hour with the old 10:00-10:30. It
        // passes only if the check leaves out the row being moved.
        QCOMPARE(f.startOf(first), kDay + QStringLiteral(" 10:15:00"));
        // Into the second one: refused, nothing changes.
        QCOMPARE(integer(clashOf([&] { f.repo().moveAppointment(first, onDay(QStringLiteral("10:45")), 30, f.doctorId); }),
                         QStringLiteral("id")),
                 second);
        // 10:45-11:15 would have cut into the second appointment, so the start is still the one
        // from the move before.
        QCOMPARE(f.startOf(first), kDay + QStringLiteral(" 10:15:00"));
        // Up to its start.
        f.repo().moveAppointment(first, onDay(QStringLiteral("10:30")), 30, f.doctorId);

        // To another doctor at the same time as the second: that doctor's time is free...
        ClinicRepo::AppointmentRequest edit = f.request(f.patientId, f.otherDoctorId, onDay(QStringLiteral("11:00")), 30);
        edit.reason = QStringLiteral("  تنظيف ");
        // No version is passed here, and the edit is accepted although the row has been written
        // since it was booked. aChangeOverAnOldReadingIsRefused covers calls that pass one.
        f.repo().updateAppointment(first, edit);
        const Row moved = f.repo().getAppointment(first);
        QCOMPARE(integer(moved, QStringLiteral("doctor_id")), f.otherDoctorId);
        QCOMPARE(text(moved, QStringLiteral("doctor_name")), QStringLiteral("د. ليلى"));
        // The reason was given with spaces around it and is stored trimmed.
        QCOMPARE(text(moved, QStringLiteral("reason")), QStringLiteral("تنظيف"));
        // The request has no end of its own; it follows from the start and the duration, 11:00
        // plus 30 minutes.
        QCOMPARE(text(moved, QStringLiteral("ends_at")), kDay + QStringLiteral(" 11:30:00"));
        // ... and now held: the second cannot follow it there.
        QCOMPARE(integer(clashOf([&] { f.repo().moveAppointment(second, onDay(QStringLiteral("11:15")), 15, f.otherDoctorId); }),
                         QStringLiteral("id")),
                 first);
        // The refused move asked for another doctor as well as another time, and the second
        // appointment kept its doctor.
        QCOMPARE(integer(f.repo().getAppointment(second), QStringLiteral("doctor_id")), f.doctorId);

        // A cancelled appointment holds nothing, wherever it is moved; booked back, it is checked.
        f.repo().cancelAppointment(first);
        // This is exactly the second appointment's time and doctor, and the move still goes
        // through because the first is cancelled. Taking the status back is what gets refused
        // next.
        f.repo().moveAppointment(first, onDay(QStringLiteral("11:00")), 30, f.doctorId);
        QCOMPARE(integer(clashOf([&] { f.repo().setAppointmentStatus(first, words::kAppointmentBooked); }), QStringLiteral("id")),
                 second);
        QCOMPARE(text(f.repo().getAppointment(first), QStringLiteral("status")), words::kCancelled);
        // Moving to a free time has to come first: booked back at 11:00 it would meet the second
        // appointment again.
        f.repo().moveAppointment(first, onDay(QStringLiteral("12:00")), 30, f.doctorId);
        f.repo().setAppointmentStatus(first, words::kAppointmentBooked);
        QCOMPARE(text(f.repo().getAppointment(first), QStringLiteral("status")), words::kAppointmentBooked);
    }

    // Every write is logged under "appointments" and raises the version; a status is one of the
    // book's words.
    void statusChangesAreLogged()
    {
        Fixture f;
        const qint64 id = f.book(f.patientId, f.doctorId, onDay(QStringLiteral("09:30")));
        Row entry = f.lastLog();
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("create"));
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("appointments"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        // The entry for a new booking holds the start to the minute and the patient's name; the
        // entries for a status hold the new status alone.
        QCOMPARE(text(entry, QStringLiteral("details")), kDay + QStringLiteral(" 09:30 مريم"));
        const Row booked = f.repo().getAppointment(id);
        QCOMPARE(text(booked, QStringLiteral("status")), words::kAppointmentBooked);
        // The 15 minutes come from the default in request(), not from the store.
        QCOMPARE(integer(booked, QStringLiteral("duration_min")), 15);
        QCOMPARE(text(booked, QStringLiteral("patient_code")), QStringLiteral("P-1"));

        // The version is read afresh in each round, as every accepted change raises it by one. The
        // statuses follow each other here without going back to booked in between.
        for (const QString& status : {words::kAppointmentArrived, words::kAppointmentDone, words::kAppointmentMissed}) {
            const qint64 version = f.versionOf(id);
            f.repo().setAppointmentStatus(id, status, version);
            QCOMPARE(text(f.repo().getAppointment(id), QStringLiteral("status")), status);
            QCOMPARE(f.versionOf(id), version + 1);
            entry = f.lastLog();
            QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("update"));
            QCOMPARE(text(entry, QStringLiteral("details")), status);
        }
        f.repo().cancelAppointment(id);
        QCOMPARE(text(f.repo().getAppointment(id), QStringLiteral("status")), words::kCancelled);
        QCOMPARE(text(f.lastLog(), QStringLiteral("details")), words::kCancelled);
        // One entry for the booking, three for the statuses in the loop and one for cancelling
        // make five. The count is taken before the refused calls below.
        QCOMPARE(f.count(QStringLiteral("activity_log"), QStringLiteral("entity = 'appointments'")), 5);

        // A word the book does not know is reported as Required, the same kind as a missing part.
        QCOMPARE(failureOf([&] { f.repo().setAppointmentStatus(id, QStringLiteral("مؤجل")); }), FailureKind::Required);
        // The table holds a single appointment, so id + 100 belongs to none. A status change and a
        // move both answer NotFound.
        QCOMPARE(failureOf([&] { f.repo().setAppointmentStatus(id + 100, words::kAppointmentDone); }), FailureKind::NotFound);
        QCOMPARE(failureOf([&] { f.repo().moveAppointment(id + 100, onDay(QStringLiteral("09:00")), 15, f.doctorId); }),
                 FailureKind::NotFound);
    }

    // A save over the version read before another save is refused, and the first save stays;
    // the version is checked before the time, so an old reading is told as such.
    void aChangeOverAnOldReadingIsRefused()
    {
        Fixture f;
        const qint64 id = f.book(f.patientId, f.doctorId, onDay(QStringLiteral("10:00")));
        // Holds 11:00 so that one of the moves below is wrong in two ways at once, by its version
        // and by its time.
        f.book(f.otherPatientId, f.doctorId, onDay(QStringLiteral("11:00")));
        const qint64 read = f.versionOf(id);
        // Accepted, as the version is still current. It raises the row's version, so from here on
        // the number in read is out of date.
        f.repo().moveAppointment(id, onDay(QStringLiteral("12:00")), 15, f.doctorId, read);

        // 13:00 is free, which leaves the old version as the reason for the refusal.
        QCOMPARE(failureOf([&] { f.repo().moveAppointment(id, onDay(QStringLiteral("13:00")), 15, f.doctorId, read); }),
                 FailureKind::EditedElsewhere);
        // 11:00 is taken and the version is old. EditedElsewhere instead of DoubleBooked shows
        // which check comes first.
        QCOMPARE(failureOf([&] { f.repo().moveAppointment(id, onDay(QStringLiteral("11:00")), 15, f.doctorId, read); }),
                 FailureKind::EditedElsewhere);
        QCOMPARE(failureOf([&] { f.repo().setAppointmentStatus(id, words::kAppointmentArrived, read); }),
                 FailureKind::EditedElsewhere);
        QCOMPARE(failureOf([&] {
                     f.repo().updateAppointment(id, f.request(f.patientId, f.doctorId, onDay(QStringLiteral("14:00"))), read);
                 }),
                 FailureKind::EditedElsewhere);
        // One reading after the four refusals: the start is from the accepted move, and the status
        // was not touched by the attempt to set it.
        const Row stored = f.repo().getAppointment(id);
        QCOMPARE(text(stored, QStringLiteral("starts_at")), kDay + QStringLiteral(" 12:00:00"));
        QCOMPARE(text(stored, QStringLiteral("status")), words::kAppointmentBooked);
    }

    void bookingsNeedTheirParts_data()
    {
        // The number picks a case of the switch in the test. Each case spoils one field of a
        // request that is otherwise complete, so a row tests that field.
        QTest::addColumn<int>("fault");
        QTest::addColumn<FailureKind>("kind");
        QTest::newRow("no patient") << 0 << FailureKind::Required;
        QTest::newRow("no doctor") << 1 << FailureKind::Required;
        QTest::newRow("no start") << 2 << FailureKind::Required;
        QTest::newRow("no minutes") << 3 << FailureKind::Required;
        // One minute over the limit, 1441. A booking of exactly 1440 is accepted in
        // aDayLongAppointmentHoldsItsEnd.
        QTest::newRow("longer than a day") << 4 << FailureKind::Required;
        // An id of 0 counts as not given and is Required; an id that is given but matches no row
        // is NotFound.
        QTest::newRow("unknown patient") << 5 << FailureKind::NotFound;
        QTest::newRow("unknown doctor") << 6 << FailureKind::NotFound;
        // The plan exists, but under the other patient. The store answers as if there were no such
        // plan for this one.
        QTest::newRow("another patient's plan") << 7 << FailureKind::NotFound;
    }
    void bookingsNeedTheirParts()
    {
        QFETCH(int, fault);
        QFETCH(FailureKind, kind);
        Fixture f;
        // Made for every row, though just the last one uses it, so that all rows start from the
        // same data.
        const qint64 othersPlan = f.addCase(f.otherPatientId, f.doctorId, QStringLiteral("خطة خالد"));
        ClinicRepo::AppointmentRequest r = f.request(f.patientId, f.doctorId, onDay(QStringLiteral("10:00")));
        r.caseId = f.caseId;
        switch (fault) {
        case 0: r.patientId = 0; break;
        case 1: r.doctorId = 0; break;
        case 2: r.start = QDateTime(); break;
        case 3: r.durationMinutes = 0; break;
        case 4: r.durationMinutes = 24 * 60 + 1; break;
        case 5: r.patientId = 9999; break;
        case 6: r.doctorId = 9999; break;
        case 7: r.caseId = othersPlan; break;
        }
        // Counted after the preparation and right before the call, so entries written by the setup
        // do not matter. A refused booking must add neither an appointment nor a log entry.
        const int logged = f.count(QStringLiteral("activity_log"));
        QCOMPARE(failureOf([&] { f.repo().bookAppointment(r); }), kind);
        QCOMPARE(f.count(QStringLiteral("appointments")), 0);
        QCOMPARE(f.count(QStringLiteral("activity_log")), logged);
    }

    // The plan the appointment serves is read with it; seconds are dropped from the start.
    void aBookingKeepsItsPlanAndTheMinute()
    {
        Fixture f;
        // The start is 10:00:42. The end has to be worked out from the shortened start, giving
        // 10:45:00 and not 10:45:42.
        ClinicRepo::AppointmentRequest r = f.request(f.patientId, f.doctorId, at(kDay + QStringLiteral(" 10:00")).addSecs(42), 45);
        r.caseId = f.caseId;
        r.note = QStringLiteral(" يحضر الأشعة ");
        const Row stored = f.repo().getAppointment(f.repo().bookAppointment(r));
        QCOMPARE(text(stored, QStringLiteral("starts_at")), kDay + QStringLiteral(" 10:00:00"));
        QCOMPARE(text(stored, QStringLiteral("ends_at")), kDay + QStringLiteral(" 10:45:00"));
        QCOMPARE(text(stored, QStringLiteral("case_title")), QStringLiteral("خطة تقويم"));
        QCOMPARE(text(stored, QStringLiteral("note")), QStringLiteral("يحضر الأشعة"));
    }

    void workingHoursCoverTheirDays_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("covered");
        // The opening minute itself counts as inside the hours, which by default run from 09:00 to
        // 21:00.
        QTest::newRow("Saturday at opening") << "2031-03-15 09:00" << 15 << true;
        // 20:45 plus 15 minutes ends at 21:00 sharp, and ending at closing time is still covered.
        // Five minutes later, in the next row, the end is 21:05 and is not.
        QTest::newRow("Thursday up to closing") << "2031-03-13 20:45" << 15 << true;
        QTest::newRow("past closing") << "2031-03-13 20:50" << 15 << false;
        QTest::newRow("before opening") << "2031-03-15 08:59" << 15 << false;
        // The time of day would fit; the weekday alone rules it out.
        QTest::newRow("Friday, closed") << "2031-03-14 10:00" << 15 << false;
        // Ends at 00:20 the next day. Comparing times of day alone would find a start after 09:00
        // and an end before 21:00 and wrongly call it covered.
        QTest::newRow("past midnight") << "2031-03-15 23:50" << 30 << false;
    }
    void workingHoursCoverTheirDays()
    {
        QFETCH(QString, start);
        QFETCH(int, minutes);
        QFETCH(bool, covered);
        QCOMPARE(WorkingHours::defaults().covers(at(start), minutes), covered);
    }

    // The hours are kept as one text; what cannot be read falls back to the defaults, a day at a
    // time.
    void workingHoursReadBackAsSaved()
    {
        const WorkingHours defaults = WorkingHours::defaults();
        // One entry for each weekday from Monday to Sunday, separated by commas, with "-" for a
        // closed day (the fifth, Friday) and the slot length in minutes after the semicolon.
        QCOMPARE(defaults.toText(), QStringLiteral("09:00-21:00,09:00-21:00,09:00-21:00,09:00-21:00,-,09:00-21:00,"
                                                   "09:00-21:00;15"));
        QCOMPARE(WorkingHours::fromText(QString()), defaults);
        WorkingHours custom = defaults;
        // The three values are open, opening time and closing time; the empty braces for Sunday
        // make a closed day. The round trip thus covers changed hours, a closed day and another
        // slot length.
        custom.day(Qt::Thursday) = {true, QTime(8, 30), QTime(14, 0)};
        custom.day(Qt::Sunday) = {};
        custom.slotMinutes = 20;
        QVERIFY(custom.isValid());
        QCOMPARE(WorkingHours::fromText(custom.toText()), custom);

        // Three parts are damaged: the fourth entry (Thursday) closes before it opens, the seventh
        // (Sunday) is no time range, and the slot length of 1 is not accepted. Each falls back by
        // itself.
        const WorkingHours damaged = WorkingHours::fromText(
            QStringLiteral("09:00-21:00,09:00-21:00,09:00-21:00,21:00-09:00,-,09:00-21:00,x;1"));
        QCOMPARE(damaged.day(Qt::Thursday), defaults.day(Qt::Thursday));
        QCOMPARE(damaged.day(Qt::Sunday), defaults.day(Qt::Sunday));
        QCOMPARE(damaged.slotMinutes, WorkingHours::kDefaultSlotMinutes);

        WorkingHours backwards = defaults;
        // Monday opens at 09:00 by default, so closing at 08:00 makes the hours invalid.
        backwards.day(Qt::Monday).closes = QTime(8, 0);
        QVERIFY(!backwards.isValid());
        // The 14th is a Friday, the last day of the week that began on Saturday the 8th. The 15th
        // is a Saturday and begins its own week.
        QCOMPARE(clinicWeekStart(QDate(2031, 3, 14)), QDate(2031, 3, 8));
        QCOMPARE(clinicWeekStart(QDate(2031, 3, 15)), QDate(2031, 3, 15));
    }

    // The clinic's data keeps its hours and recall months; a booking outside the hours is told
    // (the book asks first) but not refused.
    void theProfileKeepsHoursAndRecallMonths()
    {
        Fixture f;
        ClinicRepo::ClinicProfile profile = f.repo().clinicProfile();
        // Nothing has been saved by this test yet, so the profile answers with the defaults for
        // both values.
        QCOMPARE(profile.workingHours, WorkingHours::defaults());
        QCOMPARE(profile.recallMonths, ClinicRepo::kDefaultRecallMonths);

        // Saturday is the day changed because kDay is a Saturday, so the questions about onDay()
        // below meet these hours.
        profile.workingHours.day(Qt::Saturday) = {true, QTime(16, 0), QTime(23, 0)};
        profile.recallMonths = 9;
        f.repo().saveClinicProfile(profile);
        const ClinicRepo::ClinicProfile stored = f.repo().clinicProfile();
        QCOMPARE(stored.workingHours, profile.workingHours);
        QCOMPARE(stored.recallMonths, 9);

        // 10:00 lies inside the default hours but before the new opening at 16:00, which shows
        // that the saved profile is asked.
        QVERIFY(f.repo().bookingOutsideHours(onDay(QStringLiteral("10:00")), 15));
        // 22:30 plus 30 minutes ends at 23:00, exactly at closing. From 22:45 the end would be
        // 23:15, so the next line expects outside.
        QVERIFY(!f.repo().bookingOutsideHours(onDay(QStringLiteral("22:30")), 30));
        QVERIFY(f.repo().bookingOutsideHours(onDay(QStringLiteral("22:45")), 30));
        // Accepted although the line above just called this time outside the hours:
        // bookAppointment() leaves that question to its caller.
        f.book(f.patientId, f.doctorId, onDay(QStringLiteral("10:00")));

        ClinicRepo::ClinicProfile wrong = f.repo().clinicProfile();
        wrong.recallMonths = 0;
        QCOMPARE(failureOf([&] { f.repo().saveClinicProfile(wrong); }), FailureKind::Required);
        // Read again, so that the zero months from the attempt before are gone and the hours are
        // the one thing wrong.
        wrong = f.repo().clinicProfile();
        wrong.workingHours.day(Qt::Monday) = {true, QTime(12, 0), QTime(11, 0)};
        QCOMPARE(failureOf([&] { f.repo().saveClinicProfile(wrong); }), FailureKind::Required);
        // Neither refused save got as far as the stored hours.
        QCOMPARE(f.repo().clinicProfile().workingHours, profile.workingHours);
    }

    // Who to call back: an open plan with work still to do, or a last visit older than the
    // months given; never someone with an appointment ahead that holds time; each once.
    void recallsListWhoToCallBack()
    {
        Fixture f;
        // Read once and used for every relative date, so that the last visit can be compared to
        // the second further down.
        const QDateTime now = QDateTime::currentDateTime();
        const auto patient = [&](const QString& name) { return f.addPatient(name); };
        // Makes a plan with one item per status given. The plan's own status is written straight
        // to the table, which allows combinations such as a completed plan with an item still
        // planned.
        const auto openPlan = [&](qint64 p, const QStringList& itemStatuses, const QString& planStatus = words::kCaseOpen) {
            const qint64 plan = f.addCase(p, f.doctorId, QStringLiteral("خطة"));
            f.sql().exec(QStringLiteral("UPDATE clinic_cases SET status = ? WHERE id = ?"), {planStatus, plan});
            for (const QString& status : itemStatuses)
                f.addPlanItem(plan, QStringLiteral("حشوة"), 1, 100, status);
        };
        const QString planned = words::kItemPlanned;

        const qint64 planOnly = patient(QStringLiteral("خطة مفتوحة"));
        // Two of the three items are open: the planned one, and the one that is invoiced but not
        // yet done. The open_items check below expects that 2.
        openPlan(planOnly, {planned, QStringLiteral("مفوتر"), words::kItemDone});
        const qint64 planBooked = patient(QStringLiteral("خطة وموعد"));
        openPlan(planBooked, {planned});
        // An appointment ahead keeps the patient off the list in spite of the open plan.
        f.book(planBooked, f.doctorId, now.addDays(2));
        const qint64 sevenMonths = patient(QStringLiteral("سبعة أشهر"));
        f.addVisit(sevenMonths, now.addMonths(-7));
        // Five months is less than the six asked for below, and there is no plan, so this patient
        // is not listed.
        const qint64 fiveMonths = patient(QStringLiteral("خمسة أشهر"));
        f.addVisit(fiveMonths, now.addMonths(-5));
        const qint64 both = patient(QStringLiteral("الاثنان"));
        openPlan(both, {words::kItemInProgress}, words::kCaseInProgress);
        // Two visits, twelve and eight months ago. The later one counts, both for the order of the
        // list and for last_visit_dt.
        f.addVisit(both, now.addMonths(-12));
        f.addVisit(both, now.addMonths(-8));
        const qint64 allDone = patient(QStringLiteral("أنجز كل شيء"));
        // The statuses for done, done and invoiced, the plain word for done, and cancelled leave
        // no work to do, even though the plan itself is open.
        openPlan(allDone, {words::kItemDone, QStringLiteral("منفذ ومفوتر"), QStringLiteral("منفذ"), words::kCancelled});
        const qint64 planClosed = patient(QStringLiteral("خطة مكتملة"));
        // The item is still planned but the plan is completed, and a plan that is not open calls
        // nobody back.
        openPlan(planClosed, {planned}, words::kCaseCompleted);
        const qint64 cancelledAhead = patient(QStringLiteral("موعد ملغى"));
        f.addVisit(cancelledAhead, now.addMonths(-9));
        // Booked and cancelled at once: a cancelled appointment ahead does not keep the patient
        // off the list.
        f.repo().cancelAppointment(f.book(cancelledAhead, f.doctorId, now.addDays(3)));
        const qint64 pastOnly = patient(QStringLiteral("موعد سابق"));
        openPlan(pastOnly, {planned});
        // An appointment three days ago is neither one ahead nor a visit. The patient stays on the
        // list and is sorted with those never seen.
        f.book(pastOnly, f.doctorId, now.addDays(-3));

        // With six months asked for, five of the nine patients remain: last visits nine, eight and
        // seven months ago, then the two with an open plan and no visit.
        const Rows recalls = f.repo().listRecalls(6);
        QStringList names;
        for (const Row& r : recalls)
            names << text(r, QStringLiteral("patient_name"));
        // The longest waiting first, those never seen after them.
        QCOMPARE(names, (QStringList{QStringLiteral("موعد ملغى"), QStringLiteral("الاثنان"), QStringLiteral("سبعة أشهر"),
                                     QStringLiteral("خطة مفتوحة"), QStringLiteral("موعد سابق")}));
        // Finds a patient's row by id; a patient not on the list gives an empty Row.
        const auto rowOf = [&](qint64 id) {
            for (const Row& r : recalls)
                if (integer(r, QStringLiteral("patient_id")) == id)
                    return r;
            return Row();
        };
        QCOMPARE(text(rowOf(planOnly), QStringLiteral("recall_reason")), QStringLiteral("خطة علاج غير مكتملة"));
        QCOMPARE(integer(rowOf(planOnly), QStringLiteral("open_items")), 2);
        QVERIFY(rowOf(planOnly).value(QStringLiteral("last_visit_dt")).isNull());
        QCOMPARE(text(rowOf(planOnly), QStringLiteral("doctor_name")), QStringLiteral("د. سامي"));
        // The number in the text is the argument of listRecalls(), not the seven months that have
        // really passed.
        QCOMPARE(text(rowOf(sevenMonths), QStringLiteral("recall_reason")), QStringLiteral("آخر زيارة منذ أكثر من 6 أشهر"));
        QCOMPARE(integer(rowOf(sevenMonths), QStringLiteral("open_items")), 0);
        // One patient with both reasons gets one row, with the two texts joined by a dot, the plan
        // first.
        QCOMPARE(text(rowOf(both), QStringLiteral("recall_reason")),
                 QStringLiteral("خطة علاج غير مكتملة · آخر زيارة منذ أكثر من 6 أشهر"));
        QCOMPARE(text(rowOf(both), QStringLiteral("last_visit_dt")), isoOf(now.addMonths(-8)));

        // Called back after eight months, the seven months' patient waits.
        bool listedAtEight = false;
        // Asked with eight months, a last visit seven months ago is not old enough, and this
        // patient has no plan to be listed for.
        for (const Row& r : f.repo().listRecalls(8))
            listedAtEight |= integer(r, QStringLiteral("patient_id")) == sevenMonths;
        QVERIFY(!listedAtEight);
    }

    // The day in figures: counts by status (the day's total leaves cancelled ones out) and the
    // bookings still to come, soonest first.
    void theDayInFigures()
    {
        Fixture f;
        const qint64 third = f.addPatient(QStringLiteral("سلمى"));
        // The four bookings that stay booked are entered out of order, 11:00 first, so that the
        // order of day.next cannot come from the order of entry.
        f.book(f.patientId, f.doctorId, onDay(QStringLiteral("11:00")));
        f.book(f.otherPatientId, f.otherDoctorId, onDay(QStringLiteral("09:30")));
        f.book(third, f.doctorId, onDay(QStringLiteral("09:00")));
        f.book(f.patientId, f.otherDoctorId, onDay(QStringLiteral("10:00")));
        // book() returns the id, so the appointment is made and given its status in one line.
        f.repo().setAppointmentStatus(f.book(third, f.doctorId, onDay(QStringLiteral("08:00"))), words::kAppointmentArrived);
        f.repo().setAppointmentStatus(f.book(third, f.doctorId, onDay(QStringLiteral("08:30"))), words::kAppointmentMissed);
        f.repo().cancelAppointment(f.book(third, f.otherDoctorId, onDay(QStringLiteral("08:30"))));
        f.book(third, f.doctorId, at(QStringLiteral("2031-03-16 09:00")));   // the next day

        const ClinicRepo::AppointmentDay day = f.repo().appointmentDay(QDate::fromString(kDay, Qt::ISODate));
        // The day holds seven rows: four booked, one arrived, one missed, one cancelled. The total
        // of 6 leaves out the cancelled one, which byStatus still counts.
        QCOMPARE(day.total, 6);
        QCOMPARE(day.byStatus.value(words::kAppointmentBooked), 4);
        QCOMPARE(day.byStatus.value(words::kAppointmentArrived), 1);
        QCOMPARE(day.byStatus.value(words::kAppointmentMissed), 1);
        QCOMPARE(day.byStatus.value(words::kCancelled), 1);
        QStringList next;
        // In a start such as "2031-03-15 09:00:00" the date and the space take 11 characters, so
        // mid(11, 5) is "09:00".
        for (const Row& r : day.next)
            next << text(r, QStringLiteral("starts_at")).mid(11, 5) + QLatin1Char(' ') + text(r, QStringLiteral("patient_name"));
        // Four appointments are still booked but three are listed; the 11:00 one is cut off. The
        // arrived and the missed one are not among them, though they start earlier.
        QCOMPARE(next, (QStringList{QStringLiteral("09:00 سلمى"), QStringLiteral("09:30 خالد"), QStringLiteral("10:00 مريم")}));

        // A day gone has nothing left to come.
        f.book(f.patientId, f.doctorId, QDateTime(QDate::currentDate().addDays(-1), QTime(10, 0)));
        const ClinicRepo::AppointmentDay yesterday = f.repo().appointmentDay(QDate::currentDate().addDays(-1));
        // The appointment still has the status booked and counts in the total. Its time has
        // passed, so it is not among those to come.
        QCOMPARE(yesterday.total, 1);
        QVERIFY(yesterday.next.isEmpty());
    }

    // The reads of the book: a day or a week (of one doctor or all), a patient's list and the
    // patient's next appointment that holds time.
    void theBookReadsDaysWeeksAndPatients()
    {
        Fixture f;
        const QDateTime now = QDateTime::currentDateTime();
        f.book(f.patientId, f.doctorId, onDay(QStringLiteral("10:00")));
        f.book(f.otherPatientId, f.otherDoctorId, onDay(QStringLiteral("10:00")));
        f.repo().cancelAppointment(f.book(f.patientId, f.doctorId, onDay(QStringLiteral("09:00"))));
        f.book(f.patientId, f.doctorId, at(QStringLiteral("2031-03-21 12:00")));   // the Friday after
        f.book(f.patientId, f.doctorId, at(QStringLiteral("2031-03-22 12:00")));   // the next week

        const QDate day = QDate::fromString(kDay, Qt::ISODate);
        // Both dates are included, so the same day twice reads one day. The cancelled appointment
        // is among the three: the book shows it although it holds no time.
        QCOMPARE(f.repo().listAppointments(day, day).size(), 3);
        QCOMPARE(f.repo().listAppointments(day, day, f.otherDoctorId).size(), 1);
        // Saturday the 15th to Friday the 21st. The doctor's three are the cancelled one at 09:00,
        // the one at 10:00 and the one on Friday; the 22nd is outside.
        const Rows week = f.repo().listAppointments(day, day.addDays(6), f.doctorId);
        QCOMPARE(week.size(), 3);
        QCOMPARE(text(week.first(), QStringLiteral("status")), words::kCancelled);
        QCOMPARE(text(week.last(), QStringLiteral("starts_at")), QStringLiteral("2031-03-21 12:00:00"));

        const Rows mine = f.repo().listPatientAppointments(f.patientId);
        // A patient's list has no date limits and includes the cancelled appointment. It runs from
        // the latest start to the earliest, the opposite of the day and week lists.
        QCOMPARE(mine.size(), 4);
        QCOMPARE(text(mine.first(), QStringLiteral("starts_at")), QStringLiteral("2031-03-22 12:00:00"));

        QVERIFY(f.repo().nextAppointment(f.otherPatientId).value(QStringLiteral("id")).isValid());
        const qint64 soon = f.book(f.patientId, f.doctorId, now.addDays(1));
        // An hour from now is sooner than tomorrow, but it is cancelled, so nextAppointment() has
        // to pass over it. Yesterday's, on the next line, is over.
        f.repo().cancelAppointment(f.book(f.patientId, f.otherDoctorId, now.addSecs(3600)));
        f.book(f.patientId, f.doctorId, now.addDays(-1));
        QCOMPARE(integer(f.repo().nextAppointment(f.patientId), QStringLiteral("id")), soon);
        // A patient without appointments gives an empty Row, not an error.
        QVERIFY(f.repo().nextAppointment(f.addPatient(QStringLiteral("بلا موعد"))).isEmpty());
    }

    // Anyone signed in keeps the book: a clerk books, moves and cancels, and the log names them.
    void aClerkKeepsTheBook()
    {
        Fixture f;
        // The account is written straight to the table with a real key, so that the second
        // workstation can sign in with the password.
        f.sql().exec(QStringLiteral("INSERT INTO app_users (username, password_key, full_name, role, is_active, created_at) "
                                    "VALUES ('clerk', ?, 'موظف', 'user', 1, '2025-01-01 08:00:00')"),
                     {passwordKey(QStringLiteral("clerk-pass"))});
        test::SecondWorkstation clerk(f.clinic, QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
        ClinicRepo& repo = clerk.repo();
        // Makes sure of the premise: with an admin's rights the steps below would prove nothing
        // about a clerk.
        QVERIFY(!repo.currentUserIsAdmin());
        ClinicRepo::AppointmentRequest r = f.request(f.patientId, f.doctorId, onDay(QStringLiteral("10:00")));
        const qint64 id = repo.bookAppointment(r);
        // The version is read right before the move, as the book would pass the one it shows.
        repo.moveAppointment(id, onDay(QStringLiteral("12:00")), 30, f.otherDoctorId, integer(repo.getAppointment(id), QStringLiteral("row_version")));
        repo.cancelAppointment(id);
        // Read through the first workstation, which sees what the clerk's did.
        QCOMPARE(text(f.repo().getAppointment(id), QStringLiteral("status")), words::kCancelled);
        // One entry each for booking, moving and cancelling, all under the clerk's name and not
        // that of the first workstation's user.
        QCOMPARE(f.count(QStringLiteral("activity_log"), QStringLiteral("entity = 'appointments' AND username = 'clerk'")), 3);
        // With nobody signed in the fallback of -1 would match no user, so the comparison would
        // fail instead of passing by accident.
        QCOMPARE(f.rowOf(QStringLiteral("appointments"), id).value(QStringLiteral("updated_by")).toLongLong(),
                 repo.currentUserId().value_or(-1));
    }

    // A patient's appointments go with the patient; a doctor with appointments stays.
    void appointmentsFollowTheirPatient()
    {
        Fixture f;
        const qint64 patient = f.addPatient(QStringLiteral("عابر"));
        f.book(patient, f.doctorId, onDay(QStringLiteral("10:00")));
        const qint64 doctor = f.addDoctor(QStringLiteral("د. زائر"));
        // The same time as the other patient's appointment, but with another doctor, so the two do
        // not clash.
        f.book(f.patientId, doctor, onDay(QStringLiteral("10:00")));
        f.repo().deletePatient(patient);
        QCOMPARE(f.count(QStringLiteral("appointments"), QStringLiteral("patient_id = ?"), {patient}), 0);
        // Goes past the repository with plain SQL: it is the database itself that must refuse to
        // remove a doctor who is still referred to.
        test::expectDbError([&] { f.sql().exec(QStringLiteral("DELETE FROM doctors WHERE id = ?"), {doctor}); });
    }

    // A clinic of the version before the book gains the table and the profile's columns, its
    // rows untouched; on the file, after a backup of the file as it was.
    void anOlderClinicGainsTheBook()
    {
        test::TestClinic clinic;
        {
            // The clinic starts at the current version and is taken back by hand: no table for the
            // book, no profile columns for it, version 6. The block drops this Sql before the
            // reopen.
            const Sql old = clinic.sql();
            old.exec(QStringLiteral("INSERT INTO clinic_profile (id, name) VALUES (1, 'عيادة')"));
            old.exec(QStringLiteral("DROP TABLE appointments"));
            old.exec(QStringLiteral("ALTER TABLE clinic_profile DROP COLUMN working_hours"));
            old.exec(QStringLiteral("ALTER TABLE clinic_profile DROP COLUMN recall_months"));
            // Set through the dialect, since this test also runs on a server, where SQLite's
            // user_version does not exist.
            old.dialect().setSchemaVersion(old, 6);
        }

        clinic.reopen();
        const Sql sql = clinic.sql();
        QCOMPARE(sql.dialect().schemaVersion(sql), AppDb::kSchemaVersion);
        QVERIFY(sql.dialect().tables(sql).contains(QStringLiteral("appointments")));
        const ClinicRepo::ClinicProfile profile = clinic.repo().clinicProfile();
        QCOMPARE(profile.name, QStringLiteral("عيادة"));
        // The profile row was there before its columns were, and the values it lacks read as the
        // defaults.
        QCOMPARE(profile.workingHours, WorkingHours::defaults());
        QCOMPARE(profile.recallMonths, ClinicRepo::kDefaultRecallMonths);
        if (clinic.onServer()) {
            // The other workstations hear of the new table's writes too.
            QVERIFY(sql.scalar(QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgname = 'clinic_announce_write' "
                                              "AND tgrelid = 'appointments'::regclass")).isValid());
            // The server has no database file to back up, so the checks that follow are for the
            // file alone.
            return;
        }
        const QStringList backups = BackupFiles::list(clinic.appDb().backupsFolder());
        // Exactly one: the reopen that had something to migrate made it, and the first start of
        // this clinic left none.
        QCOMPARE(backups.size(), 1);
        test::RawConnection copy(backups.first());
        // The copy still has the old version and lacks the new table, so it was taken before the
        // migration changed anything.
        QCOMPARE(copy.sql().scalar(QStringLiteral("PRAGMA user_version")).toInt(), 6);
        QVERIFY(!copy.sql().dialect().tables(copy.sql()).contains(QStringLiteral("appointments")));
    }

    // Two workstations book the same doctor's time at the same moment: one is booked, the other
    // refused with the first's appointment, never both.
    void twoWorkstationsBookOneSlotAtOnce()
    {
        Fixture f;
        // The two promises fix the order. The other thread reports when its workstation is
        // connected, then waits until the first booking is written but not yet committed.
        std::promise<void> ready;
        std::promise<void> go;
        Row otherClash;
        FailureKind otherOutcome = FailureKind::Other;
        std::thread other([&] {
            // Built inside the thread because a Qt database connection may be used only in the
            // thread that created it.
            test::SecondWorkstation second(f.clinic);
            ready.set_value();
            go.get_future().wait();
            // Both kinds of refusal are turned into values here, since an exception that leaves a
            // std::thread ends the whole program.
            try {
                // 10:10-10:30 shares five minutes with 10:00-10:15, so the times clash without
                // being equal. request() just fills a struct and touches no connection of the
                // first thread.
                second.repo().bookAppointment(f.request(f.otherPatientId, f.doctorId, onDay(QStringLiteral("10:10")), 20));
            } catch (const AppointmentClash& clash) {
                otherClash = clash.other();
                otherOutcome = clash.kind();
            } catch (const ClinicError& error) {
                otherOutcome = error.kind();
            }
        });
        // Waits until the second workstation is up before opening the transaction, so that its
        // connecting is not held up by it.
        ready.get_future().wait();
        // Keeps the first booking uncommitted while the other one is asked for; the commit further
        // down decides when it becomes visible.
        Transaction first(f.repo().database());
        const qint64 booked = f.book(f.patientId, f.doctorId, onDay(QStringLiteral("10:00")), 15);
        go.set_value();
        // The result does not hang on the length of the pause: a booking that arrives later finds
        // the committed row and is refused too.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the other booking is waiting
        first.commit();
        // After the join the two results can be read without a lock. No QCOMPARE stands before it,
        // because a failing one would return with the thread still running and end the program.
        other.join();
        // The outcome starts as Other, so a second booking that went through would fail here as
        // well.
        QCOMPARE(otherOutcome, FailureKind::DoubleBooked);
        QCOMPARE(integer(otherClash, QStringLiteral("id")), booked);
        QCOMPARE(f.count(QStringLiteral("appointments")), 1);
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output is included after it;
// without that include the test would not link.
QTEST_GUILESS_MAIN(TestAppointments)
#include "tst_appointments.moc"
