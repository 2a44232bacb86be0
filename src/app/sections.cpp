/*
 * Holds the table of sections and answers lookups on it. A section's position in the table is its
 * index, and that index is what the label lookup returns, what the screen factory takes and what
 * the drawer's entries carry. The drawer shows a subset in another order, so its entries are
 * sorted by place while still pointing at table positions. Moving a row therefore changes the
 * sidebar order and the indices together.
 */
#include "app/sections.h"

#include "ui/screens/ai_assistant_screen.h"
#include "ui/screens/appointments/appointments_screen.h"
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
#include "ui/widgets/olva_drawer.h"

#include <algorithm>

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
    // Built on the first call and kept for the rest of the run, so references into it stay valid.
    // A row with {} for its drawer part gets place 0 and is left out of the drawer.
    static const QList<Section> all = {
        {{QStringLiteral("الرئيسية"), QStringLiteral("dashboard")},
         {QStringLiteral("لوحة التحكم"), QStringLiteral("dashboard"), 1}, screen<DashboardScreen>},
        // Second, after the dashboard: the book is what the staff open first in the morning.
        {{QStringLiteral("المواعيد"), QStringLiteral("event")},
         {QStringLiteral("المواعيد"), QStringLiteral("event"), 2}, screen<AppointmentsScreen>},
        {{QStringLiteral("المرضى"), QStringLiteral("groups")},
         {QStringLiteral("المرضى"), QStringLiteral("groups"), 3}, screen<PatientsScreen>},
        {{QStringLiteral("الفواتير"), QStringLiteral("receipt_long")},
         {QStringLiteral("فواتير العلاج"), QStringLiteral("receipt_long"), 4}, screen<InvoicesScreen>},
        {{QStringLiteral("سندات القبض"), QStringLiteral("payments")}, {}, screen<ReceiptsScreen>},
        {{QStringLiteral("كشف حساب"), QStringLiteral("account_balance_wallet")},
         {QStringLiteral("كشف الحسابات"), QStringLiteral("account_balance_wallet"), 8}, screen<StatementScreen>},
        {{QStringLiteral("المعامل"), QStringLiteral("science")},
         {QStringLiteral("المعامل"), QStringLiteral("science"), 7}, screen<LabsScreen>},
        {{QStringLiteral("الموردون"), QStringLiteral("local_shipping")}, {}, screen<SuppliersScreen>},
        {{QStringLiteral("المشتريات"), QStringLiteral("shopping_cart")},
         {QStringLiteral("المشتريات"), QStringLiteral("shopping_cart"), 5}, screen<PurchaseInvoicesScreen>},
        {{QStringLiteral("المخزون"), QStringLiteral("warehouse")},
         {QStringLiteral("المخزون"), QStringLiteral("inventory_2"), 6}, screen<InventoryScreen>},
        {{QStringLiteral("الأطباء والحالات"), QStringLiteral("medical_services")},
         {QStringLiteral("الأطباء وخطط العلاج"), QStringLiteral("medical_services"), 9}, screen<DoctorsCasesScreen>},
        {{QStringLiteral("المستخدمون"), QStringLiteral("admin_panel_settings")},
         {QStringLiteral("المستخدمون"), QStringLiteral("admin_panel_settings"), 10}, screen<UsersScreen>},
        {{QStringLiteral("Olva AI"), QStringLiteral("auto_awesome")}, {}, screen<AiAssistantScreen>},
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

// Compares the sidebar wording only, exactly: "الفواتير" gives 3, while the drawer's name for the
// same section, "فواتير العلاج", gives -1.
int sectionIndexOf(const QString& label)
{
    for (int index = 0; index < sections().size(); ++index)
        if (sections().at(index).nav.label == label)
            return index;
    return -1;
}

// The index must lie within the table; the -1 of a failed sectionIndexOf has to be caught before
// this call.
QWidget* createSectionScreen(int index, ClinicRepo& repo)
{
    return sections().at(index).create(repo);
}

void connectDrawerToSections()
{
    // Each entry is paired with its place for sorting, and takes its table index along. Purchases,
    // for example, sit at index 8 but have place 5, so they come fifth in the drawer and still
    // open screen 8.
    QList<std::pair<int, OlvaDrawer::Entry>> offered;
    for (int index = 0; index < sections().size(); ++index) {
        const DrawerItem& item = sections().at(index).drawer;
        if (item.place > 0)
            offered.append({item.place, {item.label, item.icon, index}});
    }
    // Places need to be distinct: std::sort promises no order between equal ones.
    std::sort(offered.begin(), offered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<OlvaDrawer::Entry> entries;
    for (const auto& [place, entry] : offered)
        entries.append(entry);
    OlvaDrawer::setSections(entries, &createSectionScreen);
}

} // namespace clinic
