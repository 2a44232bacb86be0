/*
 * Lists the accounts as cards and, for an administrator, offers a menu of actions on each. A
 * chosen action runs against the row the card was built from, reports its outcome in the snackbar
 * and emits changed() on success, so that the owner can rebuild its tabs. The row carries a
 * version number, and setActive sends it along so that a card that is out of date is noticed.
 */
#include "ui/screens/users/users_tab.h"

#include "core/format/display_words.h"
#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/password_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/snackbar.h"

#include <QCursor>
#include <QMenu>

namespace clinic {

namespace {

// Only the value 1 counts as active; anything else shows the account as suspended.
bool isActive(const Row& user)
{
    return integer(user, QStringLiteral("is_active")) == 1;
}

} // namespace

// The administrator flag is read once, when the tab is built, and captured by value for the cards.
// userCard itself leaves the arrow off, and this wrapper sets it according to the flag.
UsersTab::UsersTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost([admin = repo.currentUserIsAdmin()](const Row& user) {
          CardText card = userCard(user);
          card.chevron = admin;   // only an administrator has something to open
          return card;
      }, QStringLiteral("لا يوجد مستخدمون"), parent),
      repo_(repo)
{
    setObjectName(QStringLiteral("usersTab"));
    list()->setObjectName(QStringLiteral("usersList"));
    setPageRead(CardListModel::whole([this] { return repo_.listUsers(); }));
    // For other users neither signal is connected, so activating a card or asking for its menu
    // does nothing.
    if (repo_.currentUserIsAdmin()) {
        // Activation brings no position with it, so the menu opens at the mouse pointer; a menu
        // request brings its own.
        connect(list(), &CardListView::rowActivated, this,
                [this](const Row& user) { showActions(user, QCursor::pos()); });
        connect(list(), &CardListView::rowMenuRequested, this,
                [this](const Row& user, int, const QPoint& pos) { showActions(user, pos); });
    }
}

CardText UsersTab::userCard(const Row& user)
{
    CardText card;
    const bool active = isActive(user);
    card.leadingIcon = active ? QStringLiteral("verified_user") : QStringLiteral("block");
    card.leadingColor = QColor(active ? colors::primary : colors::red);
    card.title = text(user, QStringLiteral("full_name"));
    card.subtitle = text(user, QStringLiteral("username")) + QStringLiteral(" • ") + roleLabel(text(user, QStringLiteral("role"))) +
                    QStringLiteral(" • آخر دخول: ") + orDash(text(user, QStringLiteral("last_login_at")));
    card.trailing = active ? QStringLiteral("فعال") : QStringLiteral("موقوف");
    card.trailingColor = QColor(active ? colors::green : colors::red);
    card.chevron = false;
    return card;
}

void UsersTab::showActions(const Row& user, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("userActionsMenu"));
    // A new menu is made for each request, so it has to delete itself when closed or it would pile
    // up under the tab.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* reset = menu->addAction(AppTheme::icon(QStringLiteral("lock_reset")), QStringLiteral("إعادة تعيين كلمة المرور"));
    reset->setObjectName(QStringLiteral("resetPasswordAction"));
    // popup() returns at once and the action fires later, so the row is captured by copy; a
    // reference could be dangling by then.
    connect(reset, &QAction::triggered, this, [this, user] { resetPassword(user); });
    const bool active = isActive(user);
    QAction* toggle = menu->addAction(AppTheme::icon(active ? QStringLiteral("block") : QStringLiteral("check_circle")),
                                      active ? QStringLiteral("إيقاف الحساب") : QStringLiteral("تفعيل الحساب"));
    toggle->setObjectName(QStringLiteral("toggleActiveAction"));
    // The target state is the opposite of the one the card had when the menu opened, which keeps
    // the action in line with its label.
    connect(toggle, &QAction::triggered, this, [this, user, active] { setActive(user, !active); });
    menu->popup(globalPos);
}

void UsersTab::resetPassword(const Row& user)
{
    // False means that no new password was set, for example after a cancel, so nothing is reported
    // or reread.
    if (!PasswordDialog::resetFor(this, repo_, user))
        return;
    Snackbar::showMessage(this, QStringLiteral("تم تعيين كلمة مرور مؤقتة جديدة لـ %1").arg(text(user, QStringLiteral("username"))));
    Q_EMIT changed();   // the account's card holds its new version
}

void UsersTab::setActive(const Row& user, bool active)
{
    try {
        // The version is that of the row on the card; if the account has been edited since, the
        // call fails as EditedElsewhere.
        repo_.setUserActive(integer(user, QStringLiteral("id")), active, integer(user, QStringLiteral("row_version")));
    } catch (const std::exception& error) {
        // Each failure is shown, but only the out-of-date case rereads the list. changed() is not
        // emitted, as this call altered nothing.
        Snackbar::showFailure(this, error);
        // The card was out of date: the list shows the accounts as they are now.
        if (failureKindOf(error) == FailureKind::EditedElsewhere)
            refresh();
        return;
    }
    Snackbar::showMessage(this, active ? QStringLiteral("تم تفعيل حساب %1").arg(text(user, QStringLiteral("username")))
                                       : QStringLiteral("تم إيقاف حساب %1").arg(text(user, QStringLiteral("username"))));
    Q_EMIT changed();
}

} // namespace clinic
