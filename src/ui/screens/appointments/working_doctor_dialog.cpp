/*
 * Asks which of two doctors did the work and returns the answer as an optional. choose() runs the
 * dialog modally and reads the closed dialog: no value unless it was accepted, otherwise the
 * doctor whose option is checked. The dialog holds its own copies of both doctors, so the answer
 * does not hang on the caller's objects.
 */
#include "ui/screens/appointments/working_doctor_dialog.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace clinic {

WorkingDoctorDialog::WorkingDoctorDialog(const Doctor& appointmentDoctor, const Doctor& planDoctor, QWidget* parent)
    : DialogScaffold(QStringLiteral("من قام بالعمل؟"), 440, parent),
      appointmentDoctor_(appointmentDoctor),
      planDoctor_(planDoctor)
{
    setObjectName(QStringLiteral("workingDoctorDialog"));
    // Both names go in with one arg() call, so a name that itself contains %1 or %2 is left as it
    // is.
    auto* question = new QLabel(QStringLiteral("الموعد مع %1 وخطة العلاج مع %2. تُسجَّل الجلسة وفاتورتها باسم الطبيب الذي "
                                               "قام بالعمل.")
                                    .arg(appointmentDoctor.name, planDoctor.name),
                                this);
    question->setWordWrap(true);
    question->setFont(AppTheme::font(15));
    question->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::onSurface).name()));

    appointmentOption_ = new QRadioButton(appointmentDoctor.name + QStringLiteral(" (طبيب الموعد)"), this);
    appointmentOption_->setObjectName(QStringLiteral("appointmentDoctorOption"));
    // One option is checked from the start, so accepting at once still gives a definite answer.
    appointmentOption_->setChecked(true);
    auto* planOption = new QRadioButton(planDoctor.name + QStringLiteral(" (طبيب خطة العلاج)"), this);
    planOption->setObjectName(QStringLiteral("planDoctorOption"));
    contentLayout()->addWidget(question);
    for (QRadioButton* option : {appointmentOption_, planOption}) {
        option->setFont(AppTheme::font(15));
        contentLayout()->addWidget(option, 0, Qt::AlignLeading);
    }
    addCancelButton();
    QPushButton* go = addButton(QStringLiteral("متابعة"), ActionKind::Primary, QStringLiteral("continueButton"));
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
}

WorkingDoctorDialog::Doctor WorkingDoctorDialog::chosenDoctor() const
{
    // The two options exclude each other and one is always checked, so looking at the first is
    // enough.
    return appointmentOption_->isChecked() ? appointmentDoctor_ : planDoctor_;
}

std::optional<WorkingDoctorDialog::Doctor> WorkingDoctorDialog::choose(QWidget* parent, const Doctor& appointmentDoctor,
                                                                       const Doctor& planDoctor)
{
    return runModal(new WorkingDoctorDialog(appointmentDoctor, planDoctor, parent),
                    [](const WorkingDoctorDialog& closed) -> std::optional<Doctor> {
                        if (closed.result() != QDialog::Accepted)
                            return std::nullopt;
                        // Returned by value, so the result outlives the dialog it is read from.
                        return closed.chosenDoctor();
                    });
}

} // namespace clinic
