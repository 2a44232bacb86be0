/*
 * Carries out what can be done with one appointment of the book: the context menu, moving,
 * changing status, editing, cancelling, opening the file and starting a visit. Store calls made
 * here run through write(), which turns an exception into a message and a false result. A
 * successful change emits changed() with the appointment's id, while bookStale() tells listeners
 * that the rows they hold may be out of date. Most actions work on the Row the menu was built from
 * and send its row_version along. Starting a visit chains several steps, the last of which runs
 * from the visit editor's callback.
 */
#include "ui/screens/appointments/block_actions.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/appointments/appointment_dialog.h"
#include "ui/screens/appointments/book_layout.h"
#include "ui/screens/appointments/working_doctor_dialog.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_detail/plan_editors.h"
#include "ui/screens/patient_detail/treatment_plan_chooser.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/snackbar.h"

#include <QMenu>

namespace clinic {

namespace {

qint64 idOf(const Row& appointment) { return integer(appointment, QStringLiteral("id")); }
qint64 versionOf(const Row& appointment) { return integer(appointment, QStringLiteral("row_version")); }

// The object name of a status's entry in the menu.
QString statusActionName(const QString& status)
{
    if (status == words::kAppointmentArrived)
        return QStringLiteral("markArrivedAction");
    if (status == words::kAppointmentDone)
        return QStringLiteral("markDoneAction");
    if (status == words::kAppointmentMissed)
        return QStringLiteral("markMissedAction");
    return QStringLiteral("markBookedAction");
}

// The doctor a visit started from `appointment` is written for: the plan's when the appointment
// is with the plan's doctor, otherwise the one the user says did the work. None when dismissed.
std::optional<VisitCreateScreen::Doctor> workingDoctor(QWidget* context, const Row& appointment, const Row& plan)
{
    const VisitCreateScreen::Doctor planDoctor{text(plan, QStringLiteral("doctor_name")),
                                               integer(plan, QStringLiteral("doctor_id"))};
    const VisitCreateScreen::Doctor appointmentDoctor{text(appointment, QStringLiteral("doctor_name")),
                                                      integer(appointment, QStringLiteral("doctor_id"))};
    // With one and the same doctor nobody is asked, and the result carries the plan doctor's name
    // without an id. An id different from the plan's leads to the question, whose dismissal gives
    // nullopt.
    if (appointmentDoctor.id == planDoctor.id)
        return VisitCreateScreen::Doctor{planDoctor.name, std::nullopt};
    return WorkingDoctorDialog::choose(context, appointmentDoctor, planDoctor);
}

} // namespace

BlockActions::BlockActions(ClinicRepo& repo, QWidget* context) : QObject(context), repo_(repo), context_(context) {}

// The menu deletes itself on closing and its entries run later, through the event loop. Their
// lambdas therefore hold copies of the row, since the reference passed in may be gone by then.
QMenu* BlockActions::menuFor(const Row& appointment)
{
    auto* menu = new QMenu(context_);
    menu->setObjectName(QStringLiteral("appointmentMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each entry acts once the menu has closed: a dialog never opens inside the menu's click.
    const auto addEntry = [&](const QIcon& icon, const QString& label, const QString& name, auto action) {
        QAction* entry = menu->addAction(icon, label);
        entry->setObjectName(name);
        connect(entry, &QAction::triggered, this, action, Qt::QueuedConnection);
        return entry;
    };
    const QString status = text(appointment, QStringLiteral("status"));
    for (const QString& word : words::appointmentStatuses()) {
        if (word == words::kCancelled)
            continue;   // "إلغاء الموعد" below, with its question
        // The status's own colour, and a tick on the one it has now.
        const QString dot = word == status ? QStringLiteral("check_circle") : QStringLiteral("circle");
        QAction* entry = addEntry(AppTheme::icon(dot, statusColor(word)), word, statusActionName(word),
                                  [this, appointment, word] { setStatus(appointment, word); });
        // A click on the ticked entry also triggers it, but setStatus() returns at once when the
        // status is the one the row already has. A cancelled appointment has no tick, its word
        // being left out of this loop.
        entry->setCheckable(true);
        entry->setChecked(word == status);
    }
    menu->addSeparator();
    addEntry(AppTheme::icon(QStringLiteral("play_circle")), QStringLiteral("بدء الجلسة"), QStringLiteral("startVisitAction"),
             [this, appointment] { startVisit(appointment); });
    addEntry(AppTheme::icon(QStringLiteral("folder_shared")), QStringLiteral("فتح الملف"), QStringLiteral("openFileAction"),
             [this, appointment] { openFile(appointment); });
    // Only the id is passed, because the dialog reads the appointment afresh, unlike the entries
    // that work from the copied row.
    addEntry(AppTheme::icon(QStringLiteral("edit")), QStringLiteral("تعديل"), QStringLiteral("editAppointmentAction"),
             [this, id = idOf(appointment)] { edit(id); });
    QAction* cancelEntry = addEntry(AppTheme::icon(QStringLiteral("event_busy")), QStringLiteral("إلغاء الموعد"),
                                    QStringLiteral("cancelAppointmentAction"), [this, appointment] { cancel(appointment); });
    cancelEntry->setEnabled(status != words::kCancelled);
    return menu;
}

// True means that the action ran to its end without an exception. An edit made elsewhere also
// emits bookStale(), since repeating the action with the same old row would carry the same old
// version.
bool BlockActions::write(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        Snackbar::showFailure(context_, error);
        if (failureKindOf(error) == FailureKind::EditedElsewhere)
            Q_EMIT bookStale();
        return false;
    }
    return true;
}

bool BlockActions::move(const Row& appointment, const QDateTime& start, qint64 doctorId)
{
    const int minutes = int(integer(appointment, QStringLiteral("duration_min")));
    bool goAhead = false;
    // The check of the hours runs inside write() because it can throw. Its success says only that
    // the question was answered; the answer itself is in goAhead, so a declined move ends here
    // without a message or a signal.
    if (!write([&] { goAhead = confirmOutsideHours(context_, repo_, start, minutes); }) || !goAhead)
        return false;
    // The length is kept: a 30-minute appointment moved from 10:00 to 11:15 is sent with its 30
    // minutes, and only the start and doctor are new.
    if (!write([&] { repo_.moveAppointment(idOf(appointment), start, minutes, doctorId, versionOf(appointment)); }))
        return false;
    Q_EMIT changed(idOf(appointment));
    return true;
}

void BlockActions::setStatus(const Row& appointment, const QString& status)
{
    if (status == text(appointment, QStringLiteral("status")))
        return;
    if (write([&] { repo_.setAppointmentStatus(idOf(appointment), status, versionOf(appointment)); }))
        Q_EMIT changed(idOf(appointment));
}

void BlockActions::edit(qint64 appointmentId)
{
    if (AppointmentDialog::edit(context_, repo_, appointmentId))
        Q_EMIT changed(appointmentId);
}

void BlockActions::cancel(const Row& appointment)
{
    // Sixteen characters reach to the minute: ten for the date, one separator and five for the
    // time, so "2026-12-20T10:30:00" is shown as "2026-12-20T10:30".
    const QString question = QStringLiteral("إلغاء موعد %1 يوم %2؟")
                                 .arg(text(appointment, QStringLiteral("patient_name")),
                                      isolatedLtr(text(appointment, QStringLiteral("starts_at")).left(16)));
    if (!ConfirmDialog::confirm(context_, QStringLiteral("إلغاء الموعد"), question, QStringLiteral("إلغاء الموعد")))
        return;
    if (write([&] { repo_.cancelAppointment(idOf(appointment), versionOf(appointment)); }))
        Q_EMIT changed(idOf(appointment));
}

void BlockActions::openFile(const Row& appointment)
{
    // The callback can run long after this call, when the book may have been closed; the guarded
    // pointer is then null and nothing is emitted.
    QPointer<BlockActions> self = this;
    PatientDetailScreen::open(context_, repo_, integer(appointment, QStringLiteral("patient_id")), [self] {
        if (self)
            Q_EMIT self->bookStale();   // the file may have changed the patient's name or phone
    });
}

void BlockActions::startVisit(const Row& appointment)
{
    const QString status = text(appointment, QStringLiteral("status"));
    // Starting a visit implies that the patient has come, so any status but these two is first set
    // to arrived. If that write fails, no visit is opened.
    if (status != words::kAppointmentArrived && status != words::kAppointmentDone) {
        if (!write([&] { repo_.setAppointmentStatus(idOf(appointment), words::kAppointmentArrived, versionOf(appointment)); }))
            return;
        // Emitted before the choices below, because the status is already stored: dismissing the
        // plan or doctor question ends the visit but leaves the appointment as arrived.
        Q_EMIT changed(idOf(appointment));
    }
    const qint64 patientId = integer(appointment, QStringLiteral("patient_id"));
    const std::optional<Row> plan = chooseTreatmentPlan(context_, repo_, patientId);
    if (!plan || !context_)
        return;
    const std::optional<VisitCreateScreen::Doctor> doctor = workingDoctor(context_, appointment, *plan);
    if (!doctor || !context_)
        return;
    QPointer<BlockActions> self = this;
    // The callback keeps the id and not the row, whose row_version was read before the write
    // above. done reflects the status at the start, so an appointment that was already done is not
    // written again, and an editor closed without saving changes nothing.
    openVisitEditor(context_, repo_, patientId, integer(*plan, QStringLiteral("id")), *doctor,
                    [self, id = idOf(appointment), done = status == words::kAppointmentDone](bool saved) {
                        if (self && saved && !done)
                            self->markDone(id);
                    });
}

// Runs from the visit editor's callback and sends no row_version, unlike the other status changes,
// so that an older version cannot hold the write back.
void BlockActions::markDone(qint64 appointmentId)
{
    // Whatever was changed on the appointment while the visit was typed, the visit is recorded.
    if (write([&] { repo_.setAppointmentStatus(appointmentId, words::kAppointmentDone); }))
        Q_EMIT changed(appointmentId);
}

} // namespace clinic
