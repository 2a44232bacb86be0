#pragma once
// The supplier payment vouchers, newest first: number and supplier, time and method, amount.

#include "ui/widgets/card_list_host.h"

namespace clinic {

class ClinicRepo;

class SupplierPaymentsTab : public CardListHost {
    Q_OBJECT
public:
    explicit SupplierPaymentsTab(ClinicRepo& repo, QWidget* parent = nullptr);
};

} // namespace clinic
