/*
 * Hosts the accounts, the activity log and the signed-in sessions as three pages behind a tab bar.
 * refresh() discards the pages and builds new ones, which read their data afresh; it runs at
 * construction, from the refresh button, after a new account and when the accounts tab reports a
 * change. The tab bar outlives the pages, so their order and the selected index have to match it
 * after each rebuild.
 */
#include "ui/screens/users/users_screen.h"

#include "core/repo/clinic_repo.h"
#include "ui/export/export_list.h"
#include "ui/screens/users/activity_tab.h"
#include "ui/screens/users/signed_in_tab.h"
#include "ui/screens/users/user_dialog.h"
#include "ui/screens/users/users_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace clinic {

UsersScreen::UsersScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("المستخدمون • ") + repo.currentFullName(), parent), repo_(repo)
{
    setObjectName(QStringLiteral("usersScreen"));
    QToolButton* refreshAction = appBar()->addIconButton(QStringLiteral("refresh"), QStringLiteral("تحديث"),
                                                     QStringLiteral("refreshAction"));
    connect(refreshAction, &QToolButton::clicked, this, &UsersScreen::refresh);
    addExportAction(appBar(), this, repo_, {ClinicRepo::ExportList::ActivityLog});

    auto* add = new QPushButton(AppTheme::icon(QStringLiteral("person_add"), Qt::white), QStringLiteral("مستخدم"), this);
    add->setObjectName(QStringLiteral("newUserButton"));
    add->setIconSize(QSize(20, 20));
    add->setCursor(Qt::PointingHandCursor);
    // Only an administrator creates accounts; the store refuses anyone else, and the button says so.
    const bool admin = repo_.currentUserIsAdmin();
    add->setEnabled(admin);
    add->setToolTip(admin ? QStringLiteral("إضافة مستخدم جديد")
                          : QStringLiteral("إضافة المستخدمين متاحة لمدير النظام فقط"));
    connect(add, &QPushButton::clicked, this, &UsersScreen::addUser);
    appBar()->addTrailingWidget(add);

    QTabBar* tabs = appBar()->setTabs(
        {QStringLiteral("المستخدمون"), QStringLiteral("سجل الحركات"), QStringLiteral("المتصلون الآن")});
    pages_ = new QStackedWidget(this);
    // Tabs and pages are linked by index alone, so the labels above must stand in the order in
    // which refresh() adds the pages.
    connect(tabs, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    setBody(pages_);
    refresh();
}

void UsersScreen::refresh()
{
    ++refreshCount_;
    // Read before the old pages are removed, since removal changes the index. With the third tab
    // open it is 2 and is restored at the end; on the first call the stack is empty and it is -1.
    const int current = pages_->currentIndex();
    for (QWidget* old : {static_cast<QWidget*>(usersTab_), static_cast<QWidget*>(activityTab_),
                         static_cast<QWidget*>(signedInTab_)}) {
        if (old) {
            // removeWidget only takes the page out of the stack and does not delete it, hence the
            // deleteLater after it.
            pages_->removeWidget(old);
            old->deleteLater();
        }
    }
    usersTab_ = new UsersTab(repo_, pages_);
    activityTab_ = new ActivityTab(repo_, pages_);
    signedInTab_ = new SignedInTab(repo_, pages_);
    // Queued, because the signal comes from a method of the very tab that refresh() replaces; that
    // method returns before the rebuild starts.
    connect(usersTab_, &UsersTab::changed, this, &UsersScreen::refresh, Qt::QueuedConnection);
    pages_->addWidget(usersTab_);
    pages_->addWidget(activityTab_);
    pages_->addWidget(signedInTab_);
    // Turns the -1 of the first call into page 0.
    pages_->setCurrentIndex(qMax(0, current));
}

void UsersScreen::addUser()
{
    if (UserDialog::create(this, repo_))
        refresh();
}

} // namespace clinic
