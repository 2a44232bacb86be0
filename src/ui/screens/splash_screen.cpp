#include "ui/screens/splash_screen.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/admin_password_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/progress_ring.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace clinic {

SplashScreen::SplashScreen(ClinicRepo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("splashScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* logo = new QLabel(this);
    logo->setPixmap(AppTheme::logo(96, devicePixelRatioF()));
    logo->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("OLVA Doriro"), this);
    name->setFont(AppTheme::font(22, QFont::Black));
    name->setAlignment(Qt::AlignCenter);
    auto* ring = new ProgressRing(this, 26, 2.4);
    ring->setObjectName(QStringLiteral("splashProgress"));

    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void SplashScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    // The wait is the full two seconds even though the database is already open. A splash
    // deleted meanwhile takes its timer with it.
    QTimer::singleShot(kDurationMs, this, &SplashScreen::proceed);
}

void SplashScreen::proceed()
{
    const NavigationStack* stack = NavigationStack::of(this);
    if (!stack || stack->top() != this)
        return;
    bool needsPassword = false;
    try {
        needsPassword = repo_.adminNeedsPassword();
    } catch (const std::exception&) {
        // An unreadable account table shows as the login screen, which then refuses sign-in.
    }
    if (!needsPassword) {
        Q_EMIT finished();
        return;
    }
    auto* dialog = new AdminPasswordDialog(repo_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            Q_EMIT finished();
        else
            window()->close();   // nobody could sign in: leave the application
    });
    dialog->open();
}
} // namespace clinic
