/*
 * Holds the purchase invoices and the supplier payments as two pages under tabs, with one button
 * for a new purchase. The tab bar switches the stacked pages by index. The refresh action and a
 * posted purchase both end in reload, which refreshes the two lists. addPurchase goes by the
 * editor's count of posted invoices, not by how the editor was closed.
 */
#include "ui/screens/purchases/purchase_invoices_screen.h"

#include "ui/export/export_list.h"
#include "ui/screens/purchases/purchase_dialog.h"
#include "ui/screens/purchases/purchase_list_tab.h"
#include "ui/screens/purchases/supplier_payments_tab.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/olva_drawer.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace clinic {

PurchaseInvoicesScreen::PurchaseInvoicesScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("المشتريات"), parent), repo_(repo), pages_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("purchaseInvoicesScreen"));
    appBar()->setDrawer(new OlvaDrawer(repo_, this));
    QToolButton* refresh = appBar()->addIconButton(QStringLiteral("refresh"), QStringLiteral("تحديث"),
                                               QStringLiteral("refreshButton"));
    connect(refresh, &QToolButton::clicked, this, &PurchaseInvoicesScreen::reload);
    addExportAction(appBar(), this, repo_, {ClinicRepo::ExportList::Purchases, ClinicRepo::ExportList::SupplierPayments});

    purchases_ = new PurchaseListTab(repo_, pages_);
    purchases_->setObjectName(QStringLiteral("purchasesTab"));
    payments_ = new SupplierPaymentsTab(repo_, pages_);
    payments_->setObjectName(QStringLiteral("supplierPaymentsTab"));
    // The pages are added in the order of the tab titles below, because the tab's index picks the
    // page: 0 is the invoices, 1 the payments. Changing one order alone would show the wrong list.
    pages_->addWidget(purchases_);
    pages_->addWidget(payments_);
    setBody(pages_);

    QTabBar* tabs = appBar()->setTabs({QStringLiteral("فواتير الشراء"), QStringLiteral("سندات الصرف")});
    connect(tabs, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    QPushButton* add = setFloatingAction(QStringLiteral("add"), QStringLiteral("فاتورة شراء"),
                                         QStringLiteral("newPurchaseButton"));
    connect(add, &QPushButton::clicked, this, &PurchaseInvoicesScreen::addPurchase);
}

// The hidden page is refreshed along with the visible one, since switching tabs here only changes
// the page shown and reads nothing.
void PurchaseInvoicesScreen::reload()
{
    purchases_->refresh();
    payments_->refresh();
}

void PurchaseInvoicesScreen::addPurchase()
{
    // "حفظ" then "إلغاء" posted an invoice too: the list follows whenever one was posted.
    const int posted = runModal(new PurchaseDialog(repo_, this), [](const PurchaseDialog& closed) { return closed.postedCount(); });
    // Two invoices saved in one sitting give 2 and a single reload; an editor closed with nothing
    // posted gives 0 and leaves the lists alone.
    if (posted > 0)
        reload();
}

} // namespace clinic
