#pragma once
// The page a successful sign-in opens: one section at a time, chosen in the sidebar (windows
// 980 units wide or more) or in the bottom navigation bar (narrower). A section that is left is
// discarded, so choosing it again starts it afresh. The account menu (password, the
// administrator's clinic data, backup and restore, sign-out) opens from the user's name at the
// foot of the sidebar, or from the account icon beside the bottom bar.

#include "ui/widgets/section_host.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace clinic {

class AccountMenu;
class BottomNavBar;
class ClinicRepo;
class Sidebar;

class AppShell : public QWidget, public SectionHost {
    Q_OBJECT
public:
    static constexpr int kWideLayoutWidth = 980;

    explicit AppShell(ClinicRepo& repo, QWidget* parent = nullptr);

    int currentIndex() const { return index_; }
    QWidget* currentScreen() const { return screen_; }
    bool isWideLayout() const { return wide_; }
    AccountMenu* accountMenu() const { return accountMenu_; }

    // Shows the section at `index`; choosing the section already shown changes nothing.
    void selectSection(int index) override;
    // Signs the user out (the repository's user goes back to the system user) and says so.
    void signOut();

Q_SIGNALS:
    // The user signed out; the login screen takes the shell's place.
    void signedOut();
    // A restored copy replaced the database: the session has ended (its account is the old
    // file's) and the window goes back to the login screen.
    void databaseReplaced();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayoutFor(int width);
    void endSessionAfterRestore();

    ClinicRepo& repo_;
    Sidebar* sidebar_;
    BottomNavBar* bottomBar_;
    AccountMenu* accountMenu_;
    QVBoxLayout* content_;
    QPointer<QWidget> screen_;
    int index_ = -1;
    bool wide_ = false;
};

} // namespace clinic
