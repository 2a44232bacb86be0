/*
 * Shows a small form and turns its save button into one createDoctor() call. create() runs the
 * form as a modal dialog and, once it has closed, reads the new id through createdDoctorId().
 * save() fills that id inside the work it hands to saveAndAccept(), so an empty result tells the
 * caller that there is no new doctor to select.
 */
#include "ui/screens/doctor_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/text_field.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

NewDoctorDialog::NewDoctorDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("طبيب جديد"), 420, parent), repo_(repo)
{
    setObjectName(QStringLiteral("newDoctorDialog"));

    name_ = new TextField(QStringLiteral("اسم الطبيب"), QStringLiteral("doctorNameField"), this);
    percent_ = new TextField(QStringLiteral("نسبة الطبيب %"), QStringLiteral("doctorPercentField"), this);
    percent_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    percent_->setText(QStringLiteral("0"));
    contentLayout()->addWidget(name_);
    contentLayout()->addWidget(percent_);

    addCancelButton();
    saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(saveButton_, &QPushButton::clicked, this, &NewDoctorDialog::save);
    name_->setFocus();
}

std::optional<qint64> NewDoctorDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new NewDoctorDialog(repo, parent), [](const NewDoctorDialog& closed) { return closed.createdDoctorId(); });
}

void NewDoctorDialog::save()
{
    // Trimmed before the test, so a name made of spaces counts as empty too.
    const QString name = name_->text().trimmed();
    // An empty name closes the dialog like a save that had nothing to add.
    if (name.isEmpty()) {
        // created_ is left untouched here, so create() returns no id although the dialog was
        // accepted.
        accept();
        return;
    }
    saveAndAccept(saveButton_, [&] {
        created_ = repo_.createDoctor({{QStringLiteral("name"), name},
                                       {QStringLiteral("commission_percent"), parseNumber(percent_->text())}});
    });
}

} // namespace clinic
