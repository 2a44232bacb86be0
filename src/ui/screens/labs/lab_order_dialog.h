#pragma once
// "طلب معمل" placed by hand, from two places: the labs section, for any patient found by search
// and under no plan (the doctor typed when wanted), and the patient's file, under one of the
// patient's plans (the order carries the plan and its doctor). The order is billed to the patient
// unless the switch says otherwise; "حفظ" waits until a patient and a laboratory are chosen.

#include "ui/widgets/dialog_scaffold.h"

#include <optional>

class QPlainTextEdit;

namespace clinic {

class ClinicRepo;
class LabChoice;
class PatientChoice;
class SwitchButton;
class TextField;

class LabOrderDialog : public DialogScaffold {
    Q_OBJECT
public:
    // The plan an order from the patient's file goes under.
    struct Plan {
        qint64 patientId = 0;
        qint64 caseId = 0;
        QString doctorName;
    };

    // Without a plan the patient is chosen in the dialog ("labOrderDialog"); with one, the
    // dialog is the plan's ("planLabOrderDialog").
    LabOrderDialog(ClinicRepo& repo, const std::optional<Plan>& plan, QWidget* parent = nullptr);

    // From the labs section: true when an order was placed.
    static bool createForAnyPatient(QWidget* parent, ClinicRepo& repo);
    // From the patient's file, under `plan`: true when an order was placed.
    static bool createForPlan(QWidget* parent, ClinicRepo& repo, const Plan& plan);

private:
    std::optional<qint64> patientId() const;
    void updateSaveEnabled();
    void save();

    ClinicRepo& repo_;
    const std::optional<Plan> plan_;
    PatientChoice* patient_ = nullptr;   // only without a plan
    LabChoice* lab_;
    TextField* workType_;
    TextField* cost_;
    TextField* doctor_;
    SwitchButton* billToPatient_;
    QPlainTextEdit* note_;
    QPushButton* saveButton_;
};

} // namespace clinic
