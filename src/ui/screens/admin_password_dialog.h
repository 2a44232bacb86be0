#pragma once
// Asked once, before the login screen, when the administrator account still waits for its first
// password: the password twice, stored as a key through the repository.

#include "ui/screens/password_dialog.h"

namespace clinic {

class ClinicRepo;

class AdminPasswordDialog : public PasswordDialog {
    Q_OBJECT
public:
    explicit AdminPasswordDialog(ClinicRepo& repo, QWidget* parent = nullptr);
};

} // namespace clinic
