#include "ui/screens/patient_detail/treatment_plan_chooser.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"

#include <QListView>
#include <QVBoxLayout>

namespace clinic {

namespace {

constexpr int kVisiblePlans = 5;   // more scroll inside the list

// Title in bold, "الطبيب: … • الحالة: …" under it and the plan's balance at the end.
CardText planOption(const Row& plan)
{
    CardText card;
    card.title = text(plan, QStringLiteral("title"));
    card.subtitle = QStringLiteral("الطبيب: ") + orDash(text(plan, QStringLiteral("doctor_name"))) +
                    QStringLiteral(" • الحالة: ") + orDash(text(plan, QStringLiteral("status")));
    card.trailing = moneyInRtlText(number(plan, QStringLiteral("balance")));
    card.chevron = false;
    return card;
}

} // namespace

std::optional<Row> chooseTreatmentPlan(QWidget* context, ClinicRepo& repo, qint64 patientId)
{
    Rows plans;
    try {
        plans = repo.listCases(patientId);
    } catch (const std::exception& error) {
        Snackbar::showFailure(context, error);
        return std::nullopt;
    }
    if (plans.isEmpty()) {
        Snackbar::showMessage(context, QStringLiteral("أضف أولاً خطة علاج وحدِّد الطبيب المعالج"));
        return std::nullopt;
    }
    if (plans.size() == 1)
        return plans.first();

    // Nothing when the screen closed meanwhile: the dialog went with it.
    return runModal(new TreatmentPlanChooserDialog(plans, context),
                    [](const TreatmentPlanChooserDialog& closed) { return closed.chosenPlan(); });
}

TreatmentPlanChooserDialog::TreatmentPlanChooserDialog(const Rows& plans, QWidget* parent)
    : DialogScaffold(QStringLiteral("اختر خطة العلاج"), 480, parent), list_(new CardListView(planOption, this))
{
    setObjectName(QStringLiteral("treatmentPlanChooser"));
    list_->setObjectName(QStringLiteral("planOptions"));
    list_->setRows(plans);
    // Tall enough for a few plans; beyond that the list scrolls by itself.
    const int rowHeight = list_->view()->sizeHintForRow(0);
    list_->setFixedHeight(rowHeight * qMin(int(plans.size()), kVisiblePlans) + 8);
    contentLayout()->setContentsMargins(12, 0, 12, 0);
    contentLayout()->addWidget(list_);
    connect(list_, &CardListView::rowActivated, this, [this](const Row& plan) {
        chosen_ = plan;
        accept();
    });
    addCancelButton();
}

} // namespace clinic
