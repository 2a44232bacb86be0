#include "app/app_shell.h"

#include "app/account_panel.h"
#include "app/data_safety_actions.h"
#include "app/sections.h"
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

    // The signed-in user's corner: under the sidebar, or beside the bottom bar.
    side_ = new QWidget(this);
    auto* sideColumn = new QVBoxLayout(side_);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(0);
    sidebar_->setParent(side_);
    sideColumn->addWidget(sidebar_, 1);
    auto* account = new AccountPanel(repo_, false, side_);
    account->setFixedWidth(Sidebar::kWidth);
    sideColumn->addWidget(account);
    auto* compactAccount = new AccountPanel(repo_, true, bottomBar_);
    bottomBar_->layout()->addWidget(compactAccount);
    for (AccountPanel* panel : {account, compactAccount})
        connect(panel, &AccountPanel::signOutRequested, this, &AppShell::signOut);

    // In a right-to-left window the row's first item is on the right: the sidebar's edge.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(side_);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(content_, 1);
    column->addWidget(bottomBar_);
    row->addLayout(column, 1);

    auto* dataActions = new DataSafetyActions(repo, sidebar_);
    sidebar_->addFooter(dataActions);
    connect(dataActions, &DataSafetyActions::databaseReplaced, this, &AppShell::databaseReplaced);

    connect(sidebar_, &Sidebar::tapped, this, &AppShell::selectSection);
    connect(bottomBar_, &BottomNavBar::tapped, this, &AppShell::selectSection);
    applyLayoutFor(width());
    selectSection(DashboardSection);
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

void AppShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayoutFor(event->size().width());
}

void AppShell::applyLayoutFor(int width)
{
    wide_ = width >= kWideLayoutWidth;
    side_->setVisible(wide_);
    bottomBar_->setVisible(!wide_);
}

} // namespace clinic
