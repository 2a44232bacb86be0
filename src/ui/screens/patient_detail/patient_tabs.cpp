#include "ui/screens/patient_detail/patient_tabs.h"

#include "ui/screens/patient_detail/invoices_tab.h"
#include "ui/screens/patient_detail/labs_tab.h"
#include "ui/screens/patient_detail/receipts_tab.h"
#include "ui/screens/patient_detail/statement_tab.h"
#include "ui/screens/patient_detail/visits_tab.h"

namespace clinic {

namespace {

// A tab whose page is not built yet.
QWidget* emptyTab(const PatientFileContext&)
{
    return new QWidget;
}

template <typename Tab>
QWidget* tab(const PatientFileContext& file)
{
    return new Tab(file);
}

} // namespace

const QList<PatientTab>& patientTabs()
{
    static const QList<PatientTab> tabs = {
        {QStringLiteral("خطة العلاج"), emptyTab},
        {QStringLiteral("فواتير"), tab<InvoicesTab>},
        {QStringLiteral("قبض"), tab<ReceiptsTab>},
        {QStringLiteral("جلسات"), tab<VisitsTab>},
        {QStringLiteral("مرفقات"), emptyTab},
        {QStringLiteral("معمل"), tab<LabsTab>},
        {QStringLiteral("كشف حساب"), tab<StatementTab>},
    };
    return tabs;
}

} // namespace clinic
