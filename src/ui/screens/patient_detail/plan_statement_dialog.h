#pragma once
// "كشف خطة العلاج • <title>": the account statement of one plan (its invoices and receipts with
// the running balance), as a table, or a line saying the plan has no movements yet, and its
// printing, with or without the plan's tooth chart.

#include "core/db/sql.h"
#include "ui/widgets/dialog_scaffold.h"

namespace clinic {

class ClinicRepo;

class TreatmentPlanStatementDialog : public DialogScaffold {
    Q_OBJECT
public:
    // "طباعة" prints the plan's statement through `repo`; when `offersChart` (the plan has items
    // on teeth) the print may include the plan's tooth chart, which it does unless unticked.
    TreatmentPlanStatementDialog(ClinicRepo& repo, const Row& plan, const Rows& statement, bool offersChart = false,
                                 QWidget* parent = nullptr);
};

} // namespace clinic
