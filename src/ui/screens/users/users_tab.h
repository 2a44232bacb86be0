#pragma once
// Tab "المستخدمون": one card per account, newest first, with its state. For an administrator a
// card opens the account's actions: a new temporary password, and deactivation or reactivation.

#include "core/db/sql.h"
#include "ui/widgets/card_list_host.h"

namespace clinic {

class ClinicRepo;

class UsersTab : public CardListHost {
    Q_OBJECT
public:
    explicit UsersTab(ClinicRepo& repo, QWidget* parent = nullptr);

    static CardText userCard(const Row& user);

    // The actions of a card (administrators only); each says how it went in the snackbar.
    void resetPassword(const Row& user);
    void setActive(const Row& user, bool active);

Q_SIGNALS:
    // An account changed: the screen reads its tabs again.
    void changed();

private:
    void showActions(const Row& user, const QPoint& globalPos);

    ClinicRepo& repo_;
};

} // namespace clinic
