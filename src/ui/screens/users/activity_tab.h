#pragma once
// Tab "سجل الحركات": the latest 300 entries of the activity log, newest first: what was done to
// which record, when, by whom and on which workstation, and the entry's details.

#include "core/db/sql.h"
#include "ui/widgets/card_list_host.h"

namespace clinic {

class ClinicRepo;

class ActivityTab : public CardListHost {
    Q_OBJECT
public:
    explicit ActivityTab(ClinicRepo& repo, QWidget* parent = nullptr);

    static CardText entryCard(const Row& entry);
};

} // namespace clinic
