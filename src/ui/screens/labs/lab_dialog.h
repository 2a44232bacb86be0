#pragma once
// "معمل جديد" / "تعديل معمل": a laboratory's name, phone, code and notes; when editing, also its
// delete. A refused delete (the laboratory has orders or payments) shows its reason and the
// dialog stays open.

#include "core/db/sql.h"
#include "ui/widgets/dialog_scaffold.h"

class QPlainTextEdit;

namespace clinic {

class ClinicRepo;
class TextField;

class LabDialog : public DialogScaffold {
    Q_OBJECT
public:
    // `lab` is the row being edited; empty to add one.
    LabDialog(ClinicRepo& repo, const Row& lab, QWidget* parent);

    // A new laboratory: true after it was saved.
    static bool create(QWidget* parent, ClinicRepo& repo);
    // The laboratory `lab`: true after a save or a delete.
    static bool edit(QWidget* parent, ClinicRepo& repo, const Row& lab);

private:
    void save();
    void remove();
    // The stored laboratory into the fields; false when it is gone.
    bool readCurrent();
    void fill();
    bool editing() const { return !lab_.isEmpty(); }

    ClinicRepo& repo_;
    Row lab_;
    TextField* name_;
    TextField* phone_;
    TextField* code_;
    QPlainTextEdit* notes_;
    QPushButton* save_;
    QPushButton* delete_ = nullptr;
};

} // namespace clinic
