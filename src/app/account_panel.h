#pragma once
// The signed-in user's corner of the shell: who is signed in, "تغيير كلمة المرور" and
// "تسجيل الخروج". Under the sidebar on wide windows; as two icon buttons beside the bottom bar on
// narrow ones (compact).

#include <QWidget>

namespace clinic {

class ClinicRepo;

class AccountPanel : public QWidget {
    Q_OBJECT
public:
    AccountPanel(ClinicRepo& repo, bool compact, QWidget* parent = nullptr);

Q_SIGNALS:
    // "تسجيل الخروج" was pressed; the shell hands the workstation back.
    void signOutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClinicRepo& repo_;
    bool compact_;
};

} // namespace clinic
