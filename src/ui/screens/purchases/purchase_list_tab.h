#pragma once
// The purchase invoices, newest first: number and supplier, time and warehouse, the total and
// what is still due on each.

#include "ui/widgets/card_list_host.h"

namespace clinic {

class ClinicRepo;

class PurchaseListTab : public CardListHost {
    Q_OBJECT
public:
    explicit PurchaseListTab(ClinicRepo& repo, QWidget* parent = nullptr);

    static CardText cardOf(const Row& purchase);
};

} // namespace clinic
