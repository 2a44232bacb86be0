#pragma once
// "مستخدم جديد": user name, full name, a temporary password (hidden while typed, with an eye to
// show it) and the role. A user name that is taken keeps the dialog open with the reason.

#include "ui/widgets/dialog_scaffold.h"

class QComboBox;

namespace clinic {

class ClinicRepo;
class PasswordField;
class TextField;

class UserDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit UserDialog(ClinicRepo& repo, QWidget* parent = nullptr);

    // Opens the dialog over `parent`; true when an account was created.
    static bool create(QWidget* parent, ClinicRepo& repo);

private:
    void save();

    ClinicRepo& repo_;
    TextField* username_;
    TextField* fullName_;
    PasswordField* password_;
    QComboBox* role_;
    QPushButton* saveButton_;
};

} // namespace clinic
