#include "app/account_panel.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/password_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

QToolButton* accountButton(const QString& icon, const QString& text, const QString& objectName, bool compact,
                           const QColor& color, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppTheme::icon(icon, color));
    button->setIconSize(QSize(18, 18));
    button->setText(text);
    button->setToolTip(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border-radius: 8px; padding: 3px 8px; }"
                                         "QToolButton:hover { background: rgba(255, 255, 255, 0.12); }")
                              .arg(color.name()));
    return button;
}

} // namespace

AccountPanel::AccountPanel(ClinicRepo& repo, bool compact, QWidget* parent)
    : QWidget(parent), repo_(repo), compact_(compact)
{
    setObjectName(compact ? QStringLiteral("accountPanelCompact") : QStringLiteral("accountPanel"));
    const QColor color = compact ? QColor(colors::primary) : QColor(Qt::white);
    auto* changePassword = accountButton(QStringLiteral("key"), QStringLiteral("تغيير كلمة المرور"),
                                         QStringLiteral("changePasswordButton"), compact, color, this);
    auto* signOut = accountButton(QStringLiteral("logout"), QStringLiteral("تسجيل الخروج"),
                                  QStringLiteral("signOutButton"), compact, color, this);
    connect(changePassword, &QToolButton::clicked, this, [this] {
        if (PasswordDialog::changeOwn(this, repo_))
            Snackbar::showMessage(this, QStringLiteral("تم تغيير كلمة المرور"));
    });
    connect(signOut, &QToolButton::clicked, this, &AccountPanel::signOutRequested);

    if (compact) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(0);
        row->addWidget(changePassword);
        row->addWidget(signOut);
        return;
    }
    auto* who = new QLabel(repo_.currentFullName(), this);
    who->setObjectName(QStringLiteral("signedInName"));
    who->setFont(AppTheme::font(13, QFont::Bold));
    who->setStyleSheet(QStringLiteral("color: white;"));
    who->setToolTip(repo_.currentUsername());
    auto* avatar = new QLabel(this);
    avatar->setPixmap(AppTheme::icon(QStringLiteral("account_circle"), Qt::white).pixmap(QSize(26, 26), devicePixelRatioF()));
    auto* identity = new QHBoxLayout;
    identity->setSpacing(8);
    identity->addWidget(avatar);
    identity->addWidget(who, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 20);
    column->setSpacing(2);
    column->addLayout(identity);
    column->addWidget(changePassword);
    column->addWidget(signOut);
    for (QToolButton* button : {changePassword, signOut})
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AccountPanel::paintEvent(QPaintEvent*)
{
    if (compact_)
        return;
    // The sidebar's colours: a deeper block on the sidebar's background.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(colors::primary));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(colors::sidebarDeep));
    painter.drawRoundedRect(QRectF(rect()).adjusted(12, 0, -12, -12), 12, 12);
}

} // namespace clinic
