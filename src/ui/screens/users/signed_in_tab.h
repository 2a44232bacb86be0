#pragma once
// Tab "المتصلون الآن": who is signed in now and where, newest sign-in first: the person, the
// workstation and since when; this workstation's own card says so.

#include "core/db/sql.h"
#include "ui/widgets/card_list_host.h"

#include <optional>

namespace clinic {

class ClinicRepo;

class SignedInTab : public CardListHost {
    Q_OBJECT
public:
    explicit SignedInTab(ClinicRepo& repo, QWidget* parent = nullptr);

    // `ownSession`: the session of the workstation that shows the list.
    static CardText sessionCard(const Row& session, std::optional<qint64> ownSession);
};

} // namespace clinic
