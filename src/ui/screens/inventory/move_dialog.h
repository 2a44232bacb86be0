#pragma once
// "حركة مخزون": a stock move recorded by hand. A positive quantity brings stock in, a negative
// one takes it out; a quantity of 0 (or text that is no number) records nothing. Saving needs a
// warehouse and an item; the item is chosen by typing part of its name or code.

#include "ui/widgets/dialog_scaffold.h"

class QComboBox;
class QPlainTextEdit;

namespace clinic {

class ClinicRepo;
class SearchableComboBox;
class TextField;

class MoveDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit MoveDialog(ClinicRepo& repo, QWidget* parent = nullptr);

private:
    // The warehouses and items, read once the dialog has painted.
    void loadChoices();
    void updateSaveEnabled();
    void save();

    ClinicRepo& repo_;
    QComboBox* warehouse_;
    SearchableComboBox* item_;
    TextField* qty_;
    TextField* refType_;
    TextField* refNo_;
    QPlainTextEdit* note_;
    QPushButton* save_;
};

} // namespace clinic
