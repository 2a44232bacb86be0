/*
 * Shows what is linked to one treatment plan as four boxes: invoices, visits, receipts and lab
 * orders. The constructor puts up a progress bar and reads nothing; the first load() reads the
 * four lists, removes the bar and builds the boxes, and later calls do nothing. A box turns its
 * rows into lines through the line function it is given, shows up to kShownRows of them and sums
 * up the rest in a closing line.
 */
#include "ui/screens/patient_detail/plan_linked_movements.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/plan_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/linear_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace clinic {

namespace {

constexpr int kSectionWidth = 360;
constexpr int kSectionPadding = 14;

// A missing number becomes a dash, so the line still starts with something; the date and the total
// follow.
QString invoiceLine(const Row& invoice)
{
    return orDash(text(invoice, QStringLiteral("inv_no"))) + QStringLiteral(" • ") + text(invoice, QStringLiteral("dt")) +
           QStringLiteral(" • ") + moneyInRtlText(number(invoice, QStringLiteral("total")));
}

QString visitLine(const Row& visit)
{
    return orDash(text(visit, QStringLiteral("visit_no"))) + QStringLiteral(" • ") + text(visit, QStringLiteral("dt")) +
           QStringLiteral(" • الطبيب: ") + orDash(text(visit, QStringLiteral("doctor_name")));
}

QString receiptLine(const Row& receipt)
{
    return orDash(text(receipt, QStringLiteral("receipt_no"))) + QStringLiteral(" • ") + text(receipt, QStringLiteral("dt")) +
           QStringLiteral(" • ") + moneyInRtlText(number(receipt, QStringLiteral("amount")));
}

// The order may have no visit, in which case a dash stands after the visit caption.
QString labOrderLine(const Row& order)
{
    return orDash(text(order, QStringLiteral("order_no"))) + QStringLiteral(" • ") + text(order, QStringLiteral("work_type")) +
           QStringLiteral(" • ") + text(order, QStringLiteral("status")) + QStringLiteral(" • جلسة: ") +
           orDash(text(order, QStringLiteral("visit_no")));
}

} // namespace

// The box is built once and keeps neither the rows nor lineOf, so new data needs a new section.
PlanMovementSection::PlanMovementSection(const QString& label, const QString& icon, const Rows& rows,
                                         const QString& emptyText, const std::function<QString(const Row&)>& lineOf,
                                         QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("planMovementSection"));
    // The fixed width lets the lines be cut to length here, before any layout has run.
    setFixedWidth(kSectionWidth);
    makeBorderedBox(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSectionPadding, 12, kSectionPadding, 12);
    column->setSpacing(6);

    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(AppTheme::icon(icon).pixmap(20, 20));
    // The count is of all rows, including those beyond kShownRows that get no line of their own.
    QLabel* heading = planLabel(label + QStringLiteral(" (") + QString::number(rows.size()) + QLatin1Char(')'),
                                   AppTheme::font(14, QFont::Bold), colors::onSurface, this);
    heading->setObjectName(QStringLiteral("sectionHeading"));
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(iconLabel);
    headingRow->addWidget(heading, 1);
    column->addLayout(headingRow);

    const QFont small = AppTheme::font(12);
    if (rows.isEmpty()) {
        QLabel* empty = planLabel(emptyText, small, colors::muted, this);
        empty->setObjectName(QStringLiteral("sectionLine"));
        column->addWidget(empty);
    }
    const QFont lineFont = AppTheme::font(13);
    const QFontMetrics metrics(lineFont);
    // The room left for text is 360 - 2 * 14 - 2 = 330 pixels.
    const int lineWidth = kSectionWidth - 2 * kSectionPadding - 2;
    for (int i = 0; i < rows.size() && i < kShownRows; ++i) {
        // A longer text is cut and ends in an ellipsis, so an entry stays on one line. The metrics
        // must come from the font the label is drawn in, or the cut would fall in the wrong place.
        QLabel* line = planLabel(metrics.elidedText(lineOf(rows[i]), Qt::ElideRight, lineWidth), lineFont,
                                    colors::onSurface, this);
        line->setObjectName(QStringLiteral("sectionLine"));
        column->addWidget(line);
    }
    // With three rows more than kShownRows the line says 3; with exactly kShownRows rows it is
    // left out.
    if (rows.size() > kShownRows) {
        QLabel* more = planLabel(QStringLiteral("و ") + QString::number(rows.size() - kShownRows) +
                                        QStringLiteral(" حركة أخرى..."),
                                    small, colors::muted, this);
        more->setObjectName(QStringLiteral("sectionLine"));
        column->addWidget(more);
    }
    column->addStretch(1);
}

// Collects the texts by object name: the heading, then the entries, the empty notice or the
// closing line, since they share the name "sectionLine". The entries come back as shown, so a long
// one is already cut. The constructor makes the heading in every case, which is why the result of
// findChild is used without a check.
QStringList PlanMovementSection::shownLines() const
{
    QStringList lines{findChild<QLabel*>(QStringLiteral("sectionHeading"))->text()};
    for (const QLabel* line : findChildren<QLabel*>(QStringLiteral("sectionLine")))
        lines << line->text();
    return lines;
}

TreatmentPlanLinkedMovements::TreatmentPlanLinkedMovements(ClinicRepo& repo, qint64 patientId, qint64 caseId,
                                                           QWidget* parent)
    : QWidget(parent), repo_(repo), patientId_(patientId), caseId_(caseId), layout_(new QVBoxLayout(this)),
      progress_(new LinearProgress(this))
{
    setObjectName(QStringLiteral("planLinkedMovements"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(10);
    layout_->addWidget(progress_);
}

void TreatmentPlanLinkedMovements::load()
{
    if (loaded_)
        return;
    // Set before the reads, so a failed load is not tried again and a second call cannot add
    // another heading and set of boxes.
    loaded_ = true;
    // Declared outside the try block because the sections below are built from them after a
    // failure as well.
    Rows invoices, receipts, visits, labOrders;
    try {
        invoices = repo_.listInvoices(patientId_, caseId_);
        receipts = repo_.listReceipts(patientId_, caseId_);
        visits = repo_.listVisits(patientId_, caseId_);
        labOrders = repo_.listLabOrders(patientId_, caseId_);
    } catch (const std::exception&) {
        // A failed read shows four empty sections.
        invoices.clear();
        // When a later read throws, the lists before it are already filled; clearing all of them
        // keeps a partial result from appearing beside empty sections.
        receipts.clear();
        visits.clear();
        labOrders.clear();
    }
    // Deleting the bar also takes it out of the layout, so the heading moves up to its place. It
    // goes after a failed read too.
    delete progress_;
    progress_ = nullptr;

    auto* heading = new QLabel(QStringLiteral("الحركات المرتبطة بخطة العلاج"), this);
    heading->setFont(AppTheme::font(15, QFont::Bold));
    layout_->addWidget(heading);
    // A separate widget carries the flow layout, since this widget's own layout is the vertical
    // one. The boxes have equal fixed widths, so they fill a row and wrap according to the room
    // there is.
    auto* sections = new QWidget(this);
    auto* flow = new FlowLayout(sections, 12);
    flow->addWidget(new PlanMovementSection(QStringLiteral("الفواتير"), QStringLiteral("receipt_long"), invoices,
                                            QStringLiteral("لا يوجد فواتير على هذه الخطة"), invoiceLine, sections));
    flow->addWidget(new PlanMovementSection(QStringLiteral("الجلسات"), QStringLiteral("medical_information"), visits,
                                            QStringLiteral("لا يوجد جلسات على هذه الخطة"), visitLine, sections));
    flow->addWidget(new PlanMovementSection(QStringLiteral("القبض"), QStringLiteral("payments"), receipts,
                                            QStringLiteral("لا يوجد قبض على هذه الخطة"), receiptLine, sections));
    flow->addWidget(new PlanMovementSection(QStringLiteral("المعمل"), QStringLiteral("biotech"), labOrders,
                                            QStringLiteral("لا يوجد طلبات معمل على هذه الخطة"), labOrderLine, sections));
    layout_->addWidget(sections);
}

} // namespace clinic
