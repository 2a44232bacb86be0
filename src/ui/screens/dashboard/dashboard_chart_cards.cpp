/*
 * Draws money per month, collections per day and the procedures carried out most, from lists given
 * to showFigures(). Each constructor builds its series, axes and hover connections once;
 * showFigures() then only replaces values, ranges, description and note. Qt Charts counts
 * positions from the left or the bottom, so the lists are drawn in reverse through itemAt().
 * Tooltips go through the same mapping over the stored list, which is how a hovered bar finds its
 * own figures, and why shown_ is set before anything is drawn.
 */
#include "ui/screens/dashboard/dashboard_chart_cards.h"

#include "core/format/format.h"
#include "ui/screens/appointments/book_layout.h"
#include "ui/theme/app_theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace clinic {

namespace {

// Under the days' bars, a name every this many days, the first a little in from the edge:
// Qt Charts leaves out a name that would stick out of the chart.
constexpr int kDayLabelStep = 5;
// Counted from the left edge, position 0 being the first bar there.
constexpr int kFirstDayLabel = 2;
// Ten procedures' names one under the other need this height to all show.
constexpr int kProceduresHeight = 370;
// Longer procedure names are cut, so the bars keep their room.
constexpr int kLongestName = 24;

// The set has no owner yet; the series it is appended to takes it over. The border gets the bar's
// colour so that no outline of another colour shows.
QBarSet* barSet(const QString& label, QRgb color)
{
    auto* set = new QBarSet(label);
    set->setColor(QColor(color));
    set->setBorderColor(QColor(color));
    return set;
}

void setValues(QBarSet* set, const QList<qreal>& values)
{
    // Changes the values within the same set. A new set would lose the hover connection made in
    // the constructor.
    set->remove(0, set->count());
    set->append(values);
}

// Positions run from the left; a right-to-left reader starts at the right, with the first
// (oldest) item there.
qsizetype itemAt(int position, qsizetype count)
{
    // With 12 items, position 0 gives item 11 and position 11 gives item 0; a position outside the
    // chart is held to the nearest end. The inner max keeps the upper bound from falling below 0
    // for an empty list, where clamp would be undefined. The result is then 0, which is no valid
    // index, so callers test for an empty list first.
    return std::clamp<qsizetype>(count - 1 - position, 0, std::max<qsizetype>(count - 1, 0));
}

QString dayText(const QDate& day)
{
    return QString::number(day.day()) + QLatin1Char(' ') + arabicMonthName(day);
}

QString shortName(const QString& name)
{
    // A name of 24 characters stays whole; one of 30 keeps its first 23, less any space at the
    // end, plus the ellipsis, so the result never exceeds kLongestName.
    return name.size() > kLongestName ? name.left(kLongestName - 1).trimmed() + QStringLiteral("…") : name;
}

} // namespace

QString arabicMonthName(const QDate& day)
{
    static const QString names[] = {
        QStringLiteral("يناير"), QStringLiteral("فبراير"), QStringLiteral("مارس"),   QStringLiteral("أبريل"),
        QStringLiteral("مايو"),  QStringLiteral("يونيو"),  QStringLiteral("يوليو"),  QStringLiteral("أغسطس"),
        QStringLiteral("سبتمبر"), QStringLiteral("أكتوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر")};
    // Months count from 1, the array from 0. An invalid date has month 0 and would index before
    // the array, hence the test.
    return day.isValid() ? names[day.month() - 1] : QString();
}

QString arabicMonthAndYear(const QDate& day)
{
    return arabicMonthName(day) + QLatin1Char(' ') + QString::number(day.year());
}

// ---- Money per month --------------------------------------------------------------------

MonthlyMoneyChart::MonthlyMoneyChart(QWidget* parent) : ChartCard(QStringLiteral("monthlyChart"), parent)
{
    invoiced_ = barSet(QStringLiteral("المفوتر"), colors::primary);
    collected_ = barSet(QStringLiteral("المحصّل"), colors::secondary);
    auto* bars = new QBarSeries;
    bars->append(invoiced_);
    bars->append(collected_);
    bars->setBarWidth(0.7);

    outstanding_ = new QLineSeries;
    outstanding_->setName(QStringLiteral("رصيد المرضى في آخر الشهر"));
    QPen line(QColor(colors::orange));
    line.setWidthF(2.5);
    outstanding_->setPen(line);
    outstanding_->setPointsVisible(true);

    // Series and axes all have to be in the chart before the attachAxis() calls below can tie them
    // together.
    chart()->addSeries(bars);
    chart()->addSeries(outstanding_);
    months_ = new QBarCategoryAxis;
    addAxis(months_, Qt::AlignBottom);
    months_->setGridLineVisible(false);
    amounts_ = new QValueAxis;
    addAxis(amounts_, Qt::AlignRight);
    // The balances have a scale of their own on the left, since they can be far larger or smaller
    // than one month's money. Its grid is hidden so that only the lines of the right-hand scale
    // cross the chart.
    balances_ = new QValueAxis;
    addAxis(balances_, Qt::AlignLeft);
    balances_->setGridLineVisible(false);
    // Orange like the line it measures, which tells the reader which scale belongs to it. Set
    // after addAxis(), which would paint the labels in the muted colour.
    balances_->setLabelsColor(QColor(colors::orange));
    bars->attachAxis(months_);
    bars->attachAxis(amounts_);
    outstanding_->attachAxis(months_);
    outstanding_->attachAxis(balances_);

    // One function serves both bar sets; the pointer to member says which amount of the month to
    // show. The label is copied when connecting, while the month is looked up at each hover and so
    // follows the latest figures.
    const auto tipOf = [this](QBarSet* set, double ClinicRepo::MonthMoney::*amount) {
        connect(set, &QBarSet::hovered, this, [this, label = set->label(), amount](bool hovered, int position) {
            const ClinicRepo::MonthMoney& month = monthAt(position);
            showTip(hovered, arabicMonthAndYear(month.month) + QLatin1Char('\n') + label + QStringLiteral(": ") +
                                 moneyInRtlText(month.*amount));
        });
    };
    tipOf(invoiced_, &ClinicRepo::MonthMoney::invoiced);
    tipOf(collected_, &ClinicRepo::MonthMoney::collected);
    connect(outstanding_, &QLineSeries::hovered, this, [this](const QPointF& point, bool hovered) {
        // A line reports a point along itself, not an index. Months lie at whole x values, so
        // rounding finds the nearest: 3.4 gives position 3.
        const ClinicRepo::MonthMoney& month = monthAt(qRound(point.x()));
        showTip(hovered, arabicMonthAndYear(month.month) + QStringLiteral("\nرصيد المرضى في آخر الشهر: ") +
                             moneyInRtlText(month.outstanding));
    });
}

const ClinicRepo::MonthMoney& MonthlyMoneyChart::monthAt(int position) const
{
    // A static blank, so that a reference can be returned even when there are no months. A
    // reference into shown_ holds only until the next showFigures().
    static const ClinicRepo::MonthMoney none;
    return shown_.isEmpty() ? none : shown_[itemAt(position, shown_.size())];
}

void MonthlyMoneyChart::showFigures(const QList<ClinicRepo::MonthMoney>& months)
{
    // First of all, because monthAt() reads shown_ in the loop below.
    shown_ = months;
    QStringList categories;
    QList<qreal> invoiced, collected;
    QList<QPointF> balance;
    QStringList description;
    // Walks the positions from left to right, so January, February, March are gathered as March,
    // February, January, with January at x = 2.
    for (int position = 0; position < months.size(); ++position) {
        const ClinicRepo::MonthMoney& month = monthAt(position);
        categories << arabicMonthName(month.month);
        invoiced << month.invoiced;
        collected << month.collected;
        // A bar category is centred on its whole number, so this x puts the point over the middle
        // of its month's bars.
        balance << QPointF(position, month.outstanding);
    }
    // The description follows the list's own order, not the mirrored one of the drawing.
    for (const ClinicRepo::MonthMoney& month : months)
        description << arabicMonthAndYear(month.month) + QStringLiteral(": المفوتر ") + moneyInRtlText(month.invoiced) +
                           QStringLiteral("، المحصّل ") + moneyInRtlText(month.collected) + QStringLiteral("، رصيد المرضى ") +
                           moneyInRtlText(month.outstanding);
    // The axis takes each name once, and these names carry no year, so the months given must
    // differ in name, as up to twelve in a row do.
    months_->setCategories(categories);
    setValues(invoiced_, invoiced);
    setValues(collected_, collected);
    outstanding_->replace(balance);

    const auto highest = [](const QList<qreal>& values) {
        // On an empty list max_element returns the end, which must not be dereferenced.
        return values.isEmpty() ? 0.0 : *std::max_element(values.cbegin(), values.cend());
    };
    // Both sets share this scale, so the higher of their two peaks sets its top and the bars stay
    // comparable.
    setAmountRange(amounts_, 0, std::max(highest(invoiced), highest(collected)));
    const auto [lowest, highestBalance] = std::minmax_element(
        balance.cbegin(), balance.cend(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    // The lowest balance is passed as well, so a negative one takes the scale below 0. For an
    // empty list both iterators are the end and are not read.
    setAmountRange(balances_, balance.isEmpty() ? 0 : lowest->y(), balance.isEmpty() ? 0 : highestBalance->y());
    describe(description.join(QStringLiteral("؛ ")));
    // An empty note brings the chart back if an earlier read had failed.
    showNote(QString());
}

// ---- Collections per day ----------------------------------------------------------------

DailyCollectionsChart::DailyCollectionsChart(QWidget* parent) : ChartCard(QStringLiteral("dailyChart"), parent)
{
    collected_ = barSet(QStringLiteral("التحصيل"), colors::green);
    auto* bars = new QBarSeries;
    bars->append(collected_);
    bars->setBarWidth(0.7);
    chart()->addSeries(bars);
    chart()->legend()->hide();

    // Not a bar category axis, which would want a name for every day: this one takes names only at
    // chosen positions.
    days_ = new QCategoryAxis;
    // Puts a name right at its value, under the bar; otherwise it would stand in the middle of the
    // stretch between two values.
    days_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    addAxis(days_, Qt::AlignBottom);
    days_->setGridLineVisible(false);
    days_->setTruncateLabels(false);
    amounts_ = new QValueAxis;
    addAxis(amounts_, Qt::AlignRight);
    bars->attachAxis(days_);
    bars->attachAxis(amounts_);

    connect(collected_, &QBarSet::hovered, this, [this](bool hovered, int position) {
        const ClinicRepo::DayCollections& day = dayAt(position);
        showTip(hovered, weekdayName(day.day) + QLatin1Char(' ') + dayText(day.day) + QLatin1Char(' ') +
                             QString::number(day.day.year()) + QStringLiteral("\nالتحصيل: ") + moneyInRtlText(day.collected));
    });
}

const ClinicRepo::DayCollections& DailyCollectionsChart::dayAt(int position) const
{
    static const ClinicRepo::DayCollections none;
    return shown_.isEmpty() ? none : shown_[itemAt(position, shown_.size())];
}

void DailyCollectionsChart::showFigures(const QList<ClinicRepo::DayCollections>& days)
{
    shown_ = days;
    QList<qreal> collected;
    for (int position = 0; position < days.size(); ++position)
        collected << dayAt(position).collected;
    setValues(collected_, collected);

    // The old names have to go first, since the axis ignores a name it already holds and a value
    // not above its last one. categoriesLabels() returns a list of its own, so removing during the
    // loop is fine.
    for (const QString& label : days_->categoriesLabels())
        days_->remove(label);
    days_->setStartValue(-0.5);
    // For 30 days the names stand at positions 2, 7, 12, 17, 22 and 27; the one at 2 is that of
    // item 27, counted from 0.
    for (int position = kFirstDayLabel; position < days.size(); position += kDayLabelStep)
        days_->append(dayText(dayAt(position).day), position);
    // Bars are centred on whole numbers, so half a step is added at either end: 30 days span -0.5
    // to 29.5 and the outer bars show in full.
    days_->setRange(-0.5, days.size() - 0.5);
    setAmountRange(amounts_, 0, collected.isEmpty() ? 0 : *std::max_element(collected.cbegin(), collected.cend()));

    QStringList description;
    for (const ClinicRepo::DayCollections& day : days) {
        // Days without collections are left out to keep the description short; a negative day is
        // still told.
        if (day.collected != 0)
            description << dayText(day.day) + QStringLiteral(": ") + moneyInRtlText(day.collected);
    }
    // When no day has an amount the description says so in words, while the chart itself stays in
    // view.
    describe(description.isEmpty() ? QStringLiteral("لا تحصيل في هذه الأيام") : description.join(QStringLiteral("؛ ")));
    showNote(QString());
}

// ---- The procedures carried out most ----------------------------------------------------

TopProceduresChart::TopProceduresChart(QWidget* parent) : ChartCard(QStringLiteral("proceduresChart"), parent)
{
    revenue_ = barSet(QStringLiteral("الإيراد"), colors::primary);
    // Categories run upwards here, which is why the names sit on a side axis and the amounts along
    // the bottom.
    auto* bars = new QHorizontalBarSeries;
    bars->append(revenue_);
    bars->setBarWidth(0.6);
    chart()->addSeries(bars);
    chart()->legend()->hide();
    // Replaces the lower minimum height that ChartCard gave the view.
    view()->setMinimumHeight(kProceduresHeight);

    names_ = new QBarCategoryAxis;
    addAxis(names_, Qt::AlignRight);
    names_->setGridLineVisible(false);
    // Names are cut to kLongestName already; Qt Charts would cut them to a few letters.
    names_->setTruncateLabels(false);
    amounts_ = new QValueAxis;
    // Bars grow from the names at the right towards the left.
    amounts_->setReverse(true);
    addAxis(amounts_, Qt::AlignBottom);
    bars->attachAxis(names_);
    bars->attachAxis(amounts_);

    connect(revenue_, &QBarSet::hovered, this, [this](bool hovered, int position) {
        const ClinicRepo::ProcedureFigures& procedure = procedureAt(position);
        // The tip gives the name in full, since the axis may show it cut.
        showTip(hovered, procedure.name + QStringLiteral("\nمرات التنفيذ: ") + numberText(procedure.performed) +
                             QStringLiteral("\nالإيراد: ") + moneyInRtlText(procedure.revenue));
    });
}

const ClinicRepo::ProcedureFigures& TopProceduresChart::procedureAt(int position) const
{
    // Positions run from the bottom; the most performed is at the top.
    static const ClinicRepo::ProcedureFigures none;
    // With ten procedures, position 9 at the top gives item 0 and position 0 at the bottom gives
    // item 9.
    return shown_.isEmpty() ? none : shown_[itemAt(position, shown_.size())];
}

void TopProceduresChart::showFigures(const QList<ClinicRepo::ProcedureFigures>& procedures)
{
    shown_ = procedures;
    QStringList categories;
    QList<qreal> revenue;
    for (int position = 0; position < procedures.size(); ++position) {
        const ClinicRepo::ProcedureFigures& procedure = procedureAt(position);
        // The count is added after the cut, so it shows in full however long the name is.
        QString label = shortName(procedure.name) + QStringLiteral(" (") + numberText(procedure.performed) + QLatin1Char(')');
        // The axis takes each name once: two names cut alike are told apart by an invisible mark.
        while (categories.contains(label))
            label += QChar(0x200F);
        // Name and revenue are appended in the same pass, so the bar at a position always stands
        // beside its own name.
        categories << label;
        revenue << procedure.revenue;
    }
    names_->setCategories(categories);
    setValues(revenue_, revenue);
    setAmountRange(amounts_, 0, revenue.isEmpty() ? 0 : *std::max_element(revenue.cbegin(), revenue.cend()));

    // Uses the full names in the list's order, without the cuts and marks made for the axis.
    QStringList description;
    for (const ClinicRepo::ProcedureFigures& procedure : procedures)
        description << procedure.name + QStringLiteral(": ") + numberText(procedure.performed) +
                           QStringLiteral(" مرة، الإيراد ") + moneyInRtlText(procedure.revenue);
    const QString none = QStringLiteral("لا إجراءات منفذة في هذه الفترة");
    describe(description.isEmpty() ? none : description.join(QStringLiteral("؛ ")));
    // An empty list puts this sentence in the chart's place, unlike the other two charts, which
    // keep showing their empty scales.
    showNote(procedures.isEmpty() ? none : QString());
}

} // namespace clinic
