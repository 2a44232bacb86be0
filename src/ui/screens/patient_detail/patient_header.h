#pragma once
// The top of a patient's file: avatar, name, file number and phone, treating doctor, current
// treatment plan and next appointment, and the balance with the assistant's button at the far
// end. It is drawn at once from the patient row and drawn again when the balance, the patient's
// plans and next appointment have been read.

#include "core/db/sql.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace clinic {

class ClinicRepo;

class PatientHeader : public QWidget {
    Q_OBJECT
public:
    PatientHeader(ClinicRepo& repo, qint64 patientId, const Row& patient, QWidget* parent = nullptr);

    // The letter in the avatar: the first character of the trimmed name, "؟" without a name.
    static QString avatarText(const QString& name);
    // The treating doctor's name: the patient's doctor, else the current plan's, else "غير محدد".
    static QString doctorText(const Row& patient, const Row& currentPlan);
    // "الموعد القادم: day date • from–to • الطبيب: name"; empty without an appointment.
    static QString nextAppointmentText(const Row& appointment);

    double balance() const { return balance_; }
    // True when the balance is drawn in the accent colour (the patient owes the clinic).
    bool balanceOwed() const;

private:
    void load();
    void draw();

    ClinicRepo& repo_;
    const qint64 patientId_;
    const Row patient_;
    double balance_ = 0;
    Row currentPlan_;   // the patient's first plan in list order; empty until read or without plans
    Row nextAppointment_;   // empty until read or without one

    QLabel* doctor_;
    QLabel* plan_;
    QLabel* appointment_;
    QLabel* balanceLabel_;
    QPushButton* assistant_;
};

} // namespace clinic
