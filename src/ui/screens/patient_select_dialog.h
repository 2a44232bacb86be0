#pragma once
// "اختيار مريض": the patient chooser of the invoices and receipts sections. A search field over
// one page of matching patients; a click (or Enter on the first match) chooses one.

#include "ui/widgets/dialog_scaffold.h"

#include <optional>

namespace clinic {

class ClinicRepo;
class PatientChoice;

class PatientSelectDialog : public DialogScaffold {
    Q_OBJECT
public:
    PatientSelectDialog(ClinicRepo& repo, QWidget* parent);

    // Opens the chooser and waits: the chosen patient's id, or none when it was closed.
    static std::optional<qint64> choose(QWidget* parent, ClinicRepo& repo);

    std::optional<qint64> chosenPatientId() const;

private:
    PatientChoice* choice_;
};

} // namespace clinic
