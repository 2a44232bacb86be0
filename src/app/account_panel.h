#pragma once
// The signed-in user's corner of the shell. AccountMenu holds everything about the account and
// the clinic's data in one place: "تغيير كلمة المرور", the administrator's entries (clinic data,
// backup, restore) and "تسجيل الخروج". AccountPanel is the button that opens it: the user's name
// at the foot of the sidebar on wide windows, an icon beside the bottom bar on narrow ones
// (compact), so the sections keep the sidebar's height to themselves.

#include <QMenu>
#include <QWidget>

class QToolButton;

namespace clinic {

class ClinicRepo;

class AccountMenu : public QMenu {
    Q_OBJECT
public:
    // `administratorEntries` come between the password entry and "تسجيل الخروج".
    AccountMenu(ClinicRepo& repo, const QList<QAction*>& administratorEntries, QWidget* parent);

Q_SIGNALS:
    // "تسجيل الخروج" was chosen; the shell hands the workstation back.
    void signOutRequested();

private:
    ClinicRepo& repo_;
};

class AccountPanel : public QWidget {
    Q_OBJECT
public:
    AccountPanel(ClinicRepo& repo, AccountMenu* menu, bool compact, QWidget* parent = nullptr);

    QToolButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    AccountMenu* menu_;
    QToolButton* button_;
    bool compact_;
};

} // namespace clinic
