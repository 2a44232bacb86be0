#pragma once
// The labs section, "المعامل": the laboratories with what the clinic owes each, every lab order
// with its status, and the payment vouchers, in three tabs. Whatever a tab saves reloads all
// three, so balances follow new orders, status changes and payments.

#include "ui/widgets/page_frame.h"

class QPushButton;
class QStackedWidget;

namespace clinic {

class ClinicRepo;
class LabOrdersTab;
class LabPaymentsTab;
class LabsListTab;

class LabsScreen : public PageFrame {
    Q_OBJECT
public:
    explicit LabsScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    LabsListTab* labsTab() const { return labsTab_; }
    LabOrdersTab* ordersTab() const { return ordersTab_; }
    LabPaymentsTab* paymentsTab() const { return paymentsTab_; }

public Q_SLOTS:
    // Every tab reads its list again (the shown one now, the others when next shown) and the
    // laboratory search is cleared.
    void reload();

private:
    void showTab(int index);
    // The floating button of the shown tab: a new laboratory, order or voucher.
    void addOnShownTab();
    // After a dialog: a save reloads the section, otherwise the shown tab reads its list again.
    void afterDialog(bool saved);

    ClinicRepo& repo_;
    QStackedWidget* pages_;
    LabsListTab* labsTab_;
    LabOrdersTab* ordersTab_;
    LabPaymentsTab* paymentsTab_;
    QPushButton* add_ = nullptr;
};

} // namespace clinic
