#pragma once
// The purchases section, "المشتريات": the purchase invoices with their amounts due and the
// supplier payment vouchers in two tabs, the purchase editor behind "فاتورة شراء", and the
// navigation drawer in the title bar.

#include "ui/widgets/page_frame.h"

class QStackedWidget;

namespace clinic {

class ClinicRepo;
class PurchaseListTab;
class SupplierPaymentsTab;

class PurchaseInvoicesScreen : public PageFrame {
    Q_OBJECT
public:
    explicit PurchaseInvoicesScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    PurchaseListTab* purchasesTab() const { return purchases_; }
    SupplierPaymentsTab* paymentsTab() const { return payments_; }

public Q_SLOTS:
    // Both tabs read their lists again (the one shown now, the other when it is next shown).
    void reload();

private:
    void addPurchase();

    ClinicRepo& repo_;
    QStackedWidget* pages_;
    PurchaseListTab* purchases_;
    SupplierPaymentsTab* payments_;
};

} // namespace clinic
