#pragma once
// "طلبات المعمل": every lab order of the clinic, newest first, read in pages. A card opens the
// status sheet; a changed status reloads the section, so laboratory balances follow.

#include "ui/widgets/card_list_host.h"

namespace clinic {

class ClinicRepo;

class LabOrdersTab : public CardListHost {
    Q_OBJECT
public:
    LabOrdersTab(ClinicRepo& repo, QWidget* parent);

Q_SIGNALS:
    // A status changed: the section reads every tab again.
    void changed();
};

} // namespace clinic
