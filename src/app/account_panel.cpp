/*
 * Shows the signed-in user's name or icon as a button and opens the account menu from it. A click
 * on AccountPanel's button works out a screen position and pops up the AccountMenu it was given,
 * whose entries change the password, run administrator actions or ask to sign out. Signing out is
 * just announced by a signal, leaving the work to whoever listens. The compact flag, fixed at
 * construction, selects the look, the menu's position and whether the panel paints a background.
 * The panel keeps a plain pointer to the menu, which must stay valid while the button can be
 * clicked.
 */
#include "app/account_panel.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/password_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace clinic {

namespace {
constexpr int kMenuGap = 20;   // between the sidebar and the account menu opened beside it
} // namespace

// ---- AccountMenu --------------------------------------------------------------------------

AccountMenu::AccountMenu(ClinicRepo& repo, const QList<QAction*>& administratorEntries, QWidget* parent)
    : QMenu(parent), repo_(repo)
{
    setObjectName(QStringLiteral("accountMenu"));
    setAccessibleName(QStringLiteral("قائمة الحساب"));
    setFont(AppTheme::font(14));
    setStyleSheet(QStringLiteral("QMenu { padding: 6px; } QMenu::item { padding: 8px 18px 8px 18px; }"));
    // Queued: each entry runs once the menu has closed and its click has returned, since
    // signing out discards the shell this menu belongs to.
    QAction* password = addAction(AppTheme::icon(QStringLiteral("key")), QStringLiteral("تغيير كلمة المرور"));
    password->setObjectName(QStringLiteral("changePasswordAction"));
    // The dialog and the message hang on the menu's parent, since the menu itself is already
    // closed by then. The confirmation appears just when changeOwn() reports success. Passing this
    // as context drops the connection if the menu is destroyed first.
    connect(password, &QAction::triggered, this, [this] {
        if (PasswordDialog::changeOwn(parentWidget(), repo_))
            Snackbar::showMessage(parentWidget(), QStringLiteral("تم تغيير كلمة المرور"));
    }, Qt::QueuedConnection);
    // Without administrator entries the extra separator is left out too.
    if (!administratorEntries.isEmpty()) {
        addSeparator();
        // addActions() does not take ownership, so the caller must keep these actions alive as
        // long as the menu shows them.
        addActions(administratorEntries);
    }
    addSeparator();
    QAction* signOut = addAction(AppTheme::icon(QStringLiteral("logout"), QColor(colors::red)), QStringLiteral("تسجيل الخروج"));
    signOut->setObjectName(QStringLiteral("signOutAction"));
    connect(signOut, &QAction::triggered, this, &AccountMenu::signOutRequested, Qt::QueuedConnection);
}

// ---- AccountPanel -------------------------------------------------------------------------

AccountPanel::AccountPanel(ClinicRepo& repo, AccountMenu* menu, bool compact, QWidget* parent)
    : QWidget(parent), menu_(menu), button_(new QToolButton(this)), compact_(compact)
{
    setObjectName(compact ? QStringLiteral("accountPanelCompact") : QStringLiteral("accountPanel"));
    button_->setObjectName(compact ? QStringLiteral("compactAccountButton") : QStringLiteral("accountButton"));
    // Read once here; a name changed later does not appear until the panel is built again.
    const QString who = repo.currentFullName();
    const QString description = QStringLiteral("الحساب: %1").arg(who);
    // The compact button shows no text, so its accessible name has to say both that it is the
    // account and whose it is.
    button_->setAccessibleName(compact ? description : who);
    button_->setAccessibleDescription(QStringLiteral("يفتح قائمة الحساب"));
    button_->setToolTip(description);
    button_->setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a mouse click does not take the focus away from the field in
    // use.
    button_->setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    if (compact) {
        button_->setIcon(AppTheme::icon(QStringLiteral("account_circle"), QColor(colors::primary)));
        button_->setIconSize(QSize(28, 28));
        button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
        row->setContentsMargins(4, 0, 4, 0);
    } else {
        button_->setIcon(AppTheme::icon(QStringLiteral("account_circle"), Qt::white));
        button_->setIconSize(QSize(26, 26));
        button_->setText(who);
        button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button_->setFont(AppTheme::font(14, QFont::Bold));
        button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button_->setMinimumHeight(44);
        // The fill colours come from the theme: %1 is the normal shade and %2 is 30% lighter, used
        // for hover and also for focus so that keyboard users see where they are.
        button_->setStyleSheet(QStringLiteral(
            "QToolButton { color: white; background: %1; border: none; border-radius: 12px; padding: 4px 12px;"
            " text-align: right; }"
            "QToolButton:hover, QToolButton:focus { background: %2; }")
                                   .arg(QColor(colors::sidebarDeep).name(), QColor(colors::sidebarDeep).lighter(130).name()));
        row->setContentsMargins(0, 0, 0, 0);
    }
    row->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, &AccountPanel::openMenu);
}

void AccountPanel::openMenu()
{
    // Beside the sidebar, level with the name's foot, so no section is hidden while it is open;
    // above the icon on a narrow window. Either way it stays on the screen.
    const QSize size = menu_->sizeHint();
    // Global coordinates, because popup() places the menu on the screen and not inside this
    // widget.
    const QRect button(button_->mapToGlobal(QPoint(0, 0)), button_->size());
    QPoint at;
    if (compact_) {
        // QRect::right() is the last pixel inside, hence the + 1. For a button at x 300, 40 wide,
        // and a menu 200 wide, right-to-left gives 340 - 200 = 140, so both right edges meet. The
        // menu ends 4 pixels above the button.
        at = QPoint(isRightToLeft() ? button.right() + 1 - size.width() : button.left(), button.top() - size.height() - 4);
    } else {
        const QRect side(mapToGlobal(QPoint(0, 0)), this->size());
        // The menu opens towards the window's content: leftwards in a right-to-left layout,
        // rightwards otherwise. With the panel's left edge at 1000 and a menu 200 wide, x is 1000
        // - 20 - 200 = 780. The bottoms of menu and button line up.
        at = QPoint(isRightToLeft() ? side.left() - kMenuGap - size.width() : side.right() + 1 + kMenuGap,
                    button.bottom() + 1 - size.height());
    }
    if (const QScreen* screen = button_->screen()) {
        const QRect available = screen->availableGeometry();
        // qBound() needs its minimum not to exceed its maximum, which the inner qMax() ensures: a
        // menu wider than the screen starts at the left edge. On a screen from 0 to 1919, a menu
        // 200 wide starts at 1720 at most.
        at.setX(qBound(available.left(), at.x(), qMax(available.left(), available.right() + 1 - size.width())));
        at.setY(qBound(available.top(), at.y(), qMax(available.top(), available.bottom() + 1 - size.height())));
    }
    // popup() returns at once, so the chosen entry is handled through its signal and not here.
    menu_->popup(at);
}

void AccountPanel::paintEvent(QPaintEvent*)
{
    // The compact form leaves its background to whatever lies behind it.
    if (compact_)
        return;
    QPainter painter(this);
    // This colour shows around the button's rounded corners.
    painter.fillRect(rect(), QColor(colors::primary));
}

} // namespace clinic
