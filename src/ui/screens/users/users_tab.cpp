#include "ui/screens/users/users_tab.h"

#include "core/format/display_words.h"
#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/password_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/snackbar.h"

#include <QCursor>
#include <QListView>
#include <QMenu>
#include <QVBoxLayout>

namespace clinic {

namespace {

bool isActive(const Row& user)
{
    return integer(user, QStringLiteral("is_active")) == 1;
}

} // namespace

UsersTab::UsersTab(ClinicRepo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("usersTab"));
    const bool admin = repo_.currentUserIsAdmin();
    list_ = new CardListView([admin](const Row& user) {
        CardText card = userCard(user);
        card.chevron = admin;   // only an administrator has something to open
        return card;
    }, this);
    list_->setObjectName(QStringLiteral("usersList"));
    list_->setEmptyText(QStringLiteral("لا يوجد مستخدمون"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(list_);
    if (admin) {
        connect(list_, &CardListView::rowActivated, this,
                [this](const Row& user) { showActions(user, QCursor::pos()); });
        connect(list_, &CardListView::rowMenuRequested, this,
                [this](const Row& user, int, const QPoint& pos) { showActions(user, pos); });
    }
    runAfterNextPaint(list_, [this] { load(); });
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

void UsersTab::load()
{
    Rows users;
    try {
        users = repo_.listUsers();
    } catch (const std::exception&) {
        // A failed read shows as an empty list.
    }
    list_->setRows(std::move(users));
}

void UsersTab::showActions(const Row& user, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("userActionsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* reset = menu->addAction(AppTheme::icon(QStringLiteral("lock_reset")), QStringLiteral("إعادة تعيين كلمة المرور"));
    reset->setObjectName(QStringLiteral("resetPasswordAction"));
    connect(reset, &QAction::triggered, this, [this, user] { resetPassword(user); });
    const bool active = isActive(user);
    QAction* toggle = menu->addAction(AppTheme::icon(active ? QStringLiteral("block") : QStringLiteral("check_circle")),
                                      active ? QStringLiteral("إيقاف الحساب") : QStringLiteral("تفعيل الحساب"));
    toggle->setObjectName(QStringLiteral("toggleActiveAction"));
    connect(toggle, &QAction::triggered, this, [this, user, active] { setActive(user, !active); });
    menu->popup(globalPos);
}

void UsersTab::resetPassword(const Row& user)
{
    if (PasswordDialog::resetFor(this, repo_, integer(user, QStringLiteral("id")), text(user, QStringLiteral("username"))))
        Snackbar::showMessage(this, QStringLiteral("تم تعيين كلمة مرور مؤقتة جديدة لـ %1").arg(text(user, QStringLiteral("username"))));
}

void UsersTab::setActive(const Row& user, bool active)
{
    try {
        repo_.setUserActive(integer(user, QStringLiteral("id")), active);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    Snackbar::showMessage(this, active ? QStringLiteral("تم تفعيل حساب %1").arg(text(user, QStringLiteral("username")))
                                       : QStringLiteral("تم إيقاف حساب %1").arg(text(user, QStringLiteral("username"))));
    Q_EMIT changed();
}

} // namespace clinic
