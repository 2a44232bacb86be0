/*
 * Shows one patient's visits as cards and opens the chosen one. fetch supplies the rows and
 * visitCard turns a row into the card's text. Activating a card leads to openVisit, which reads
 * the visit and its items by id, runs the view over the window and then refreshes the list. The
 * floating button goes to the plan editor instead.
 */
#include "ui/screens/patient_detail/visits_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/visit_view_dialog.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/snackbar.h"

#include <QPointer>
#include <QPushButton>

namespace clinic {

VisitsTab::VisitsTab(const PatientFileContext& file, QWidget* parent)
    : PatientListTab(file, visitCard, QStringLiteral("لا يوجد جلسات"), parent)
{
    setObjectName(QStringLiteral("visitsTab"));
    list()->setObjectName(QStringLiteral("visitsList"));
    connect(list(), &CardListView::rowActivated, this, [this](const Row& visit) { openVisit(visit); });
    QPushButton* add = setFloatingAction(QStringLiteral("add"), QStringLiteral("جلسة جديدة"), QStringLiteral("newVisitButton"));
    connect(add, &QPushButton::clicked, this, [this] { openPlanEditor(ClinicRepo::PlanDocument::Visit); });
}

// Static because the constructor passes it to the base class before this object exists as a
// VisitsTab.
CardText VisitsTab::visitCard(const Row& visit)
{
    const QString invoiceNo = text(visit, QStringLiteral("invoice_no"));
    CardText card;
    card.title = text(visit, QStringLiteral("visit_no")) + QStringLiteral("  •  ") + text(visit, QStringLiteral("dt"));
    card.subtitle = QStringLiteral("خطة العلاج: ") + orDash(text(visit, QStringLiteral("case_title"))) +
                    QStringLiteral(" • الفاتورة: ") + (invoiceNo.isEmpty() ? QStringLiteral("بدون") : invoiceNo) +
                    QStringLiteral(" • الطبيب: ") + text(visit, QStringLiteral("doctor_name"));
    // The test is for null, not for zero: a visit without an invoice total shows no amount, while
    // a total of 0 is still printed.
    if (!visit.value(QStringLiteral("invoice_total")).isNull())
        card.trailing = moneyInRtlText(number(visit, QStringLiteral("invoice_total")));
    card.leadingIcon = QStringLiteral("event_note");
    return card;
}

Rows VisitsTab::fetch() const
{
    return repo().listVisits(patientId());
}

void VisitsTab::openVisit(const Row& listed)
{
    const qint64 visitId = integer(listed, QStringLiteral("id"));
    Rows items;
    Row visit;
    // Both reads finish before the view opens, so a failure in either one shows the message and
    // opens nothing.
    try {
        items = repo().visitItems(visitId);
        visit = repo().getVisit(visitId);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // the tab stays as it was
        return;
    }
    // When the id yields no row, the listed row stands in, so the view still has a visit to show.
    if (visit.isEmpty())
        visit = listed;
    // Over the window: an order placed or received in the view reloads the file, and this tab
    // with it, while the view stays open.
    QPointer<VisitsTab> self = this;
    VisitViewDialog::view(window(), repo(), visit, items, fileReload());
    if (self)
        self->refresh();
}

} // namespace clinic
