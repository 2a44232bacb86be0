#pragma once
// The moves tab of the inventory section: the latest 200 stock moves, newest first, each with its
// signed quantity, green coming in and red going out.

#include "ui/widgets/card_list_host.h"

namespace clinic {

class ClinicRepo;

class MovesTab : public CardListHost {
    Q_OBJECT
public:
    explicit MovesTab(ClinicRepo& repo, QWidget* parent = nullptr);

    static CardText cardOf(const Row& move);
};

} // namespace clinic
