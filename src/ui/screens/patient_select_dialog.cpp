/*
 * Runs a modal search that ends with one patient's id or none. Picking a match makes choice_
 * report an id, which accepts the dialog, and choose then reads that id from the closed dialog.
 */
#include "ui/screens/patient_select_dialog.h"

#include "ui/screens/patient_choice.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/text_field.h"

#include <QVBoxLayout>

namespace clinic {

namespace {
constexpr int kMatchesHeight = 360;
} // namespace

PatientSelectDialog::PatientSelectDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("اختيار مريض"), 560, parent),
      choice_(new PatientChoice(repo, PatientChoice::Matches::List, this))
{
    setObjectName(QStringLiteral("patientSelectDialog"));
    // The fixed height keeps the chooser the same size whatever the search finds: a field 40 high
    // gives 40 + 8 + 360 = 408.
    choice_->setFixedHeight(choice_->field()->sizeHint().height() + 8 + kMatchesHeight);
    contentLayout()->addWidget(choice_);
    addCancelButton(QStringLiteral("إغلاق"), QStringLiteral("closeButton"));
    connect(choice_, &PatientChoice::selectionChanged, this, [this](std::optional<qint64> patientId) {
        // A change to no selection carries no id and leaves the dialog open.
        if (patientId)
            accept();
    });
    choice_->field()->setFocus();
}

std::optional<qint64> PatientSelectDialog::chosenPatientId() const
{
    return choice_->selectedPatientId();
}

std::optional<qint64> PatientSelectDialog::choose(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new PatientSelectDialog(repo, parent), [](const PatientSelectDialog& closed) {
        return closed.result() == Accepted ? closed.chosenPatientId() : std::nullopt;
    });
}

} // namespace clinic
