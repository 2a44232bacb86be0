#pragma once
// The plan a tab of the patient's file records a movement against. With no plan the user is told
// to add one first; a single plan is taken without asking; among several the user chooses in
// "اختر خطة العلاج".

#include "core/db/sql.h"
#include "ui/widgets/dialog_scaffold.h"

#include <optional>

namespace clinic {

class CardListView;
class ClinicRepo;

// The chosen plan as listCases gives it, or none (no plan, a failed read, or the choice dismissed).
std::optional<Row> chooseTreatmentPlan(QWidget* context, ClinicRepo& repo, qint64 patientId);

class TreatmentPlanChooserDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit TreatmentPlanChooserDialog(const Rows& plans, QWidget* parent = nullptr);

    std::optional<Row> chosenPlan() const { return chosen_; }

private:
    CardListView* list_;
    std::optional<Row> chosen_;
};

} // namespace clinic
