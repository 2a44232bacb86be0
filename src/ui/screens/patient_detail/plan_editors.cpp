/*
 * Opens an editor in two steps: the plan's open items are read first, then handed to the visit or
 * invoice screen. When the read fails, its reason is shown, false is returned and onClosed is not
 * called. Both functions share the read, and a visit takes the same path from either one.
 */
#include "ui/screens/patient_detail/plan_editors.h"

#include "ui/screens/patient_detail/invoice_create_screen.h"
#include "ui/widgets/snackbar.h"

namespace clinic {

namespace {

// The plan's items `document` can still carry out; none, with the reason shown, when they
// cannot be read.
std::optional<ClinicRepo::LineItems> itemsStillOpen(QWidget* from, ClinicRepo& repo, qint64 caseId,
                                                    ClinicRepo::PlanDocument document)
{
    try {
        return repo.treatmentPlanItemsStillOpen(caseId, document);
    } catch (const std::exception& error) {
        Snackbar::showFailure(from, error);
        return std::nullopt;
    }
}

} // namespace

bool openPlanEditor(QWidget* from, ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName,
                    ClinicRepo::PlanDocument document, std::function<void(bool saved)> onClosed)
{
    // Branches before the read, because openVisitEditor() does its own. The doctor is known by
    // name only here, hence no id.
    if (document == ClinicRepo::PlanDocument::Visit)
        return openVisitEditor(from, repo, patientId, caseId, {doctorName, std::nullopt}, std::move(onClosed));
    const std::optional<ClinicRepo::LineItems> items = itemsStillOpen(from, repo, caseId, document);
    // Tests whether the read succeeded, not whether it found items: an empty list still opens the
    // editor.
    return items && InvoiceCreateScreen::open(from, repo, patientId, caseId, doctorName, *items, std::move(onClosed));
}

bool openVisitEditor(QWidget* from, ClinicRepo& repo, qint64 patientId, qint64 caseId,
                     const VisitCreateScreen::Doctor& doctor, std::function<void(bool saved)> onClosed)
{
    const std::optional<ClinicRepo::LineItems> items = itemsStillOpen(from, repo, caseId, ClinicRepo::PlanDocument::Visit);
    return items && VisitCreateScreen::open(from, repo, patientId, caseId, doctor, *items, std::move(onClosed));
}

} // namespace clinic
