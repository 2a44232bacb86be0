#include "ui/screens/patient_detail/patient_tabs.h"

#include "ui/screens/patient_detail/attachments_tab.h"
#include "ui/screens/patient_detail/treatment_plan_tab.h"

namespace clinic {

namespace {

// A tab whose page is not built yet.
QWidget* emptyTab(const PatientFileContext&)
{
    return new QWidget;
}

} // namespace

const QList<PatientTab>& patientTabs()
{
    static const QList<PatientTab> tabs = {
        {QStringLiteral("خطة العلاج"),
         [](const PatientFileContext& file) { return new TreatmentPlanTab(file.repo, file.patientId, file.reload); }},
        {QStringLiteral("فواتير"), emptyTab},
        {QStringLiteral("قبض"), emptyTab},
        {QStringLiteral("جلسات"), emptyTab},
        {QStringLiteral("مرفقات"),
         [](const PatientFileContext& file) { return new AttachmentsTab(file.repo, file.patientId, file.reload); }},
        {QStringLiteral("معمل"), emptyTab},
        {QStringLiteral("كشف حساب"), emptyTab},
    };
    return tabs;
}

} // namespace clinic
