/*
 * The first show of a tab calls the virtual refresh(), and the override decides how the content is
 * read. The base makes a ReadWhenShown around showLoading() and read() at its first refresh;
 * PatientListTab sends refresh() and reads() to its CardListHost instead, so its reader_ stays
 * null. Changes come back through afterChange(), which reloads the whole file or refreshes this
 * tab alone.
 */
#include "ui/screens/patient_detail/patient_file_tab.h"

#include "ui/screens/patient_detail/plan_editors.h"
#include "ui/screens/patient_detail/treatment_plan_chooser.h"
#include "ui/widgets/card_list_host.h"
#include "ui/widgets/floating_action.h"
#include "ui/widgets/read_when_shown.h"

#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace clinic {

PatientFileTab::PatientFileTab(const PatientFileContext& file, QWidget* parent) : QWidget(parent), file_(file) {}

void PatientFileTab::refresh()
{
    if (!reader_)
        reader_ = new ReadWhenShown(this, [this] { showLoading(); }, [this] { read(); });
    reader_->request();
}

int PatientFileTab::reads() const
{
    return reader_ ? reader_->reads() : 0;
}

void PatientFileTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!std::exchange(shown_, true))
        refresh();   // the first read; later shows read when a refresh asked for it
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
    // Leaving the chooser without a plan changes nothing, so neither a reload nor a refresh
    // follows.
    if (!plan)
        return;
    // The editor reports back later, when this tab may already be destroyed; the QPointer is null
    // by then and the result is dropped.
    QPointer<PatientFileTab> self = this;
    // The clinic:: prefix is needed: inside the class the member of the same name hides the free
    // function.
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

// The page read calls fetch(), which is pure virtual here, so it must not run until the derived
// constructor has finished.
PatientListTab::PatientListTab(const PatientFileContext& file, CardTextOf cardOf, const QString& emptyText, QWidget* parent)
    : PatientFileTab(file, parent), host_(new CardListHost(std::move(cardOf), emptyText, this))
{
    // One patient's documents are few: read whole.
    host_->setPageRead(CardListModel::whole([this] { return fetch(); }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host_);
}

CardListView* PatientListTab::list() const
{
    return host_->list();
}

void PatientListTab::refresh()
{
    host_->refresh();
}

int PatientListTab::reads() const
{
    return host_->reads();
}

} // namespace clinic
