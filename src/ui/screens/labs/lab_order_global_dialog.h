#pragma once
// "طلب معمل": a lab order for any patient, placed by hand with no plan. The patient is found by
// search; "حفظ" waits until a patient and a laboratory are both chosen.

#include "ui/widgets/dialog_scaffold.h"

class QCheckBox;

namespace clinic {

class ClinicRepo;
class LabChoice;
class PatientChoice;
class TextField;

class LabOrderGlobalDialog : public DialogScaffold {
    Q_OBJECT
public:
    LabOrderGlobalDialog(ClinicRepo& repo, QWidget* parent);

    // Opens the dialog and waits: true after an order was placed.
    static bool run(QWidget* parent, ClinicRepo& repo);

private:
    void updateSaveEnabled();
    void save();

    ClinicRepo& repo_;
    PatientChoice* patient_;
    LabChoice* lab_;
    TextField* workType_;
    TextField* cost_;
    TextField* doctor_;
    QCheckBox* billToPatient_;
    QPushButton* save_;
};

} // namespace clinic
