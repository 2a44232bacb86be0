#pragma once
// "طلب معمل" placed by hand from the patient's file under one of the patient's plans: the order
// carries the plan and its doctor, and is billed to the patient unless the switch says otherwise.

#include "core/db/sql.h"
#include "ui/widgets/dialog_scaffold.h"

class QPlainTextEdit;

namespace clinic {

class ClinicRepo;
class LabChoice;
class SwitchButton;
class TextField;

class LabOrderDialog : public DialogScaffold {
    Q_OBJECT
public:
    LabOrderDialog(ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName, QWidget* parent = nullptr);

    // True when an order was placed.
    static bool place(QWidget* parent, ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName);

private:
    void save();

    ClinicRepo& repo_;
    const qint64 patientId_;
    const qint64 caseId_;
    LabChoice* lab_;
    TextField* workType_;
    TextField* cost_;
    TextField* doctor_;
    SwitchButton* billToPatient_;
    QPlainTextEdit* note_;
    QPushButton* saveButton_;
};

} // namespace clinic
