/*
 * Builds the main window as a column, the server banner above a navigation stack, then moves the
 * stack from page to page on signals. The splash screen's end leads to the login screen, a sign-in
 * puts a new shell in its place, and signing out or a restored database leads back to a new login
 * screen. The connections hold the repository by reference, so it must outlive the window.
 */
#include "app/doriro_clinic_app.h"

#include "app/app_shell.h"
#include "app/sections.h"
#include "ui/screens/live_screens.h"
#include "ui/screens/login_screen.h"
#include "ui/screens/splash_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/server_link_banner.h"

#include <QVBoxLayout>

namespace clinic {

DoriroClinicApp::DoriroClinicApp(ClinicRepo& repo, QWidget* parent)
    : QWidget(parent), navigation_(new NavigationStack(this))
{
    setObjectName(QStringLiteral("doriroClinicApp"));
    setWindowTitle(QStringLiteral("عيادة الأسنان"));
    setWindowIcon(QIcon(AppTheme::logo()));
    setMinimumSize(760, 540);
    resize(kDefaultSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new ServerLinkBanner(this));
    layout->addWidget(navigation_);
    // Screens reach other sections through the drawer; the sections are this layer's to build.
    connectDrawerToSections();

    // Connected before the push, so a finish signalled as soon as the page shows is not lost.
    auto* splash = new SplashScreen(repo);
    connect(splash, &SplashScreen::finished, this, [this, &repo] { showLogin(repo); });
    navigation_->push(splash);
}

void DoriroClinicApp::showChanges(const ChangeBatch& batch)
{
    refreshScreensConcerned(this, batch);
}

void DoriroClinicApp::showLogin(ClinicRepo& repo)
{
    auto* login = new LoginScreen(repo);
    connect(login, &LoginScreen::signedIn, this, [this, &repo] {
        auto* shell = new AppShell(repo);
        // Signing out brings the login screen back for the next user of the workstation.
        connect(shell, &AppShell::signedOut, this, [this, &repo] { showLogin(repo); });
        connect(shell, &AppShell::databaseReplaced, this, [this, &repo] { showLogin(repo); });
        navigation_->replace(shell);
    });
    navigation_->replace(login);
}

} // namespace clinic
