#pragma once
// One treatment plan on the plan tab: its heading with the doctor and status, five figures, its
// notes, its items as a table or on a chart of the teeth ("جدول" / "مخطط الأسنان", one choice for
// every card until the program closes), the movements recorded against it, and the actions that
// start an invoice, a visit or a receipt for the plan or show its statement. A card is built and its items
// and movements read by load(), which the tab calls when the card comes near the screen; until
// then it is a light placeholder.

#include "core/repo/clinic_repo.h"
#include "ui/widgets/page_frame.h"

#include <functional>

class QLabel;
class QPushButton;

namespace clinic {

class LinearProgress;
class PlanItemsTable;
class SwitchButton;
class ToothChart;
class TreatmentPlanLinkedMovements;

// A bordered figure box: a small label over an amount with two decimals.
class PlanStat : public QFrame {
    Q_OBJECT
public:
    PlanStat(const QString& label, double amount, QWidget* parent = nullptr);
    void setAmount(double amount);
    QString amountText() const;

private:
    QLabel* amount_;
};

class TreatmentPlanCard : public CardFrame {
    Q_OBJECT
public:
    TreatmentPlanCard(ClinicRepo& repo, qint64 patientId, const Row& plan, QWidget* parent = nullptr);

    // Reads the plan's items (bringing them up to date with its movements first) and its movements.
    void load();
    bool isLoaded() const { return loaded_; }

    const Row& plan() const { return plan_; }
    qint64 caseId() const;
    const Rows& items() const { return items_; }
    ToothChart* toothChart() const { return chart_; }

Q_SIGNALS:
    // "تعديل الخطة" was pressed.
    void editRequested(const clinic::Row& plan);
    // Something was recorded against the plan: the file reads everything again.
    void changed();

private:
    void build();
    void setItems(const Rows& items);
    // The invoice or visit editor of the plan, with the items it can still carry out.
    void openEditor(ClinicRepo::PlanDocument document);
    void newReceipt();
    void showStatement();
    // The items on the chart, or in the table.
    void showChart(bool chart);
    // The tooth's items, and "إضافة بند لهذا السن".
    void showTooth(int fdi);

    ClinicRepo& repo_;
    const qint64 patientId_;
    const Row plan_;
    Rows items_;
    bool loaded_ = false;
    LinearProgress* placeholder_;
    PlanStat* value_ = nullptr;
    PlanItemsTable* itemsTable_ = nullptr;
    QPushButton* tableButton_ = nullptr;
    QPushButton* chartButton_ = nullptr;
    QWidget* chartPage_ = nullptr;
    ToothChart* chart_ = nullptr;
    SwitchButton* deciduous_ = nullptr;
    QLabel* withoutTooth_ = nullptr;
    TreatmentPlanLinkedMovements* movements_ = nullptr;
    QPushButton* invoiceButton_ = nullptr;
};

} // namespace clinic
