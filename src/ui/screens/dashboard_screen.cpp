/*
 * Builds the home page as two stacked pages, a progress ring and a scrolling column of cards, and
 * fills the cards in steps. A refresh queues showFigures, which queues showCharts, which queues
 * showAlerts, each after a paint, so that what one step put on screen is visible before the next
 * one blocks the interface with its queries. The steps carry the generation of the refresh that
 * started them and stop as soon as a newer refresh has raised generation_. The text functions turn
 * the rows that were read into card text and touch no widget.
 */
#include "ui/screens/dashboard_screen.h"

#include "ai/services/ai_service.h"
#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/ai_assistant_screen.h"
#include "ui/screens/appointments/appointment_text.h"
#include "ui/screens/dashboard/dashboard_charts.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

constexpr int kAlertsShown = 4;
// The text sizes are used twice, for the label's font and for withLineHeight, so a card's two uses
// stay in step through the constant.
constexpr int kSummarySize = 16;
constexpr int kAlertsSize = 14;
constexpr int kAppointmentsSize = 14;

const QString kNoAlerts = QStringLiteral("لا توجد تنبيهات حالياً");

QLabel* cardText(const QFont& font, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(QColor(colors::onSurface).name()));
    return label;
}

// A card's heading: its icon and title on one line.
QHBoxLayout* cardHeading(const QString& icon, const QString& title, QWidget* card)
{
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* glyph = new QLabel(card);
    // Drawn for the screen's pixel ratio to stay sharp: at a ratio of 2, the 22 by 22 icon asks
    // for 44 by 44 device pixels.
    glyph->setPixmap(AppTheme::icon(icon).pixmap(QSize(22, 22), card->devicePixelRatioF()));
    glyph->setStyleSheet(QStringLiteral("border: none;"));
    auto* text = new QLabel(title, card);
    text->setFont(AppTheme::font(16, QFont::Bold));
    text->setStyleSheet(QStringLiteral("border: none;"));
    heading->addWidget(glyph);
    heading->addWidget(text, 1);
    return heading;
}

} // namespace

DashboardScreen::DashboardScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("الرئيسية"), parent), repo_(repo)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    QToolButton* assistant = appBar()->addIconButton(QStringLiteral("auto_awesome"), QStringLiteral("Olva AI"),
                                                 QStringLiteral("assistantAction"));
    QToolButton* refreshAction = appBar()->addIconButton(QStringLiteral("refresh"), QStringLiteral("تحديث"),
                                                     QStringLiteral("refreshAction"));
    connect(assistant, &QToolButton::clicked, this, &DashboardScreen::openAssistant);
    connect(refreshAction, &QToolButton::clicked, this, &DashboardScreen::refresh);

    auto* body = new QWidget(this);
    pages_ = new QStackedLayout(body);

    auto* loading = new QWidget(body);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* ring = new ProgressRing(loading);
    ring->setObjectName(QStringLiteral("dashboardLoading"));
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);

    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("dashboardCards"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the viewport's width, so with no horizontal scroll bar a narrow window
    // wraps the texts and lets the charts stack instead of running off the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cards = new QWidget(scroll);
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* summaryCard = new CardFrame(cards);
    summaryCard->setObjectName(QStringLiteral("summaryCard"));
    auto* summaryLayout = new QVBoxLayout(summaryCard);
    summaryLayout->setContentsMargins(18, 16, 18, 16);
    summary_ = cardText(AppTheme::font(kSummarySize, QFont::Bold), QStringLiteral("summaryText"), summaryCard);
    summaryLayout->addWidget(summary_);

    // The charts stand empty in the column until showCharts asks for their figures.
    charts_ = new DashboardCharts(repo_, cards);

    auto* appointmentsCard = new CardFrame(cards);
    appointmentsCard->setObjectName(QStringLiteral("appointmentsCard"));
    auto* appointmentsLayout = new QVBoxLayout(appointmentsCard);
    appointmentsLayout->setContentsMargins(18, 16, 18, 16);
    appointmentsLayout->setSpacing(10);
    appointmentsLayout->addLayout(cardHeading(QStringLiteral("event"), QStringLiteral("مواعيد اليوم"), appointmentsCard));
    appointments_ = cardText(AppTheme::font(kAppointmentsSize), QStringLiteral("appointmentsText"), appointmentsCard);
    appointmentsLayout->addWidget(appointments_);

    auto* alertsCard = new CardFrame(cards);
    alertsCard->setObjectName(QStringLiteral("alertsCard"));
    auto* alertsLayout = new QVBoxLayout(alertsCard);
    alertsLayout->setContentsMargins(18, 16, 18, 16);
    alertsLayout->setSpacing(10);
    alerts_ = cardText(AppTheme::font(kAlertsSize), QStringLiteral("alertsText"), alertsCard);
    auto* open = new QPushButton(AppTheme::icon(QStringLiteral("chat"), Qt::white), QStringLiteral("فتح المساعد الذكي"),
                                 alertsCard);
    open->setObjectName(QStringLiteral("openAssistantButton"));
    open->setCursor(Qt::PointingHandCursor);
    connect(open, &QPushButton::clicked, this, &DashboardScreen::openAssistant);
    alertsLayout->addLayout(cardHeading(QStringLiteral("auto_awesome"), QStringLiteral("تنبيهات Olva AI"), alertsCard));
    alertsLayout->addWidget(alerts_);
    // At the card's left edge, whatever the reading direction.
    alertsLayout->addWidget(open, 0, Qt::AlignLeft | Qt::AlignAbsolute);

    column->addWidget(summaryCard);
    column->addWidget(charts_);
    column->addWidget(appointmentsCard);
    column->addWidget(alertsCard);
    column->addStretch(1);
    scroll->setWidget(cards);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns the widget's background filling on; set earlier, it
    // would be undone and the cards' container would paint over the page behind it.
    cards->setAutoFillBackground(false);

    // The order fixes the page numbers used elsewhere: 0 is the progress ring, which isLoading and
    // refresh rely on, and 1 is the cards, which showFigures switches to.
    pages_->addWidget(loading);
    pages_->addWidget(scroll);
    setBody(body);

    // Comes last because refresh switches pages_, and the queued steps write to the labels and
    // charts made above.
    refresh();
}

QString DashboardScreen::summaryText(const Row& kpis)
{
    const auto count = [&](const char* key) { return QString::number(integer(kpis, QLatin1String(key))); };
    const auto money = [&](const char* key) { return moneyInRtlText(number(kpis, QLatin1String(key))); };
    return QStringLiteral("👥 المرضى: ") + count("patients") + QStringLiteral("   |   🧾 فواتير اليوم: ") +
           money("inv_today") + QStringLiteral("   |   💵 قبض اليوم: ") + money("rcp_today") +
           QStringLiteral("\n💳 رصيد المرضى: ") + money("ar_total") + QStringLiteral("   |   🧪 مستحقات المعامل: ") +
           money("lab_ap_total") + QStringLiteral("   |   ⏳ أوامر معلّقة: ") + count("lab_pending") +
           QStringLiteral("   |   ⚠️ أصناف منخفضة: ") + count("low_stock");
}

QString DashboardScreen::appointmentsText(const ClinicRepo::AppointmentDay& day)
{
    // The total with the statuses it is made of, and the cancelled ones apart.
    QStringList standing;
    // Each known status but the cancelled one is listed, with 0 when the day has none of it. The
    // total beside them comes from the day as read and is not summed here.
    for (const QString& status : words::appointmentStatuses()) {
        if (status != words::kCancelled)
            standing << status + QStringLiteral(": ") + QString::number(day.byStatus.value(status));
    }
    QStringList lines{QStringLiteral("المواعيد عدا الملغاة: ") + QString::number(day.total) + QStringLiteral(" (") +
                      standing.join(QStringLiteral("، ")) + QStringLiteral(")   |   ") + words::kCancelled +
                      QStringLiteral(": ") + QString::number(day.byStatus.value(words::kCancelled))};
    // With appointments ahead, this line is skipped and the loop below adds one line for each;
    // with none, the loop adds nothing and this line stands alone.
    if (day.next.isEmpty())
        lines << QStringLiteral("لا مواعيد قادمة اليوم");
    for (const Row& next : day.next)
        lines << QStringLiteral("• ") + appointmentTimeText(next) + QStringLiteral("  ") +
                     nameWithCode(text(next, QStringLiteral("patient_name")), text(next, QStringLiteral("patient_code"))) +
                     QStringLiteral(" • ") + text(next, QStringLiteral("doctor_name")) + QStringLiteral(" • ") +
                     orDash(text(next, QStringLiteral("reason")));
    return lines.join(QLatin1Char('\n'));
}

QString DashboardScreen::alertsText(const QList<AiInsight>& alerts)
{
    if (alerts.isEmpty())
        return kNoAlerts;
    QStringList lines;
    // mid stops at the end of a shorter list: 6 alerts give the first 4 lines, 2 alerts give 2.
    for (const AiInsight& alert : alerts.mid(0, kAlertsShown))
        lines << QStringLiteral("• ") + alert.title + QStringLiteral(": ") + alert.details;
    return lines.join(QLatin1Char('\n'));
}

bool DashboardScreen::isLoading() const
{
    return pages_->currentIndex() == 0;
}

// The ring shows first and the read waits for the next paint, because the queries run on the
// interface thread and would otherwise hold the ring back.
void DashboardScreen::refresh()
{
    const int generation = ++generation_;
    pages_->setCurrentIndex(0);
    runAfterNextPaint(this, [this, generation] { showFigures(generation); });
}

// Leaves the current page as it is. Called while the ring is still up, it replaces the pending
// refresh, and its own showFigures then brings the cards on screen.
void DashboardScreen::refreshInPlace()
{
    const int generation = ++generation_;
    runAfterNextPaint(this, [this, generation] { showFigures(generation); });
}

void DashboardScreen::showFigures(int generation)
{
    if (generation != generation_)
        return;
    Row kpis;
    ClinicRepo::AppointmentDay today;
    // Both reads share one try block, and each result is assigned only when its call returns. If
    // appointmentDay throws after dashboardKpis has succeeded, the summary keeps its figures and
    // only the appointments read as empty.
    try {
        kpis = repo_.dashboardKpis();
        today = repo_.appointmentDay(QDate::currentDate());
    } catch (const std::exception&) {
        // Every figure at 0: an empty row reads as zeros, an empty day as no appointments.
    }
    summary_->setText(AppTheme::withLineHeight(summaryText(kpis), 1.5, kSummarySize));
    appointments_->setText(AppTheme::withLineHeight(appointmentsText(today), 1.6, kAppointmentsSize));
    // Read in place, the alerts on screen stay until the new ones replace them.
    if (isLoading())
        alerts_->setText(AppTheme::withLineHeight(kNoAlerts, 1.5, kAlertsSize));
    // Must follow the isLoading check above: once the cards are the current page, isLoading is
    // false and the placeholder would not be set.
    pages_->setCurrentIndex(1);
    // The figures paint first; the charts, then the alerts, which read more, follow.
    runAfterNextPaint(this, [this, generation] { showCharts(generation); });
}

void DashboardScreen::showCharts(int generation)
{
    // Returning here also ends the chain, since showAlerts is queued only below. If a refresh
    // raises the generation from 3 to 4 before the charts are read, the steps of 3 stop and those
    // of 4 read everything.
    if (generation != generation_)
        return;
    charts_->readFigures();
    runAfterNextPaint(this, [this, generation] { showAlerts(generation); });
}

void DashboardScreen::showAlerts(int generation)
{
    if (generation != generation_)
        return;
    QList<AiInsight> alerts;
    // A failed read leaves the list empty, and alertsText turns that into the placeholder, the
    // same text as for no alerts. After refreshInPlace this also replaces older alerts still on
    // screen.
    try {
        alerts = OlvaAiService(repo_).dashboardAlerts();
    } catch (const std::exception&) {
        // The placeholder stays.
    }
    alerts_->setText(AppTheme::withLineHeight(alertsText(alerts), 1.5, kAlertsSize));
}

void DashboardScreen::openAssistant()
{
    AiAssistantScreen::open(this, repo_);
}

} // namespace clinic
