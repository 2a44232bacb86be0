#pragma once
// Asked once, before the login screen, when the administrator account still waits for its first
// password: the password twice, stored as a key through the repository; Enter in the second
// field saves. When the installation's password (DORIRO_ADMIN_PASSWORD) was given but refused,
// the dialog says why it asks.

#include "ui/screens/password_dialog.h"

namespace clinic {

class ClinicRepo;

class AdminPasswordDialog : public PasswordDialog {
    Q_OBJECT
public:
    explicit AdminPasswordDialog(ClinicRepo& repo, QWidget* parent = nullptr);

    // Set once at start-up, when DORIRO_ADMIN_PASSWORD was too short to be taken.
    static void setInstallerPasswordRefused(bool refused);
    // What the dialog says about it: "لم تُعتمد كلمة المرور…".
    static QString installerPasswordRefusal();
};

} // namespace clinic
