#include "ui/screens/live_screens.h"

#include "core/db/change_listener.h"
#include "ui/screens/appointments/appointments_screen.h"
#include "ui/screens/appointments/recalls_tab.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/doctors_cases_screen.h"
#include "ui/screens/document_list_screen.h"
#include "ui/screens/inventory/inventory_screen.h"
#include "ui/screens/inventory/items_tab.h"
#include "ui/screens/inventory/moves_tab.h"
#include "ui/screens/labs/lab_orders_tab.h"
#include "ui/screens/labs/lab_payments_tab.h"
#include "ui/screens/labs/labs_list_tab.h"
#include "ui/screens/labs/labs_screen.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patients_screen.h"
#include "ui/screens/purchases/purchase_invoices_screen.h"
#include "ui/screens/suppliers_screen.h"
#include "ui/screens/users/activity_tab.h"
#include "ui/screens/users/signed_in_tab.h"
#include "ui/screens/users/users_tab.h"
#include "ui/widgets/card_list_host.h"
#include "ui/widgets/read_when_shown.h"

#include <QWidget>

#include <functional>

namespace clinic {

namespace {

QStringList tables(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '));
}

// The tables whose rows each screen shows, its figures included (a balance reads invoices and
// receipts). The activity log (written by every action) and the signed-in workstations (written
// by every heartbeat) concern the users section alone.
const QStringList kPatientsList = tables("patients doctors invoices receipts");
const QStringList kDocumentLists = tables("invoices invoice_items receipts patients doctors");
const QStringList kDoctorsAndCases = tables("doctors clinic_cases treatment_plan_items visits invoices receipts patients");
const QStringList kDashboard = tables("patients invoices receipts labs lab_orders lab_payments items stock_moves appointments visits visit_items");
// Who is due: appointments to come, visits, open plans and their items, and the months set in
// the clinic's data.
const QStringList kRecalls = tables("appointments visits clinic_cases treatment_plan_items patients doctors clinic_profile");
const QStringList kStock = tables("items warehouses stock_moves purchase_invoices");
const QStringList kLabs = tables("labs lab_orders lab_payments patients");
const QStringList kPurchases = tables("purchase_invoices purchase_invoice_items supplier_payments suppliers items");
const QStringList kSuppliers = tables("suppliers purchase_invoices supplier_payments");
const QStringList kUsers = tables("app_users");
const QStringList kActivityLog = tables("activity_log");
const QStringList kSignedIn = tables("workstation_sessions app_users");
const QStringList kAppointments = tables("appointments patients doctors clinic_profile");

// Runs `refresh` for `screen` now when it is in view, else when it is next shown, through one
// reader per screen: requests made before it ran make one read.
void refreshWhenSeen(QWidget* screen, const std::function<void()>& refresh)
{
    static const QString kReader = QStringLiteral("liveRefresh");
    auto* reader = screen->findChild<ReadWhenShown*>(kReader, Qt::FindDirectChildrenOnly);
    if (!reader) {
        reader = new ReadWhenShown(screen, [] {}, refresh);
        reader->setObjectName(kReader);
    }
    reader->request();
}

template <typename Screen>
void refreshEach(QWidget* window, bool concerned, void (*refresh)(Screen*))
{
    if (!concerned)
        return;
    for (Screen* screen : window->findChildren<Screen*>())
        refreshWhenSeen(screen, [screen, refresh] { refresh(screen); });
}

} // namespace

void refreshScreensConcerned(QWidget* window, const ChangeBatch& batch)
{
    // The patient's file: its header and the tab shown read again, the other tabs when shown
    // (its appointments and the next one in the header too: an appointment names its patient).
    for (PatientDetailScreen* file : window->findChildren<PatientDetailScreen*>()) {
        if (batch.touchesPatient(file->patientId()))
            refreshWhenSeen(file, [file] { file->reload(); });
    }
    refreshEach<PatientsScreen>(window, batch.touches(kPatientsList), [](PatientsScreen* s) { s->refresh(true); });
    refreshEach<DocumentListScreen>(window, batch.touches(kDocumentLists), [](DocumentListScreen* s) { s->refresh(true); });
    refreshEach<DoctorsCasesScreen>(window, batch.touches(kDoctorsAndCases), [](DoctorsCasesScreen* s) { s->refresh(); });
    refreshEach<DashboardScreen>(window, batch.touches(kDashboard), [](DashboardScreen* s) { s->refreshInPlace(); });
    refreshEach<RecallsTab>(window, batch.touches(kRecalls), [](RecallsTab* t) { t->refresh(); });
    refreshEach<InventoryScreen>(window, batch.touches(kStock), [](InventoryScreen* s) {
        s->itemsTab()->refresh();
        s->movesTab()->refresh();
    });
    refreshEach<LabsScreen>(window, batch.touches(kLabs), [](LabsScreen* s) {
        s->labsTab()->refresh();
        s->ordersTab()->refresh();
        s->paymentsTab()->refresh();
    });
    refreshEach<PurchaseInvoicesScreen>(window, batch.touches(kPurchases), [](PurchaseInvoicesScreen* s) { s->reload(); });
    refreshEach<SuppliersScreen>(window, batch.touches(kSuppliers), [](SuppliersScreen* s) { s->listTab()->refresh(); });
    refreshEach<UsersTab>(window, batch.touches(kUsers), [](UsersTab* t) { t->refresh(); });
    refreshEach<ActivityTab>(window, batch.touches(kActivityLog), [](ActivityTab* t) { t->refresh(); });
    refreshEach<SignedInTab>(window, batch.touches(kSignedIn), [](SignedInTab* t) { t->refresh(); });
    refreshEach<AppointmentsScreen>(window, batch.touches(kAppointments), [](AppointmentsScreen* s) { s->refreshInPlace(); });
}

} // namespace clinic
