#pragma once
// The users section, "المستخدمون": the accounts, the activity log and who is signed in now in
// three tabs, a refresh that reads them all again, and "مستخدم" for a new account
// (administrators only; others see why not).

#include "ui/widgets/page_frame.h"

class QPushButton;
class QStackedWidget;

namespace clinic {

class ActivityTab;
class ClinicRepo;
class SignedInTab;
class UsersTab;

class UsersScreen : public PageFrame {
    Q_OBJECT
public:
    explicit UsersScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    UsersTab* usersTab() const { return usersTab_; }
    ActivityTab* activityTab() const { return activityTab_; }
    SignedInTab* signedInTab() const { return signedInTab_; }
    int refreshCount() const { return refreshCount_; }

public Q_SLOTS:
    // Every tab is built anew and reads its data again.
    void refresh();

private:
    void addUser();

    ClinicRepo& repo_;
    QStackedWidget* pages_;
    UsersTab* usersTab_ = nullptr;
    ActivityTab* activityTab_ = nullptr;
    SignedInTab* signedInTab_ = nullptr;
    int refreshCount_ = 0;
};

} // namespace clinic
