#include "ui/screens/patient_detail/plan_editors.h"

#include "ui/screens/patient_detail/invoice_create_screen.h"
#include "ui/screens/patient_detail/visit_create_screen.h"
#include "ui/widgets/snackbar.h"

namespace clinic {

bool openPlanEditor(QWidget* from, ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName,
                    ClinicRepo::PlanDocument document, std::function<void(bool saved)> onClosed)
{
    ClinicRepo::LineItems items;
    try {
        items = repo.treatmentPlanItemsStillOpen(caseId, document);
    } catch (const std::exception& error) {
        Snackbar::showFailure(from, error);
        return false;
    }
    const auto open = document == ClinicRepo::PlanDocument::Invoice ? &InvoiceCreateScreen::open : &VisitCreateScreen::open;
    return open(from, repo, patientId, caseId, doctorName, items, std::move(onClosed));
}

} // namespace clinic
