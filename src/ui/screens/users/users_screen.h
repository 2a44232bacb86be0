#pragma once
// The users section, "المستخدمون": the accounts and the activity log in two tabs, a refresh that
// reads both again, and "مستخدم" for a new account (administrators only; others see why not).

#include "ui/widgets/page_frame.h"

class QPushButton;
class QStackedWidget;

namespace clinic {

class ActivityTab;
class ClinicRepo;
class UsersTab;

class UsersScreen : public PageFrame {
    Q_OBJECT
public:
    explicit UsersScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    UsersTab* usersTab() const { return usersTab_; }
    ActivityTab* activityTab() const { return activityTab_; }
    int refreshCount() const { return refreshCount_; }

public Q_SLOTS:
    // Both tabs are built anew and read their data again.
    void refresh();

private:
    void addUser();

    ClinicRepo& repo_;
    QStackedWidget* pages_;
    UsersTab* usersTab_ = nullptr;
    ActivityTab* activityTab_ = nullptr;
    int refreshCount_ = 0;
};

} // namespace clinic
