#pragma once
// The one way a new visit or invoice of a plan is opened ("جلسة جديدة", "فاتورة جديدة",
// "جلسة علاج", "فاتورة من الخطة", "بدء الجلسة"): the editor starts with the plan's items it can
// still carry out, so saving it as offered never bills or performs an item twice; anything else
// is added by hand in the editor.

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/visit_create_screen.h"

#include <functional>

class QWidget;

namespace clinic {

// Reads the plan's open items for `document` and pushes its editor over `from`, written for the
// plan's doctor; `onClosed` runs when the editor is left. False, with the reason shown, when the
// items cannot be read.
bool openPlanEditor(QWidget* from, ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName,
                    ClinicRepo::PlanDocument document, std::function<void(bool saved)> onClosed);

// The same for a visit written for `doctor` (the doctor who did the work, when it has an id).
bool openVisitEditor(QWidget* from, ClinicRepo& repo, qint64 patientId, qint64 caseId,
                     const VisitCreateScreen::Doctor& doctor, std::function<void(bool saved)> onClosed);

} // namespace clinic
