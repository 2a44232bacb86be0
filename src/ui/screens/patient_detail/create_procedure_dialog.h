#pragma once
// "إجراء جديد": adds a procedure with its default price to the catalogue that the item dialogs
// choose from.

#include "ui/widgets/dialog_scaffold.h"

namespace clinic {

class ClinicRepo;
class TextField;

class CreateProcedureDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit CreateProcedureDialog(ClinicRepo& repo, QWidget* parent = nullptr);

    // True when a procedure was created.
    static bool create(QWidget* parent, ClinicRepo& repo);

private:
    void save();

    ClinicRepo& repo_;
    TextField* name_;
    TextField* price_;
    QPushButton* saveButton_;
};

} // namespace clinic
