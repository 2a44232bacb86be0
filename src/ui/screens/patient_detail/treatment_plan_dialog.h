#pragma once
// The plan dialog: a new plan ("إضافة خطة علاج وطبيب معالج") or an existing one ("تعديل خطة العلاج
// والطبيب المعالج") with its doctor, title, status, notes and a working list of items. Items
// are added, changed and removed in the list only; "حفظ كل تفاصيل الخطة" writes the plan with
// its whole item list in one go. When the plan's items cannot be read, the dialog says why and
// refuses to save: an empty list saved over the plan would wipe its items. An edit is saved over
// the version of the plan the dialog read; refused because another workstation changed the plan
// since, the dialog offers the plan and its items as stored now.

#include "core/repo/clinic_repo.h"
#include "ui/widgets/dialog_scaffold.h"

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace clinic {

class CardListView;
class DoctorChoice;
class LinearProgress;
class TextField;

// The stored items of a plan as a working list.
ClinicRepo::PlanItems storedPlanItems(ClinicRepo& repo, qint64 caseId);
// Adds `item` to a stored plan through the plan's one save, as this dialog saves an edit: the
// plan as stored now with its items and the new one after them, over the version read before the
// items. Throws as the store does (StoreError NotFound when the plan is gone).
void addItemToStoredPlan(ClinicRepo& repo, qint64 caseId, const ClinicRepo::PlanItem& item);

class TreatmentPlanDialog : public DialogScaffold {
    Q_OBJECT
public:
    // `plan` is the case row being edited (as listCases gives it); none for a new plan.
    TreatmentPlanDialog(ClinicRepo& repo, qint64 patientId, const std::optional<Row>& plan, QWidget* parent = nullptr);

    // A new plan for the patient: true when it was saved.
    static bool create(QWidget* parent, ClinicRepo& repo, qint64 patientId);
    // The patient's plan `plan`: true when it was saved.
    static bool edit(QWidget* parent, ClinicRepo& repo, qint64 patientId, const Row& plan);

    const ClinicRepo::PlanItems& items() const { return items_; }
    DoctorChoice* doctorChoice() const { return doctor_; }

private:
    void load();
    // The plan's doctor, title, status and notes, and the version a save is made over.
    void fill(const Row& plan);
    void readItems();
    // The stored plan and its items into the dialog; false when the plan is gone.
    bool readCurrent();
    void showItems();
    void addItem();
    void editItem(int index);
    void removeItem(int index);
    void save();

    ClinicRepo& repo_;
    const qint64 patientId_;
    const std::optional<qint64> caseId_;
    QString status_;
    qint64 version_ = 0;
    ClinicRepo::PlanItems items_;
    DoctorChoice* doctor_;
    TextField* title_;
    QComboBox* statusCombo_;
    QPlainTextEdit* notes_;
    QLabel* total_;
    LinearProgress* itemsLoading_;
    CardListView* itemsList_;
    QLabel* noItems_;
    QLabel* readFailed_;
    QPushButton* addButton_;
    QPushButton* saveButton_;
    bool itemsUnread_ = false;   // the stored items could not be read
};

} // namespace clinic
