#pragma once
// "قائمة المعامل": the laboratories with what the clinic owes each, narrowed by a search over
// name, phone and code at every keystroke. A card opens the laboratory's dialog.

#include "ui/widgets/card_list_tab.h"

namespace clinic {

class ClinicRepo;
class TextField;

class LabsListTab : public CardListTab {
    Q_OBJECT
public:
    LabsListTab(ClinicRepo& repo, QWidget* parent);

    // A section reload clears the search (without a read of its own): the whole list shows again.
    void clearSearch();
    TextField* searchField() const { return search_; }

    // What a lab balance reads as on its card; orange when the clinic owes the laboratory.
    static CardText labCard(const Row& lab);

private:
    TextField* search_;
};

} // namespace clinic
