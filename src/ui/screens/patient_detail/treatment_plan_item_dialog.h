#pragma once
// "بند في خطة العلاج": one item of a plan's working list, new or edited. A saved procedure may be
// picked from the catalogue (its name and default price fill the fields, and it stays linked when
// the name is edited afterwards); "إجراء" adds one to the catalogue. A status written by the
// plan synchronisation is kept unless the user picks one of the four of the drop-down.

#include "core/repo/clinic_repo.h"
#include "ui/widgets/dialog_scaffold.h"

#include <functional>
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
    // Where a made item goes when the dialog itself saves it (see createForTooth).
    using Store = std::function<void(const ClinicRepo::PlanItem& item)>;
    // A new item with its tooth filled in (a tooth of the plan's chart), saved by `store` through
    // the dialog's save path: a refused save is told in the dialog, which keeps what was typed.
    // The item once saved; nothing when cancelled or dismissed.
    static std::optional<ClinicRepo::PlanItem> createForTooth(QWidget* parent, ClinicRepo& repo, const QString& tooth,
                                                              Store store);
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
    QPushButton* submit_;
    Store store_;
    std::optional<ClinicRepo::PlanItem> madeItem_;
};

} // namespace clinic
