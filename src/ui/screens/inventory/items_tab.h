#pragma once
// The items tab of the inventory section: a search over name and code that reads the list again
// as it is typed, and one card per item with its on-hand quantity, orange when it has fallen to
// its minimum.

#include "ui/widgets/card_list_host.h"

namespace clinic {

class ClinicRepo;

class ItemsTab : public CardListHost {
    Q_OBJECT
public:
    explicit ItemsTab(ClinicRepo& repo, QWidget* parent = nullptr);

    // The card of one listItems row (public for the tests of its wording and colour).
    static CardText cardOf(const Row& item);
};

} // namespace clinic
