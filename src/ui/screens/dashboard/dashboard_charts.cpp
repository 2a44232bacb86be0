/*
 * Stacks a row of period buttons above three charts and fills the charts from the repository. A
 * click on a period goes through choosePeriod, which renames the charts at once and queues a read
 * of the two that follow the period, while readFigures reads all three immediately. Both raise
 * generation_, so a queued read overtaken by a later choice or by readFigures finds its number out
 * of date and does nothing. The constructor only builds and titles the charts; their figures wait
 * for a call to readFigures.
 */
#include "ui/screens/dashboard/dashboard_charts.h"

#include "ui/screens/dashboard/dashboard_chart_cards.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace clinic {

namespace {

// Below this width the two charts of the second row stand one under the other.
constexpr int kSideBySideWidth = 860;

struct PeriodChoice {
    DashboardCharts::Period period;
    const char* label;
    const char* span;   // as the charts' titles say it
};
// The buttons appear in this order, and choiceOf falls back to the last entry, so reordering the
// table changes both.
const PeriodChoice kPeriods[] = {
    {DashboardCharts::Period::ThisMonth, "هذا الشهر", "هذا الشهر"},
    {DashboardCharts::Period::ThreeMonths, "3 أشهر", "آخر 3 أشهر"},
    {DashboardCharts::Period::TwelveMonths, "12 شهراً", "آخر 12 شهراً"},
};

const PeriodChoice& choiceOf(DashboardCharts::Period period)
{
    for (const PeriodChoice& choice : kPeriods) {
        if (choice.period == period)
            return choice;
    }
    return kPeriods[std::size(kPeriods) - 1];
}

void markChosen(QAbstractButton* button, bool chosen)
{
    AppTheme::setButtonKind(button, chosen ? AppTheme::ButtonKind::Tonal : AppTheme::ButtonKind::Text);
}

} // namespace

// TwelveMonths leaves the switch and gets 12, as would a value outside the enum, which matches the
// entry choiceOf falls back to.
int DashboardCharts::monthsOf(Period period)
{
    switch (period) {
    case Period::ThisMonth: return 1;
    case Period::ThreeMonths: return 3;
    case Period::TwelveMonths: break;
    }
    return 12;
}

DashboardCharts::DashboardCharts(ClinicRepo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("dashboardCharts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    monthly_ = new MonthlyMoneyChart(this);
    daily_ = new DailyCollectionsChart(this);
    procedures_ = new TopProceduresChart(this);

    column->addWidget(periodChoice());
    column->addWidget(monthly_);
    secondRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    secondRow_->setSpacing(12);
    secondRow_->addWidget(daily_, 1);
    secondRow_->addWidget(procedures_, 1);
    column->addLayout(secondRow_);
    nameCharts();
}

QWidget* DashboardCharts::periodChoice()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("chartPeriods"));
    bar->setAccessibleName(QStringLiteral("فترة الرسوم البيانية"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("الأداء المالي والعلاجي"), bar);
    heading->setFont(AppTheme::font(16, QFont::Bold));
    row->addWidget(heading);
    row->addStretch(1);
    auto* caption = new QLabel(QStringLiteral("الفترة:"), bar);
    caption->setFont(AppTheme::font(14));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
    row->addWidget(caption);

    periods_ = new QButtonGroup(this);
    periods_->setExclusive(true);
    for (const PeriodChoice& choice : kPeriods) {
        auto* button = new QPushButton(QString::fromUtf8(choice.label), bar);
        button->setObjectName(QStringLiteral("chartPeriod%1").arg(monthsOf(choice.period)));
        button->setAccessibleName(QStringLiteral("الفترة: ") + QString::fromUtf8(choice.span));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // The button of the current period starts checked, and the signal is connected only after
        // the loop, so building the row starts no read.
        button->setChecked(choice.period == period_);
        markChosen(button, choice.period == period_);
        periods_->addButton(button, int(choice.period));
        row->addWidget(button);
    }
    // One click toggles two buttons of the exclusive group: the old one reports unchecked and only
    // changes its look, the new one reports checked and moves the period. Button ids are the
    // Period values, so the id converts straight back.
    connect(periods_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        markChosen(periods_->button(id), checked);
        if (checked)
            choosePeriod(Period(id));
    });
    return bar;
}

void DashboardCharts::nameCharts()
{
    const QString span = QString::fromUtf8(choiceOf(period_).span);
    monthly_->setTitle(QStringLiteral("الفواتير والتحصيل ورصيد المرضى — ") + span);
    // The daily title is built from kDays, so a change of period leaves its text the same.
    daily_->setTitle(QStringLiteral("التحصيل اليومي — آخر %1 يوماً").arg(kDays));
    procedures_->setTitle(QStringLiteral("الإجراءات الأكثر تنفيذاً وإيرادها — ") + span);
}

void DashboardCharts::choosePeriod(Period period)
{
    if (period == period_)
        return;
    period_ = period;
    nameCharts();
    // The choice paints before the read; a quicker second choice replaces this read.
    const int generation = ++generation_;
    // Two choices before the next paint queue, say, generations 5 and 6: the first callback finds
    // generation_ at 6 and skips its queries, the second reads.
    runAfterNextPaint(this, [this, generation] {
        if (generation == generation_)
            readPeriodFigures();
    });
}

void DashboardCharts::readFigures()
{
    // Drops a period read still queued, since both period charts are read here anyway.
    ++generation_;
    readDailyFigures();
    readPeriodFigures();
}

void DashboardCharts::readPeriodFigures()
{
    const int months = monthsOf(period_);
    // Each chart has its own try block, so a failed query shows in that chart and the other is
    // still read.
    try {
        monthly_->showFigures(repo_.monthlyMoney(months));
    } catch (const std::exception& error) {
        monthly_->showFailure(error);
    }
    try {
        procedures_->showFigures(repo_.topProcedures(months, kTopProcedures));
    } catch (const std::exception& error) {
        procedures_->showFailure(error);
    }
    // Goes up even when a chart shows its failure. readFigures reads the daily chart first, so by
    // now all three have been handled.
    ++figuresShown_;
}

void DashboardCharts::readDailyFigures()
{
    try {
        daily_->showFigures(repo_.dailyCollections(kDays));
    } catch (const std::exception& error) {
        daily_->showFailure(error);
    }
}

void DashboardCharts::resizeEvent(QResizeEvent* event)
{
    // LeftToRight is mirrored in a right-to-left window: the first chart stands at the right.
    const QBoxLayout::Direction direction =
        event->size().width() >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (secondRow_->direction() != direction)
        secondRow_->setDirection(direction);
    QWidget::resizeEvent(event);
}

} // namespace clinic
