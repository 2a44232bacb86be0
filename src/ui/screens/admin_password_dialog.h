#pragma once
// Asked once, before the login screen, when the administrator account still waits for its first
// password: the password twice, stored as a key through the repository.

#include "ui/widgets/dialog_scaffold.h"

namespace clinic {

class ClinicRepo;
class TextField;

class AdminPasswordDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit AdminPasswordDialog(ClinicRepo& repo, QWidget* parent = nullptr);

private:
    void save();

    ClinicRepo& repo_;
    TextField* password_;
    TextField* confirmation_;
    QPushButton* saveButton_;
};

} // namespace clinic
