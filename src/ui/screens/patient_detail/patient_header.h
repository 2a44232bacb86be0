#pragma once
// The top of a patient's file: avatar, name, file number and phone, treating doctor, current
// treatment plan and next appointment, and the balance with the assistant's button at the far
// end. It is drawn at once from the patient row and drawn again when the balance, the patient's
// plans and next appointment have been read. In a low window (a laptop's 768 pixels) it takes
// fewer rows, so the tabs under it keep their room.

#include "core/db/sql.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace clinic {

class ClinicRepo;

class PatientHeader : public QWidget {
    Q_OBJECT
public:
    // At this window height and below, the header is compact.
    static constexpr int kCompactWindowHeight = 800;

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

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void draw();
    // Places the texts in their rows, compact or not.
    void arrange(bool compact);
    void followWindowHeight();

    ClinicRepo& repo_;
    const qint64 patientId_;
    const Row patient_;
    double balance_ = 0;
    Row currentPlan_;   // the patient's first plan in list order; empty until read or without plans
    Row nextAppointment_;   // empty until read or without one

    QLabel* avatar_;
    QLabel* name_;
    QLabel* codePhone_;
    QLabel* doctor_;
    QLabel* plan_;
    QLabel* appointment_;
    QLabel* balanceCaption_;
    QLabel* balanceLabel_;
    QPushButton* assistant_;
    QHBoxLayout* row_;
    QGridLayout* identity_;
    QGridLayout* figures_;
    bool compact_ = false;
    QPointer<QWidget> watchedWindow_;
};

} // namespace clinic
