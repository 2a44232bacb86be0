#pragma once
// "بند في خطة العلاج": one item of a plan's working list, new or edited. A saved procedure may be
// picked from the catalogue (its name and default price fill the fields, and it stays linked when
// the name is edited afterwards); "إجراء" adds one to the catalogue. A status written by the
// plan synchronisation is kept unless the user picks one of the four of the drop-down.

#include "core/repo/clinic_repo.h"
#include "ui/widgets/dialog_scaffold.h"

#include <optional>

class QComboBox;
class QPlainTextEdit;

namespace clinic {

class LinearProgress;
class ProcedureChoice;
class TextField;

class TreatmentPlanItemDialog : public DialogScaffold {
    Q_OBJECT
public:
    // `item` is the plan item being edited; none for a new item.
    TreatmentPlanItemDialog(ClinicRepo& repo, const std::optional<ClinicRepo::PlanItem>& item, QWidget* parent = nullptr);

    // The item made by "إضافة / تحديث" for a new item, or from `item`; nothing when cancelled or
    // dismissed.
    static std::optional<ClinicRepo::PlanItem> create(QWidget* parent, ClinicRepo& repo);
    static std::optional<ClinicRepo::PlanItem> edit(QWidget* parent, ClinicRepo& repo, const ClinicRepo::PlanItem& item);

    std::optional<ClinicRepo::PlanItem> madeItem() const { return madeItem_; }

private:
    void chooseProcedure(const Row& procedure);
    void submit();

    ClinicRepo& repo_;
    std::optional<qint64> procedureId_;
    QString status_;
    LinearProgress* progress_;
    QWidget* fields_;
    ProcedureChoice* procedure_;
    TextField* name_;
    TextField* tooth_;
    TextField* qty_;
    TextField* price_;
    QComboBox* statusCombo_;
    QPlainTextEdit* note_;
    std::optional<ClinicRepo::PlanItem> madeItem_;
};

} // namespace clinic
