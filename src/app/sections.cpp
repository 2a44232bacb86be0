#include "app/sections.h"

#include "ui/screens/ai_assistant_screen.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/doctors_cases_screen.h"
#include "ui/screens/inventory/inventory_screen.h"
#include "ui/screens/invoices_screen.h"
#include "ui/screens/labs/labs_screen.h"
#include "ui/screens/patients_screen.h"
#include "ui/screens/purchases/purchase_invoices_screen.h"
#include "ui/screens/receipts_screen.h"
#include "ui/screens/statement_screen.h"
#include "ui/screens/suppliers_screen.h"
#include "ui/screens/users/users_screen.h"

namespace clinic {

namespace {

// A section's real screen: `screen<PatientsScreen>` builds `new PatientsScreen(repo)`.
template <typename Screen>
QWidget* screen(ClinicRepo& repo)
{
    return new Screen(repo);
}

} // namespace

const QList<Section>& sections()
{
    static const QList<Section> all = {
        {{QStringLiteral("الرئيسية"), QStringLiteral("dashboard")}, screen<DashboardScreen>},
        {{QStringLiteral("المرضى"), QStringLiteral("groups")}, screen<PatientsScreen>},
        {{QStringLiteral("الفواتير"), QStringLiteral("receipt_long")}, screen<InvoicesScreen>},
        {{QStringLiteral("سندات القبض"), QStringLiteral("payments")}, screen<ReceiptsScreen>},
        {{QStringLiteral("كشف حساب"), QStringLiteral("account_balance_wallet")}, screen<StatementScreen>},
        {{QStringLiteral("المعامل"), QStringLiteral("science")}, screen<LabsScreen>},
        {{QStringLiteral("الموردون"), QStringLiteral("local_shipping")}, screen<SuppliersScreen>},
        {{QStringLiteral("المشتريات"), QStringLiteral("shopping_cart")}, screen<PurchaseInvoicesScreen>},
        {{QStringLiteral("المخزون"), QStringLiteral("warehouse")}, screen<InventoryScreen>},
        {{QStringLiteral("الأطباء والحالات"), QStringLiteral("medical_services")}, screen<DoctorsCasesScreen>},
        {{QStringLiteral("المستخدمون"), QStringLiteral("admin_panel_settings")}, screen<UsersScreen>},
        {{QStringLiteral("Olva AI"), QStringLiteral("auto_awesome")}, screen<AiAssistantScreen>},
    };
    return all;
}

QList<NavItem> sectionNavItems()
{
    QList<NavItem> items;
    for (const Section& section : sections())
        items.append(section.nav);
    return items;
}

QWidget* createSectionScreen(int index, ClinicRepo& repo)
{
    return sections().at(index).create(repo);
}

} // namespace clinic
