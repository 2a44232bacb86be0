#pragma once
// "سند صرف معمل": a payment voucher to a laboratory. "حفظ" waits until a laboratory is chosen;
// an amount that is not above 0 records nothing.

#include "ui/widgets/dialog_scaffold.h"

class QComboBox;
class QPlainTextEdit;

namespace clinic {

class ClinicRepo;
class LabChoice;
class TextField;

class LabPaymentDialog : public DialogScaffold {
    Q_OBJECT
public:
    LabPaymentDialog(ClinicRepo& repo, QWidget* parent);

    // Opens the dialog and waits: true after a voucher was recorded.
    static bool create(QWidget* parent, ClinicRepo& repo);

private:
    void save();

    ClinicRepo& repo_;
    LabChoice* lab_;
    TextField* amount_;
    QComboBox* method_;
    QPlainTextEdit* note_;
    QPushButton* save_;
};

} // namespace clinic
