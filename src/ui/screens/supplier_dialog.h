#pragma once
// A supplier added ("مورد جديد") or edited ("تعديل مورد"), and deleted from the edit dialog. A new
// supplier's code shows as a preview; the store draws it when adding (the one shown while still
// free), the window under the dialog is told the code saved, and it never changes afterwards. "حذف" asks first; deleting
// a supplier that purchases or payments refer to is refused, and the dialog says so and stays open.

#include "ui/widgets/dialog_scaffold.h"

#include "core/db/sql.h"

class QPlainTextEdit;

namespace clinic {

class ClinicRepo;
class CodeField;
class TextField;

class SupplierDialog : public DialogScaffold {
    Q_OBJECT
public:
    // Without a supplier row the dialog adds one.
    SupplierDialog(ClinicRepo& repo, const Row& supplier = Row(), QWidget* parent = nullptr);

    // A new supplier: true after it was saved.
    static bool create(QWidget* parent, ClinicRepo& repo);
    // The supplier `supplier`: true after a save or a delete.
    static bool edit(QWidget* parent, ClinicRepo& repo, const Row& supplier);

private:
    void loadCode();
    void save();
    void remove();
    void fill();
    // The stored supplier into the fields; false when it is gone.
    bool readCurrent();

    ClinicRepo& repo_;
    Row supplier_;
    CodeField* code_;
    TextField* name_;
    TextField* phone_;
    TextField* iban_;
    QPlainTextEdit* notes_;
    QPushButton* save_;
    QPushButton* delete_ = nullptr;
};

} // namespace clinic
