/*
 * Builds the frame that the dashboard's charts share: a heading above two stacked pages, the chart
 * view and a note. A derived card adds its series to chart(), gives its axes the theme's look
 * through addAxis(), and ends each update with describe() and showNote(). The current page is the
 * one record of whether the chart or the note shows, and note() answers from it.
 */
#include "ui/screens/dashboard/chart_card.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/failure_message.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLabel>
#include <QLegend>
#include <QStackedLayout>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace clinic {

namespace {

constexpr int kChartHeight = 270;
constexpr int kLabelSize = 12;

} // namespace

ChartCard::ChartCard(const QString& objectName, QWidget* parent) : CardFrame(parent)
{
    // From the name monthlyChart come monthlyChartCard here, monthlyChartTitle for the heading and
    // monthlyChartNote for the note; the bare name belongs to the view.
    setObjectName(objectName + QStringLiteral("Card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 8);
    column->setSpacing(4);

    heading_ = new QLabel(this);
    heading_->setObjectName(objectName + QStringLiteral("Title"));
    heading_->setFont(AppTheme::font(15, QFont::Bold));
    heading_->setStyleSheet(QStringLiteral("border: none; color: %1;").arg(QColor(colors::onSurface).name()));
    column->addWidget(heading_);

    chart_ = new QChart;
    // Drawn left to right, mirrored by the charts themselves (see the header).
    chart_->setLayoutDirection(Qt::LeftToRight);
    chart_->setBackgroundVisible(false);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->setFont(AppTheme::font(kLabelSize));
    chart_->legend()->setLabelColor(QColor(colors::onSurface));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    // The first series' marker at the right, where a right-to-left reader starts.
    chart_->legend()->setReverseMarkers(true);

    // The view takes ownership of the chart, so chart_ lives as long as view_.
    view_ = new QChartView(chart_, this);
    view_->setObjectName(objectName);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(kChartHeight);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));

    note_ = new QLabel(this);
    note_->setObjectName(objectName + QStringLiteral("Note"));
    note_->setFont(AppTheme::font(14));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("border: none; color: %1;").arg(QColor(colors::muted).name()));

    // The page added first becomes the current one, so a new card starts on its chart.
    pages_ = new QStackedLayout;
    pages_->addWidget(view_);
    pages_->addWidget(note_);
    column->addLayout(pages_, 1);
}

void ChartCard::setTitle(const QString& title)
{
    heading_->setText(title);
    view_->setAccessibleName(title);
}

QString ChartCard::title() const
{
    return heading_->text();
}

QString ChartCard::note() const
{
    // Decided by the current page and not by visibility, so the answer is right even while the
    // card is not on screen.
    return pages_->currentWidget() == note_ ? note_->text() : QString();
}

void ChartCard::showNote(const QString& text)
{
    note_->setText(text);
    note_->setAccessibleName(text);
    // The cast gives both branches a common type; a chart view and a label do not convert to each
    // other.
    pages_->setCurrentWidget(text.isEmpty() ? static_cast<QWidget*>(view_) : note_);
}

void ChartCard::showFailure(const std::exception& error)
{
    showNote(QStringLiteral("تعذّرت قراءة أرقام هذا الرسم: ") + failureMessage(error));
    // note() returns the text only because showNote() has just switched the page. This also
    // replaces the description of the figures read before the failure.
    describe(note());
}

void ChartCard::describe(const QString& description)
{
    view_->setAccessibleDescription(description);
}

// Sets the look first and then hands the axis to the chart, which owns it from there. A caller
// that wants another colour or no grid sets it after this call, and attaches its series after it
// too, since an axis must be in the chart before a series can use it.
void ChartCard::addAxis(QAbstractAxis* axis, Qt::Alignment alignment)
{
    axis->setLabelsFont(AppTheme::font(kLabelSize));
    axis->setLabelsColor(QColor(colors::muted));
    axis->setLinePenColor(QColor(colors::outline));
    axis->setGridLineColor(QColor(colors::tint));
    axis->setTitleFont(AppTheme::font(kLabelSize));
    axis->setTitleBrush(QColor(colors::muted));
    chart_->addAxis(axis, alignment);
}

void ChartCard::setAmountRange(QValueAxis* axis, double low, double high)
{
    // An empty range draws no grid; a clinic without figures still shows its scale from 0.
    axis->setRange(std::min(low, 0.0), std::max(high, 1.0));
    // Widens the range to round steps: low 200 and high 900 first become 0 to 900, then 0 to 1000.
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

void ChartCard::showTip(bool hovered, const QString& text)
{
    if (hovered)
        QToolTip::showText(QCursor::pos(), text, view_);
    else
        QToolTip::hideText();
}

} // namespace clinic
