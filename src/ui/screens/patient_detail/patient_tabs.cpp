/*
 * Gives out one shared list, built at the first call and kept for the life of the program. An
 * entry holds a function, not a page, so asking for the list builds no tab; a page is made when
 * its create is called.
 */
#include "ui/screens/patient_detail/patient_tabs.h"

#include "ui/screens/patient_detail/appointments_tab.h"
#include "ui/screens/patient_detail/attachments_tab.h"
#include "ui/screens/patient_detail/invoices_tab.h"
#include "ui/screens/patient_detail/labs_tab.h"
#include "ui/screens/patient_detail/receipts_tab.h"
#include "ui/screens/patient_detail/statement_tab.h"
#include "ui/screens/patient_detail/treatment_plan_tab.h"
#include "ui/screens/patient_detail/visits_tab.h"

namespace clinic {

namespace {

// Gives the different tab classes one signature that fits PatientTab::create. No parent is passed,
// so the caller has to place the page in a widget.
template <typename Tab>
QWidget* tab(const PatientFileContext& file)
{
    return new Tab(file);
}

} // namespace

const QList<PatientTab>& patientTabs()
{
    static const QList<PatientTab> tabs = {
        {QStringLiteral("خطة العلاج"), tab<TreatmentPlanTab>},
        {QStringLiteral("فواتير"), tab<InvoicesTab>},
        {QStringLiteral("قبض"), tab<ReceiptsTab>},
        {QStringLiteral("جلسات"), tab<VisitsTab>},
        {QStringLiteral("المواعيد"), tab<AppointmentsTab>},
        {QStringLiteral("مرفقات"), tab<AttachmentsTab>},
        {QStringLiteral("معمل"), tab<LabsTab>},
        {QStringLiteral("كشف حساب"), tab<StatementTab>},
    };
    return tabs;
}

} // namespace clinic
