#include "ui/screens/patient_detail/patient_file_tab.h"

#include "ui/screens/patient_detail/plan_editors.h"
#include "ui/screens/patient_detail/treatment_plan_chooser.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/floating_action.h"
#include "ui/widgets/snackbar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace clinic {

PatientFileTab::PatientFileTab(const PatientFileContext& file, QWidget* parent) : QWidget(parent), file_(file) {}

void PatientFileTab::refresh()
{
    stale_ = true;
    if (!isVisible())
        return;   // read when the tab is next shown
    stale_ = false;
    showLoading();
    // The progress shows first; the read runs right after that paint. A later refresh
    // supersedes a read still waiting.
    runAfterNextPaint(this, [this, generation = ++generation_] {
        if (generation != generation_)
            return;
        ++reads_;
        read();
    });
}

void PatientFileTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_)
        refresh();
}

void PatientFileTab::reloadFile() const
{
    if (file_.reload)
        file_.reload();
}

void PatientFileTab::afterChange(bool changed)
{
    if (changed)
        reloadFile();   // this tab reads again with the rest
    else
        refresh();
}

void PatientFileTab::openPlanEditor(ClinicRepo::PlanDocument document)
{
    const std::optional<Row> plan = chooseTreatmentPlan(this, repo(), patientId());
    if (!plan)
        return;
    QPointer<PatientFileTab> self = this;
    clinic::openPlanEditor(this, repo(), patientId(), integer(*plan, QStringLiteral("id")),
                           text(*plan, QStringLiteral("doctor_name")), document, [self](bool saved) {
                               if (self)
                                   self->afterChange(saved);
                           });
}

QPushButton* PatientFileTab::setFloatingAction(const QString& icon, const QString& label, const QString& objectName)
{
    auto* button = new FloatingActionButton(this);
    button->setAction(icon, label, objectName);
    return button;
}

PatientListTab::PatientListTab(const PatientFileContext& file, CardTextOf cardOf, const QString& emptyText, QWidget* parent)
    : PatientFileTab(file, parent), list_(new CardListView(std::move(cardOf), this))
{
    list_->setEmptyText(emptyText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(list_);
}

void PatientListTab::showLoading()
{
    list_->setLoading();
}

void PatientListTab::read()
{
    Rows rows;
    try {
        rows = fetch();
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // and the list reads as empty
    }
    list_->setRows(std::move(rows));
}

} // namespace clinic
