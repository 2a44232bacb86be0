#include "app/app_shell.h"

#include "app/account_panel.h"
#include "app/data_safety_actions.h"
#include "app/sections.h"
#include "app/session_heartbeat.h"
#include "app/shell_navigation.h"
#include "core/repo/clinic_repo.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace clinic {

AppShell::AppShell(ClinicRepo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("appShell"));
    const QList<NavItem> items = sectionNavItems();
    sidebar_ = new Sidebar(items, this);
    bottomBar_ = new BottomNavBar(items, this);

    // One account menu, opened from the sidebar's foot or from beside the bottom bar.
    auto* dataActions = new DataSafetyActions(repo_, this);
    connect(dataActions, &DataSafetyActions::databaseReplaced, this, &AppShell::endSessionAfterRestore);
    // The shell lives exactly as long as the sign-in: so does its heartbeat.
    new SessionHeartbeat(repo_, this);
    accountMenu_ = new AccountMenu(repo_, dataActions->offered(), this);
    connect(accountMenu_, &AccountMenu::signOutRequested, this, &AppShell::signOut);
    sidebar_->addFooter(new AccountPanel(repo_, accountMenu_, false));
    bottomBar_->addTrailing(new AccountPanel(repo_, accountMenu_, true));

    // In a right-to-left window the row's first item is on the right: the sidebar's edge.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(content_, 1);
    column->addWidget(bottomBar_);
    row->addLayout(column, 1);

    connect(sidebar_, &Sidebar::tapped, this, &AppShell::selectSection);
    connect(bottomBar_, &BottomNavBar::tapped, this, &AppShell::selectSection);
    applyLayoutFor(width());
    selectSection(0);   // the first section, the dashboard
}

void AppShell::selectSection(int index)
{
    if (index == index_ || index < 0 || index >= sections().size())
        return;
    if (screen_) {
        content_->removeWidget(screen_);
        screen_->hide();
        screen_->deleteLater();
    }
    index_ = index;
    screen_ = createSectionScreen(index, repo_);
    screen_->setParent(this);
    content_->addWidget(screen_);
    screen_->show();
    sidebar_->setSelectedIndex(index);
    bottomBar_->setSelectedIndex(index);
}

void AppShell::signOut()
{
    try {
        repo_.signOut();
    } catch (const std::exception&) {
        // The user is signed out all the same; only the log entry could not be written.
    }
    Q_EMIT signedOut();
}

void AppShell::endSessionAfterRestore()
{
    // The restored file holds its own accounts: whoever signed in to the replaced one signs in
    // again. Nothing is logged in the restored file under an account it may not have.
    repo_.endSessionWithoutLog();
    Q_EMIT databaseReplaced();
}

void AppShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayoutFor(event->size().width());
}

void AppShell::applyLayoutFor(int width)
{
    wide_ = width >= kWideLayoutWidth;
    sidebar_->setVisible(wide_);
    bottomBar_->setVisible(!wide_);
}

} // namespace clinic
