#include "app/sections.h"

#include "ai/screens/ai_assistant_screen.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/doctors_cases_screen.h"
#include "ui/screens/patients_screen.h"
#include "ui/screens/users/users_screen.h"
#include "ui/widgets/page_frame.h"

namespace clinic {

namespace {

// A section whose screen is not built yet: its title over an empty page.
ScreenFactory emptyPage(const QString& title)
{
    return [title](ClinicRepo&) -> QWidget* { return new PageFrame(title); };
}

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
        {{QStringLiteral("الفواتير"), QStringLiteral("receipt_long")}, emptyPage(QStringLiteral("الفواتير"))},
        {{QStringLiteral("سندات القبض"), QStringLiteral("payments")}, emptyPage(QStringLiteral("سندات القبض"))},
        {{QStringLiteral("كشف حساب"), QStringLiteral("account_balance_wallet")}, emptyPage(QStringLiteral("كشف حساب"))},
        {{QStringLiteral("المعامل"), QStringLiteral("science")}, emptyPage(QStringLiteral("المعامل"))},
        {{QStringLiteral("الموردون"), QStringLiteral("local_shipping")}, emptyPage(QStringLiteral("الموردون"))},
        {{QStringLiteral("المشتريات"), QStringLiteral("shopping_cart")}, emptyPage(QStringLiteral("المشتريات"))},
        {{QStringLiteral("المخزون"), QStringLiteral("warehouse")}, emptyPage(QStringLiteral("المخزون"))},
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
