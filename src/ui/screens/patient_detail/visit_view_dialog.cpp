/*
 * Shows a recorded visit and lets a lab order be placed from it. The facts, note and lines are
 * drawn from the rows given at opening, while the lab orders are read from the repository. Placing
 * an order and receiving one both end in the same refresh, which reads the facts and orders again
 * and then calls the opener's callback. The note and the lines are not read again while the dialog
 * is open.
 */
#include "ui/screens/patient_detail/visit_view_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/document_lines.h"
#include "ui/screens/patient_detail/lab_order_request_dialog.h"
#include "ui/screens/patient_detail/lab_order_lines.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace clinic {

namespace {

// The parent must not be null, as its layout direction is read here, once. visualAlignment turns
// AlignLeft into AlignRight under a right-to-left parent and adds AlignAbsolute, which stops the
// label from mirroring it again by the direction of its own text.
QLabel* label(const QString& text, const QFont& font, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(QStyle::visualAlignment(parent->layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}


// "التاريخ: …   الفاتورة: …   قيمة الفاتورة: …   الطبيب: …"
QString factsOf(const Row& visit)
{
    // Trimmed so that a number made of spaces counts as no invoice and gets the words for that
    // instead of a blank.
    const QString invoiceNo = text(visit, QStringLiteral("invoice_no")).trimmed();
    QStringList facts{QStringLiteral("التاريخ: ") + isolatedLtr(text(visit, QStringLiteral("dt"))),
                      QStringLiteral("الفاتورة: ") + (invoiceNo.isEmpty() ? QStringLiteral("لم تنشأ فاتورة") : isolatedLtr(invoiceNo))};
    // Tested for null separately from the number: a missing total is left out, while a total of
    // zero is still shown as an amount.
    if (!visit.value(QStringLiteral("invoice_total")).isNull())
        facts << QStringLiteral("قيمة الفاتورة: ") + moneyInRtlText(number(visit, QStringLiteral("invoice_total")));
    facts << QStringLiteral("الطبيب: ") + orDash(text(visit, QStringLiteral("doctor_name")));
    return facts.join(QStringLiteral("     "));
}

} // namespace

// Of the visit row only the id is kept. Later steps read the visit again by that id, so they work
// on current values and not on the row the dialog was opened with.
VisitViewDialog::VisitViewDialog(ClinicRepo& repo, const Row& visit, const Rows& items,
                                 std::function<void()> fileChanged, QWidget* parent)
    : DialogScaffold(QStringLiteral("جلسة ") + text(visit, QStringLiteral("visit_no")), 860, parent),
      repo_(repo),
      visitId_(integer(visit, QStringLiteral("id"))),
      fileChanged_(std::move(fileChanged))
{
    setObjectName(QStringLiteral("visitViewDialog"));
    // The widget that carries the content layout, used as parent for what is added to it.
    QWidget* body = contentLayout()->parentWidget();

    facts_ = label(factsOf(visit), AppTheme::font(14), body);
    facts_->setObjectName(QStringLiteral("visitFacts"));
    contentLayout()->addWidget(facts_);
    const QString note = text(visit, QStringLiteral("note")).trimmed();
    if (!note.isEmpty())
        contentLayout()->addWidget(label(QStringLiteral("ملاحظة: ") + note, AppTheme::font(14), body));

    auto* itemsHead = new QHBoxLayout;
    itemsHead->addWidget(label(QStringLiteral("بنود الجلسة"), AppTheme::font(16, QFont::Bold), body), 1);
    auto* order = new QPushButton(AppTheme::icon(QStringLiteral("science")), QStringLiteral("طلب معمل من الجلسة"), body);
    order->setObjectName(QStringLiteral("orderFromVisitButton"));
    order->setIconSize(QSize(18, 18));
    // Qt makes push buttons in a QDialog auto-default, so Enter could press this one; turning that
    // off keeps the key from starting an order.
    order->setAutoDefault(false);
    AppTheme::setButtonKind(order, AppTheme::ButtonKind::Tonal);
    itemsHead->addWidget(order);
    contentLayout()->addLayout(itemsHead);

    auto* itemList = new DocumentLineList(body);
    itemList->setObjectName(QStringLiteral("visitItemLines"));
    itemList->setLines(documentItemLines(items));
    // Every line at its own height: the dialog's scrolling is the only one.
    contentLayout()->addWidget(itemList);

    contentLayout()->addWidget(label(QStringLiteral("طلبات المعمل المرتبطة بهذه الجلسة"), AppTheme::font(16, QFont::Bold), body));
    // The first function supplies the orders and is called again on later reloads, so it asks the
    // repository each time instead of holding rows. The second writes the text of one order, with
    // a dash when it has no invoice number.
    labOrders_ = new LabOrderLines(
        repo_, [this] { return repo_.listLabOrdersForVisit(visitId_); },
        [](const Row& order) {
            return text(order, QStringLiteral("work_type")) + QStringLiteral(" • الحالة: ") + text(order, QStringLiteral("status")) +
                   QStringLiteral(" • الفاتورة: ") + orDash(text(order, QStringLiteral("invoice_no")));
        },
        body);
    labOrders_->setEmptyText(QStringLiteral("لا توجد طلبات معمل من هذه الجلسة"));
    contentLayout()->addWidget(labOrders_);

    addCancelButton(QStringLiteral("إغلاق"), QStringLiteral("closeButton"));
    connect(order, &QPushButton::clicked, this, &VisitViewDialog::orderFromVisit);
    connect(labOrders_, &LabOrderLines::orderReceived, this, &VisitViewDialog::changed);
    // The first filling calls reload() directly and not changed(), which would tell the opener of
    // a change when nothing has changed yet.
    labOrders_->reload();
}

void VisitViewDialog::view(QWidget* parent, ClinicRepo& repo, const Row& visit, const Rows& items,
                           std::function<void()> fileChanged)
{
    runModal(new VisitViewDialog(repo, visit, items, std::move(fileChanged), parent));
}

// Runs in three steps: read the invoice's standing, ask the user, create the order. Leaving at any
// of them skips changed(), so the dialog and the opener refresh only after an order was recorded.
void VisitViewDialog::orderFromVisit()
{
    // The visit's invoice as it stands now: one paid in part or printed meanwhile is asked about.
    std::optional<ClinicRepo::InvoiceStanding> invoice;
    // A failed read ends the attempt. Going on with an empty standing would look the same to the
    // request dialog as a visit that has no invoice.
    try {
        const Row visit = repo_.getVisit(visitId_);
        if (!visit.value(QStringLiteral("invoice_id")).isNull())
            invoice = repo_.invoiceStanding(integer(visit, QStringLiteral("invoice_id")));
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    const std::optional<LabOrderRequestDialog::VisitOrder> order = LabOrderRequestDialog::createForVisit(this, repo_, invoice);
    // Covers both a cancelled dialog and an accepted request that places no order; neither is
    // reported as an error.
    if (!order || !order->request.placesOrder())
        return;
    // A reference into `order`, which therefore has to stay alive until the order is created.
    const ClinicRepo::LabOrderRequest& request = order->request;
    try {
        // The charge comes from the request dialog's answer and is passed on untouched, next to
        // the lab's cost, which is a separate figure.
        repo_.createLabOrderForVisit(visitId_, request.labId, request.workType.trimmed(), request.cost,
                                     request.note.trimmed(), order->charge);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    changed();
}

// Also the slot for a received order. The change is already recorded when this runs, so a failure
// to read the visit is reported but does not stop the later steps: the orders are still reloaded
// and the opener is still told.
void VisitViewDialog::changed()
{
    // An order placed here raised the visit's invoice (or made one): its figures are read again.
    try {
        const Row visit = repo_.getVisit(visitId_);
        // An empty row means the visit was not found; the old facts then stay instead of being
        // replaced by blanks.
        if (!visit.isEmpty())
            facts_->setText(factsOf(visit));
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
    }
    labOrders_->reload();
    // The callback may be empty, and calling an empty std::function throws. It comes last, after
    // the dialog's own figures have been refreshed.
    if (fileChanged_)
        fileChanged_();
}

} // namespace clinic
