#pragma once
// "قائمة المعامل": the laboratories with what the clinic owes each, narrowed by a search over
// name, phone and code at every keystroke. A card opens the laboratory's dialog.

#include "ui/widgets/card_list_host.h"

namespace clinic {

class ClinicRepo;

class LabsListTab : public CardListHost {
    Q_OBJECT
public:
    LabsListTab(ClinicRepo& repo, QWidget* parent);

    // What a lab balance reads as on its card; orange when the clinic owes the laboratory.
    static CardText labCard(const Row& lab);
};

} // namespace clinic
