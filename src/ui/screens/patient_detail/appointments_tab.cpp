/*
 * Shows one patient's appointments as cards and opens the dialogs that book or change one. The
 * constructor gives PatientListTab the card function and the empty text, and fetch reads the rows
 * for the file's patient. Both book and edit finish by passing the dialog's outcome to
 * afterChange.
 */
#include "ui/screens/patient_detail/appointments_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/appointments/appointment_dialog.h"
#include "ui/screens/appointments/appointment_text.h"
#include "ui/screens/appointments/book_layout.h"
#include "ui/widgets/card_list_view.h"

#include <QPointer>
#include <QPushButton>

namespace clinic {

AppointmentsTab::AppointmentsTab(const PatientFileContext& file, QWidget* parent)
    : PatientListTab(file, appointmentCard, QStringLiteral("لا يوجد مواعيد"), parent)
{
    setObjectName(QStringLiteral("appointmentsTab"));
    list()->setObjectName(QStringLiteral("appointmentsList"));
    connect(list(), &CardListView::rowActivated, this, [this](const Row& appointment) { edit(appointment); });
    QPushButton* add = setFloatingAction(QStringLiteral("add"), QStringLiteral("حجز موعد"), QStringLiteral("bookAppointmentButton"));
    connect(add, &QPushButton::clicked, this, &AppointmentsTab::book);
}

// Has to work without an object, since the constructor passes it to the base class before this
// class's own part exists.
CardText AppointmentsTab::appointmentCard(const Row& appointment)
{
    const QString status = text(appointment, QStringLiteral("status"));
    CardText card;
    card.title = appointmentWhenText(appointment);
    // All three captions are written for every appointment, with orDash applied to each value.
    card.subtitle = QStringLiteral("الطبيب: ") + orDash(text(appointment, QStringLiteral("doctor_name"))) +
                    QStringLiteral(" • السبب: ") + orDash(text(appointment, QStringLiteral("reason"))) +
                    QStringLiteral(" • خطة العلاج: ") + orDash(text(appointment, QStringLiteral("case_title")));
    card.trailing = status;
    card.trailingColor = statusColor(status);
    card.leadingIcon = QStringLiteral("event");
    card.leadingColor = statusColor(status);
    return card;
}

Rows AppointmentsTab::fetch() const
{
    return repo().listPatientAppointments(patientId());
}

void AppointmentsTab::book()
{
    // The tab may be destroyed while the dialog is open; the pointer then becomes null and
    // afterChange is skipped.
    QPointer<AppointmentsTab> self = this;
    const bool booked = bool(AppointmentDialog::createForPatient(this, repo(), patientId()));
    if (self)
        self->afterChange(booked);
}

void AppointmentsTab::edit(const Row& appointment)
{
    QPointer<AppointmentsTab> self = this;
    // Only the id is taken from the row, and before the dialog opens; the reference is not used
    // afterwards, when the list may have been read again.
    const bool saved = bool(AppointmentDialog::edit(this, repo(), integer(appointment, QStringLiteral("id"))));
    if (self)
        self->afterChange(saved);
}

} // namespace clinic
