/*
 * Holds the laboratory section's three tabs and one floating button whose label and action follow
 * the tab shown. Dialogs opened here report through afterDialog(), and the orders tab through its
 * changed() signal; both end in reload(), which reads all three tabs again because an order or a
 * payment can also move a laboratory's balance.
 */
#include "ui/screens/labs/labs_screen.h"

#include "core/repo/clinic_repo.h"
#include "ui/export/export_list.h"
#include "ui/screens/labs/lab_dialog.h"
#include "ui/screens/labs/lab_order_dialog.h"
#include "ui/screens/labs/lab_orders_tab.h"
#include "ui/screens/labs/lab_payment_dialog.h"
#include "ui/screens/labs/lab_payments_tab.h"
#include "ui/screens/labs/labs_list_tab.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_view.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

namespace clinic {

namespace {

// The values index the stacked pages, the tab titles and kFloating, so all four must keep the same
// order.
enum Tab { LabsTab, OrdersTab, PaymentsTab };

struct FloatingAction {
    // Holds UTF-8 text and is decoded with fromUtf8(); objectName is plain ASCII, for which
    // fromLatin1() is enough.
    const char* label;
    const char* objectName;
};

const FloatingAction kFloating[] = {
    {"معمل جديد", "newLabButton"},
    {"طلب جديد", "newOrderButton"},
    {"سند صرف", "newPaymentButton"},
};

} // namespace

LabsScreen::LabsScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("المعامل"), parent), repo_(repo), pages_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("labsScreen"));
    labsTab_ = new LabsListTab(repo_, pages_);
    ordersTab_ = new LabOrdersTab(repo_, pages_);
    paymentsTab_ = new LabPaymentsTab(repo_, pages_);
    pages_->addWidget(labsTab_);
    pages_->addWidget(ordersTab_);
    pages_->addWidget(paymentsTab_);
    setBody(pages_);

    addExportAction(appBar(), this, repo_, {ClinicRepo::ExportList::LabOrders, ClinicRepo::ExportList::LabPayments});
    QTabBar* tabs = appBar()->setTabs({QStringLiteral("قائمة المعامل"), QStringLiteral("طلبات المعمل"), QStringLiteral("سندات الصرف")});
    tabs->setUsesScrollButtons(true);
    connect(tabs, &QTabBar::currentChanged, this, &LabsScreen::showTab);

    connect(labsTab_->list(), &CardListView::rowActivated, this,
            [this](const Row& lab) { afterDialog(LabDialog::edit(this, repo_, lab)); });
    connect(ordersTab_, &LabOrdersTab::changed, this, &LabsScreen::reload);
    // The tab bar was connected after its tabs were set, so the first page is shown by hand. This
    // call also creates the floating button.
    showTab(LabsTab);
}

void LabsScreen::reload()
{
    // Cleared before the read, so a laboratory just added or renamed appears even if the old
    // search would have hidden it.
    labsTab_->clearSearch();
    labsTab_->refresh();
    ordersTab_->refresh();
    paymentsTab_->refresh();
}

void LabsScreen::showTab(int index)
{
    pages_->setCurrentIndex(index);
    const FloatingAction& action = kFloating[index];
    // The click is connected only when the button is first made. Connecting on each tab change
    // would open one more dialog per click every time.
    if (!add_) {
        add_ = setFloatingAction(QStringLiteral("add"), QString::fromUtf8(action.label), QString::fromLatin1(action.objectName));
        connect(add_, &QPushButton::clicked, this, &LabsScreen::addOnShownTab);
    } else {
        setFloatingAction(QStringLiteral("add"), QString::fromUtf8(action.label), QString::fromLatin1(action.objectName));
    }
}

// Reads the page index at the moment of the click, so a single connection serves all three tabs.
void LabsScreen::addOnShownTab()
{
    switch (pages_->currentIndex()) {
    case LabsTab: afterDialog(LabDialog::create(this, repo_)); break;
    case OrdersTab: afterDialog(LabOrderDialog::createForAnyPatient(this, repo_)); break;
    case PaymentsTab: afterDialog(LabPaymentDialog::create(this, repo_)); break;
    }
}

// A cancelled dialog changes nothing, so the lists and the search text are left alone.
void LabsScreen::afterDialog(bool saved)
{
    if (saved)
        reload();
}

} // namespace clinic
