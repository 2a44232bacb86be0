/*
 * Builds the form that books or edits an appointment, and asks before a booking outside working
 * hours. The static openers pass a preset to the constructor, which fills the fields from a stored
 * row through fill() or from the preset, and connects the signals only afterwards. From then on a
 * change of time, doctor or patient ends in updateSaveEnabled(). save() gathers the fields into
 * one request, has the hours confirmed and hands the write to the scaffold. A non-empty
 * appointment_ is what makes the dialog an edit, and its id and row_version go with the update.
 */
#include "ui/screens/appointments/appointment_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/appointments/book_hours.h"
#include "ui/screens/doctor_choice.h"
#include "ui/screens/patient_choice.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/date_time_fields.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace clinic {

namespace {

const QString kTimeFormat = QStringLiteral("HH:mm");
constexpr int kLongestMinutes = 12 * 60;

// Tries two-digit hours first, then a single digit: "9:05" fails on HH:mm and is read by H:mm.
// Text that fits neither, such as "29:00" or an empty field, gives an invalid time, which start()
// passes on as an invalid start.
QTime timeOfText(const QString& text)
{
    const QString trimmed = text.trimmed();
    QTime time = QTime::fromString(trimmed, kTimeFormat);
    return time.isValid() ? time : QTime::fromString(trimmed, QStringLiteral("H:mm"));
}

// The start of the first slot from now on, today or on the next day the book has slots.
QDateTime nextSlotFromNow(const WorkingHours& hours)
{
    const QDateTime now = QDateTime::currentDateTime();
    const BookHours today = BookHours::ofDay(hours, now.date());
    // Takes the slot after the one slotOf() gives for now, and qMax keeps the index from falling
    // below 0. An index that reaches slotCount() means today has nothing left to offer, and the
    // first slot of tomorrow is used.
    const int slot = qMax(0, today.slotOf(now.time()) + 1);
    if (slot < today.slotCount())
        return QDateTime(now.date(), today.slotStart(slot));
    const QDate tomorrow = now.date().addDays(1);
    return QDateTime(tomorrow, BookHours::ofDay(hours, tomorrow).slotStart(0));
}

// How a plan reads in the choice: its title and status.
QString planEntry(const Row& plan)
{
    return text(plan, QStringLiteral("title")) + QStringLiteral(" • ") + text(plan, QStringLiteral("status"));
}

} // namespace

bool confirmOutsideHours(QWidget* parent, ClinicRepo& repo, const QDateTime& start, int minutes)
{
    // Within the hours nobody is asked. An exception from this read is not caught here, so callers
    // wrap the call, as save() does, to show the error.
    if (!repo.bookingOutsideHours(start, minutes))
        return true;
    return ConfirmDialog::confirm(parent, QStringLiteral("خارج ساعات العمل"),
                                  QStringLiteral("الموعد يوم %1 الساعة %2 خارج ساعات عمل العيادة. هل تريد الحجز في هذا الوقت؟")
                                      .arg(isolatedLtr(start.date().toString(QStringLiteral("yyyy-MM-dd"))),
                                           isolatedLtr(start.time().toString(kTimeFormat))),
                                  QStringLiteral("حجز"));
}

AppointmentDialog::AppointmentDialog(ClinicRepo& repo, const Preset& preset, QWidget* parent)
    : DialogScaffold(preset.appointment.isEmpty() ? QStringLiteral("موعد جديد") : QStringLiteral("تعديل موعد"), 560, parent),
      repo_(repo), appointment_(preset.appointment)
{
    setObjectName(QStringLiteral("appointmentDialog"));
    // hours_ has to be set before the fields are built: the duration takes its step and first
    // value from slotMinutes, and the slot list and the next free start are worked out from it.
    try {
        hours_ = repo_.clinicProfile().workingHours;
    } catch (const std::exception&) {
        hours_ = WorkingHours::defaults();   // the slots offered only; the store checks the hours again
    }

    patient_ = new PatientChoice(repo_, PatientChoice::Matches::Popup, this, QStringLiteral("المريض *"));
    doctor_ = new DoctorChoice(repo_, this);
    doctor_->reload();

    date_ = newDateField(QDate::currentDate(), QStringLiteral("التاريخ"), QStringLiteral("appointmentDateField"), this);
    time_ = new QComboBox(this);
    time_->setObjectName(QStringLiteral("appointmentTimeField"));
    time_->setAccessibleName(QStringLiteral("الوقت"));
    time_->setEditable(true);
    // A typed time is not added to the list on Enter, so the list holds nothing but the day's
    // slots.
    time_->setInsertPolicy(QComboBox::NoInsert);
    time_->setMaxVisibleItems(12);
    // Checks the shape of a time, not its value: "29:59" can be typed, but timeOfText() cannot
    // read it and saving stays disabled.
    time_->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-2]?\\d:[0-5]\\d")), time_));
    time_->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    duration_ = new QSpinBox(this);
    duration_->setObjectName(QStringLiteral("appointmentDurationField"));
    duration_->setAccessibleName(QStringLiteral("المدة"));
    // The range goes in before the value because a spin box clamps to the range it has at that
    // moment. The default one ends at 99, so a slot of 120 minutes would otherwise start as 99.
    duration_->setRange(5, kLongestMinutes);
    duration_->setSingleStep(hours_.slotMinutes);
    duration_->setSuffix(QStringLiteral(" دقيقة"));
    duration_->setValue(hours_.slotMinutes);
    plan_ = new QComboBox(this);
    plan_->setObjectName(QStringLiteral("appointmentPlanField"));
    plan_->setAccessibleName(QStringLiteral("خطة العلاج"));
    // Captioned above as the drop-down beside it is, so that the two stand level.
    reason_ = new QLineEdit(this);
    reason_->setObjectName(QStringLiteral("appointmentReasonField"));
    reason_->setAccessibleName(QStringLiteral("سبب الزيارة"));
    note_ = noteEdit(2, QStringLiteral("appointmentNoteField"), this);
    note_->setAccessibleName(QStringLiteral("ملاحظة"));

    contentLayout()->addWidget(patient_);
    contentLayout()->addWidget(doctor_);
    auto* when = new QHBoxLayout;
    when->setSpacing(12);
    when->addWidget(withCaption(QStringLiteral("التاريخ"), date_, this), 4);
    when->addWidget(withCaption(QStringLiteral("الوقت"), time_, this), 3);
    when->addWidget(withCaption(QStringLiteral("المدة"), duration_, this), 3);
    contentLayout()->addLayout(when);
    auto* purpose = new QHBoxLayout;
    purpose->setSpacing(12);
    purpose->addWidget(withCaption(QStringLiteral("سبب الزيارة"), reason_, this), 1);
    purpose->addWidget(withCaption(QStringLiteral("خطة العلاج (اختياري)"), plan_, this), 1);
    contentLayout()->addLayout(purpose);
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, this));

    addCancelButton();
    save_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(save_, &QPushButton::clicked, this, &AppointmentDialog::save);

    if (editing()) {
        fill(appointment_);
        // Gives the scaffold a way to read the stored row again. After such a read appointment_
        // holds the new row_version, and the next save sends that one.
        setCurrentDataReader([this] { return readCurrent(); });
        time_->setFocus();
    } else {
        const QDateTime start = preset.start.isValid() ? preset.start : nextSlotFromNow(hours_);
        // The order matters: offerSlotsOfDay() lists the slots of the date in the field, and
        // setTime() looks the time up in that list. The call is explicit because dateChanged is
        // not connected yet.
        date_->setDate(start.date());
        offerSlotsOfDay();
        setTime(start.time());
        if (preset.doctorId)
            doctor_->setSelectedDoctorId(preset.doctorId);
        if (preset.patientId) {
            Row patient;
            try {
                patient = repo_.getPatient(*preset.patientId);
            } catch (const std::exception& error) {
                Snackbar::showFailure(this, error);
            }
            // When the patient could not be read, a row with the id alone still stands for the
            // patient asked for, so the failure shown does not end the booking.
            patient_->setSelectedPatient(patient.isEmpty() ? Row{{QStringLiteral("id"), *preset.patientId}} : patient);
            patient_->setEnabled(false);
            // The patient's own doctor is only a fallback: a doctor named in the preset wins, and
            // a patient that could not be read suggests none.
            if (!preset.doctorId && !patient.isEmpty())
                doctor_->setSelectedDoctorId(integer(patient, QStringLiteral("doctor_id")));
            readPlans(std::nullopt);
            time_->setFocus();
        } else {
            readPlans(std::nullopt);
            patient_->field()->setFocus();
        }
    }

    // Connected after the first filling, so that setting the fields above does not run these
    // handlers on a half-filled form. The closing updateSaveEnabled() sets the button's first
    // state in their place.
    connect(date_, &QDateEdit::dateChanged, this, &AppointmentDialog::offerSlotsOfDay);
    connect(time_, &QComboBox::editTextChanged, this, &AppointmentDialog::updateSaveEnabled);
    connect(doctor_, &DoctorChoice::selectionChanged, this, &AppointmentDialog::updateSaveEnabled);
    connect(patient_, &PatientChoice::selectionChanged, this, [this] {
        // The plans belong to the patient, so the list is read anew. A plan of the previous
        // patient is not among the new entries, and the choice falls back to the first one,
        // "بدون".
        readPlans(std::nullopt);
        updateSaveEnabled();
    });
    updateSaveEnabled();
}

bool AppointmentDialog::createForPatient(QWidget* parent, ClinicRepo& repo, qint64 patientId)
{
    return runModal(new AppointmentDialog(repo, {.patientId = patientId}, parent));
}

bool AppointmentDialog::create(QWidget* parent, ClinicRepo& repo, std::optional<qint64> doctorId, const QDateTime& start)
{
    return runModal(new AppointmentDialog(repo, {.doctorId = doctorId, .start = start}, parent));
}

bool AppointmentDialog::edit(QWidget* parent, ClinicRepo& repo, qint64 appointmentId)
{
    Row appointment;
    try {
        appointment = repo.getAppointment(appointmentId);
    } catch (const std::exception& error) {
        Snackbar::showFailure(parent, error);
        return false;
    }
    // An empty row must not reach the constructor: editing() would be false and the dialog would
    // open as a new appointment.
    if (appointment.isEmpty()) {
        Snackbar::showMessage(parent, QStringLiteral("الموعد غير موجود"));
        return false;
    }
    return runModal(new AppointmentDialog(repo, {.appointment = appointment}, parent));
}

// Serves both the first showing and a later reload through readCurrent(), so it replaces
// appointment_ together with every field; whatever was typed in them is overwritten.
void AppointmentDialog::fill(const Row& appointment)
{
    appointment_ = appointment;
    patient_->setSelectedPatient({{QStringLiteral("id"), appointment.value(QStringLiteral("patient_id"))},
                                  {QStringLiteral("name"), appointment.value(QStringLiteral("patient_name"))},
                                  {QStringLiteral("code"), appointment.value(QStringLiteral("patient_code"))}});
    patient_->setEnabled(false);   // an appointment keeps its patient
    doctor_->setSelectedDoctorId(integer(appointment, QStringLiteral("doctor_id")));
    const QDateTime start = dateTimeOfIso(text(appointment, QStringLiteral("starts_at")));
    // On a reload dateChanged is already connected. Blocking it keeps the slots from being listed
    // twice, since offerSlotsOfDay() is called just below.
    const QSignalBlocker quiet(date_);
    date_->setDate(start.date());
    offerSlotsOfDay();
    setTime(start.time());
    duration_->setValue(int(integer(appointment, QStringLiteral("duration_min"))));
    const qint64 caseId = integer(appointment, QStringLiteral("case_id"));
    readPlans(caseId > 0 ? std::optional<qint64>(caseId) : std::nullopt);
    reason_->setText(text(appointment, QStringLiteral("reason")));
    note_->setPlainText(text(appointment, QStringLiteral("note")));
}

bool AppointmentDialog::readCurrent()
{
    // A failed read throws to the caller, while an appointment that no longer exists returns false
    // and leaves the fields as they are.
    const Row current = repo_.getAppointment(integer(appointment_, QStringLiteral("id")));
    if (current.isEmpty())
        return false;
    fill(current);
    return true;
}

void AppointmentDialog::offerSlotsOfDay()
{
    // Clearing the box and adding its first item both change the edit text, so the typed time is
    // saved first and put back at the end. The signals stay blocked meanwhile: the text ends as it
    // began, and the save button need not follow the states between.
    const QString typed = time_->currentText();
    const QSignalBlocker quiet(time_);
    time_->clear();
    for (const QTime& slot : BookHours::ofDay(hours_, date_->date()).slotStarts())
        time_->addItem(slot.toString(kTimeFormat));
    time_->setEditText(typed);
}

void AppointmentDialog::setTime(const QTime& time)
{
    const QString shown = time.toString(kTimeFormat);
    // With slots at 10:00 and 10:15, the time 10:15 is found and selected in the list, while 10:07
    // gives -1 and only its text is set.
    const int index = time_->findText(shown);
    if (index >= 0)
        time_->setCurrentIndex(index);
    time_->setEditText(shown);   // a time between slots or outside the hours stays as given
}

void AppointmentDialog::readPlans(std::optional<qint64> keepCaseId)
{
    // Has to be read before clear() drops the entries: without an id from the caller, the plan
    // chosen now is the one to look for in the new list.
    if (!keepCaseId && plan_->currentData().isValid())
        keepCaseId = plan_->currentData().toLongLong();
    plan_->clear();
    // This entry carries no data, and save() recognises "no plan" by exactly that. It stays the
    // only entry while no patient is chosen or when the plans cannot be read.
    plan_->addItem(QStringLiteral("بدون"));
    const std::optional<qint64> patient = patientId();
    if (!patient)
        return;
    Rows plans;
    try {
        plans = repo_.listCases(*patient);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // the appointment can still be booked without one
    }
    for (const Row& plan : plans)
        plan_->addItem(planEntry(plan), integer(plan, QStringLiteral("id")));
    if (keepCaseId) {
        const int index = plan_->findData(*keepCaseId);
        // findData() gives -1 for a plan that is not in the list, which becomes 0, the entry
        // without a plan.
        plan_->setCurrentIndex(qMax(0, index));
    }
}

std::optional<qint64> AppointmentDialog::patientId() const
{
    return patient_->selectedPatientId();
}

QDateTime AppointmentDialog::start() const
{
    const QTime time = timeOfText(time_->currentText());
    return time.isValid() ? QDateTime(date_->date(), time) : QDateTime();
}

void AppointmentDialog::updateSaveEnabled()
{
    // While the dialog is busy the button is left alone, so a change of a field cannot enable it
    // in the middle of a save.
    if (!isBusy())
        save_->setEnabled(patientId() && doctor_->selectedDoctorId() && start().isValid());
}

void AppointmentDialog::save()
{
    const std::optional<qint64> patient = patientId();
    const std::optional<qint64> doctor = doctor_->selectedDoctorId();
    // Repeats the button's conditions, because both optionals are dereferenced below.
    if (isBusy() || !patient || !doctor || !start().isValid())
        return;
    ClinicRepo::AppointmentRequest request;
    request.patientId = *patient;
    request.doctorId = *doctor;
    request.start = start();
    request.durationMinutes = duration_->value();
    if (plan_->currentData().isValid())
        request.caseId = plan_->currentData().toLongLong();
    request.reason = reason_->text();
    request.note = note_->toPlainText();

    // The question comes before the write starts. Declining it, or a failed check of the hours,
    // returns with the dialog still open and its fields unchanged.
    try {
        if (!confirmOutsideHours(this, repo_, request.start, request.durationMinutes))
            return;
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    // request is captured by reference and lives on this stack frame, so the action may only run
    // before save() returns. The id and row_version are taken from appointment_ when the action
    // runs, not when it is created.
    saveAndAccept(save_, [this, &request] {
        if (editing())
            repo_.updateAppointment(integer(appointment_, QStringLiteral("id")), request,
                                    integer(appointment_, QStringLiteral("row_version")));
        else
            repo_.bookAppointment(request);
    });
}

} // namespace clinic
