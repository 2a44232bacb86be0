// The dashboard's charts driven offscreen: the figures of a small clinic read from the charts'
// series (newest month and day at the left, the most performed procedure at the top), a
// tooltip with two decimals, the period chosen by a click, an empty clinic, a failing read.

#include "support/test_clinic.h"
#include "page_driver.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "ui/screens/dashboard/dashboard_chart_cards.h"
#include "ui/screens/dashboard/dashboard_charts.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QToolTip>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

// Text in this form sorts in time order. The default time is midnight, so stamp(month) is the
// first second of a month, the edge that a monthly total must still include.
QString stamp(const QDate& day, const QTime& time = QTime(0, 0))
{
    return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate clinicToday(TestClinic& clinic)
{
    // The first ten characters of now() are the ISO date. Taking the day from the clinic's Sql
    // object keeps the fixture's dates and the expected ones on one clock.
    return QDate::fromString(clinic.sql().now().left(10), Qt::ISODate);
}

QDate thisMonth(TestClinic& clinic)
{
    // Starting from day 1 keeps addMonths() exact: it never has to shorten a date, as 31 March
    // less one month would become the end of February.
    const QDate today = clinicToday(clinic);
    return QDate(today.year(), today.month(), 1);
}

void addInvoice(TestClinic& clinic, const QString& dt, double total)
{
    // The counter runs on across all tests of the process, so the numbers go INV-1, INV-2 and on
    // without a repeat inside a clinic.
    static int number = 0;
    // MIN(id) picks the patient with the lowest id. On an empty patients table the aggregate still
    // yields one row, with a NULL patient_id, so a patient has to be inserted first.
    clinic.sql().exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, total) "
                                     "SELECT ?, ?, MIN(id), ? FROM patients"),
                      {QStringLiteral("INV-%1").arg(++number), dt, total});
}

// This month: invoiced 60.2, collected 20.2 today, "حشو" twice for 200. Last month's last
// second: invoiced 40.1. Four months back: invoiced 100; five months back "خلع" four times.
void fillClinic(TestClinic& clinic)
{
    const Sql sql = clinic.sql();
    const QDate month = thisMonth(clinic);
    // The patient comes first because addInvoice() looks it up in the table, and the receipt and
    // visits below use its id.
    const qint64 patient = sql.insert(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-0001', 'مريم')"));
    addInvoice(clinic, stamp(month), 60.2);
    // One second before this month starts: it must count for last month, so a boundary off by one
    // would move 40.1 into the wrong bar.
    addInvoice(clinic, stamp(month.addDays(-1), QTime(23, 59, 59)), 40.1);
    addInvoice(clinic, stamp(month.addMonths(-4)), 100);
    // Dated today, the receipt falls in both the first daily bar and this month's collected bar,
    // even when today is the first of the month.
    sql.exec(QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, amount) VALUES ('R-1', ?, ?, 20.2)"),
             {stamp(clinicToday(clinic)), patient});
    // The visit number is built from the procedure's name, so the two calls get different numbers.
    // The price is total / qty, here 200 / 2 and 400 / 4, so qty must not be 0.
    const auto visit = [&](const QString& dt, const QString& procedure, double qty, double total) {
        const qint64 id = sql.insert(QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id) VALUES (?, ?, ?)"),
                                     {QStringLiteral("V-") + procedure, dt, patient});
        sql.exec(QStringLiteral("INSERT INTO visit_items (visit_id, procedure_name, qty, price, line_total) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {id, procedure, qty, total / qty, total});
    };
    visit(stamp(month), QStringLiteral("حشو"), 2, 200);
    // Five months back lies inside the 12-month period but outside 3 months and 1 month, which
    // lets the period test see this procedure come and go.
    visit(stamp(month.addMonths(-5)), QStringLiteral("خلع"), 4, 400);
}

QChartView* chartView(QWidget* screen, const QString& name)
{
    return child<QChartView>(screen, name);
}

QStringList categories(QChartView* view)
{
    // axes() without arguments returns horizontal and vertical axes alike, so this finds the names
    // on upright and on sideways bars. A chart without a category axis gives an empty list.
    for (QAbstractAxis* axis : view->chart()->axes()) {
        if (auto* names = qobject_cast<QBarCategoryAxis*>(axis))
            return names->categories();
    }
    return {};
}

QBarSet* barSet(QChartView* view, const QString& label)
{
    for (QAbstractSeries* series : view->chart()->series()) {
        // The cast is to the abstract base, so bar series of either orientation are searched for
        // the label.
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets()) {
                if (set->label() == label)
                    return set;
            }
        }
    }
    // qFatal() ends the process, so callers use the result without a null check. QVERIFY cannot
    // stand here because it returns without a value.
    qFatal("no bar set %s", qPrintable(label));
    return nullptr;
}

QList<qreal> values(QBarSet* set)
{
    QList<qreal> all;
    for (int i = 0; i < set->count(); ++i)
        all << set->at(i);
    return all;
}

QList<qreal> balances(QChartView* view)
{
    // Points of several lines would be joined in one list, so comparing it with 12 values also
    // shows that the chart has a single balance line.
    QList<qreal> all;
    for (QAbstractSeries* series : view->chart()->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series)) {
            for (const QPointF& point : line->points())
                all << point.y();
        }
    }
    return all;
}

ChartCard* card(QWidget* screen, const QString& chart)
{
    // A card's object name is its chart's name with "Card" added: "monthlyChart" is in
    // "monthlyChartCard".
    return child<ChartCard>(screen, chart + QStringLiteral("Card"));
}

// The dashboard on a 1280×800 page, its charts read.
struct Dashboard {
    // Tests create the clinic before this struct, so at the end of the scope it is destroyed
    // before the repository its screen was given.
    explicit Dashboard(TestClinic& clinic) : screen(new DashboardScreen(clinic.repo())), pages(screen)
    {
        charts = child<DashboardCharts>(screen, QStringLiteral("dashboardCharts"));
        // Runs the event loop until the first figures are shown. Without the wait a test could
        // read series that are not filled yet.
        QTRY_VERIFY(charts->figuresShown() > 0);
    }
    QChartView* view(const QString& name) const { return chartView(screen, name); }

    // Stands before pages because members are initialised in the order of declaration and pages is
    // built from the screen.
    DashboardScreen* screen;
    Pages pages;
    DashboardCharts* charts = nullptr;
};

} // namespace

class TestDashboardCharts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        // When a check in initTestCase() fails, Qt Test runs none of the test functions, so they
        // can rely on the fonts being loaded.
        QVERIFY(AppTheme::installFonts());
    }

    void chartsShowTheClinicsFigures()
    {
        TestClinic clinic;
        fillClinic(clinic);
        Dashboard dashboard(clinic);
        // Twelve months is the period before any click, and its button has to show it.
        QCOMPARE(dashboard.charts->period(), DashboardCharts::Period::TwelveMonths);
        QVERIFY(child<QAbstractButton>(dashboard.screen, QStringLiteral("chartPeriod12"))->isChecked());

        const QDate month = thisMonth(clinic);
        QChartView* monthly = dashboard.view(QStringLiteral("monthlyChart"));
        const QStringList months = categories(monthly);
        QCOMPARE(months.size(), 12);
        QCOMPARE(months.first(), arabicMonthName(month));
        QCOMPARE(months.last(), arabicMonthName(month.addMonths(-11)));
        // The index is the number of months back, so the invoice of four months ago stands at 4.
        // Index 5 stays 0, since that month has a visit but no invoice.
        QList<qreal> invoiced(12, 0);
        invoiced[0] = 60.2;
        invoiced[1] = 40.1;
        invoiced[4] = 100;
        QCOMPARE(values(barSet(monthly, QStringLiteral("المفوتر"))), invoiced);
        QList<qreal> collected(12, 0);
        collected[0] = 20.2;
        QCOMPARE(values(barSet(monthly, QStringLiteral("المحصّل"))), collected);
        // The balance runs up from the oldest month: 0 until the 100 of four months ago, then 100
        // + 40.1 = 140.1, then 140.1 + 60.2 - 20.2 = 180.1. The visits' 200 and 400 do not enter
        // it.
        const QList<qreal> balance = {180.1, 140.1, 100, 100, 100, 0, 0, 0, 0, 0, 0, 0};
        QCOMPARE(balances(monthly), balance);
        QVERIFY(monthly->accessibleDescription().contains(arabicMonthAndYear(month) +
                                                          QStringLiteral(": المفوتر 60.20، المحصّل 20.20، رصيد المرضى 180.10")));

        QList<qreal> daily(DashboardCharts::kDays, 0);
        // Index 0 is today, the day of the receipt.
        daily[0] = 20.2;
        QCOMPARE(values(barSet(dashboard.view(QStringLiteral("dailyChart")), QStringLiteral("التحصيل"))), daily);

        QChartView* procedures = dashboard.view(QStringLiteral("proceduresChart"));
        // The number in brackets is the quantity performed, not the count of visits. A vertical
        // category axis starts at the bottom, so the last name, with 4, is the top bar.
        QCOMPARE(categories(procedures), QStringList({QStringLiteral("حشو (2)"), QStringLiteral("خلع (4)")}));
        QCOMPARE(values(barSet(procedures, QStringLiteral("الإيراد"))), QList<qreal>({200, 400}));

        // Hovering this month's invoiced bar names the month and the amount with two decimals.
        QBarSeries* bars = nullptr;
        // Keeps the first QBarSeries found; mapToPosition() needs it to know which axes the point
        // below refers to.
        for (QAbstractSeries* series : monthly->chart()->series())
            bars = bars ? bars : qobject_cast<QBarSeries*>(series);
        // The first category is centred on x = 0 and its two bars share the space, so -0.15 falls
        // in the left one, the invoiced bar. The height 30 is about half of its 60.2.
        const QPointF bar = monthly->chart()->mapToPosition(QPointF(-0.15, 30), bars);
        // The point goes from chart to scene to view coordinates, and the move is sent to the
        // viewport, the widget in which a graphics view receives the mouse.
        QTest::mouseMove(monthly->viewport(), monthly->mapFromScene(monthly->chart()->mapToScene(bar)));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), arabicMonthAndYear(month) + QStringLiteral("\nالمفوتر: 60.20"));

        // Read again in place: the same charts, never the progress page, the new figures.
        addInvoice(clinic, stamp(month), 9.8);
        // Taken before the refresh, so that the wait below ends on a new showing and not on the
        // one already counted.
        const int shown = dashboard.charts->figuresShown();
        dashboard.screen->refreshInPlace();
        QVERIFY(!dashboard.screen->isLoading());
        QTRY_VERIFY(dashboard.charts->figuresShown() > shown);
        // The same pointer means that the chart was not rebuilt, and so the monthly pointer may
        // still be read on the next line.
        QCOMPARE(dashboard.view(QStringLiteral("monthlyChart")), monthly);
        // The new invoice joins this month's bar: 60.2 + 9.8 = 70.0.
        QCOMPARE(barSet(monthly, QStringLiteral("المفوتر"))->at(0), 70.0);
    }

    // A click on a period reads the monthly chart and the procedures again over its months; the
    // daily chart keeps its 30 days.
    void periodChoiceReadsAgain()
    {
        TestClinic clinic;
        fillClinic(clinic);
        Dashboard dashboard(clinic);
        // Both views are looked up once and read after every click, so a change of period has to
        // refill the charts and not replace them.
        QChartView* monthly = dashboard.view(QStringLiteral("monthlyChart"));
        QChartView* procedures = dashboard.view(QStringLiteral("proceduresChart"));

        struct Case {
            const char* button;
            int months;
            QList<qreal> invoiced;
            QStringList procedures;
        };
        // Twelve months is already chosen at the start, so the cases begin with 3 and each click
        // changes the period. Three months reach back to index 2, which leaves out the invoice at
        // 4 and the procedure at 5.
        const Case cases[] = {
            {"chartPeriod3", 3, {60.2, 40.1, 0}, {QStringLiteral("حشو (2)")}},
            {"chartPeriod1", 1, {60.2}, {QStringLiteral("حشو (2)")}},
            {"chartPeriod12", 12, {60.2, 40.1, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0},
             {QStringLiteral("حشو (2)"), QStringLiteral("خلع (4)")}},
        };
        for (const Case& c : cases) {
            const int shown = dashboard.charts->figuresShown();
            click(dashboard.screen, QString::fromLatin1(c.button));
            QTRY_VERIFY(dashboard.charts->figuresShown() > shown);
            QCOMPARE(DashboardCharts::monthsOf(dashboard.charts->period()), c.months);
            QVERIFY(child<QAbstractButton>(dashboard.screen, QString::fromLatin1(c.button))->isChecked());
            QCOMPARE(values(barSet(monthly, QStringLiteral("المفوتر"))), c.invoiced);
            QCOMPARE(categories(procedures), c.procedures);
            QCOMPARE(values(barSet(dashboard.view(QStringLiteral("dailyChart")), QStringLiteral("التحصيل"))).size(),
                     DashboardCharts::kDays);
        }
        // The last case chose 12 months again, and the card's title has to name that period.
        QVERIFY(card(dashboard.screen, QStringLiteral("monthlyChart"))->title().endsWith(QStringLiteral("آخر 12 شهراً")));
    }

    // No documents: every month and day at 0 and a sentence in place of the procedures.
    void emptyClinicShowsZeros()
    {
        TestClinic clinic;
        // The constructor waits for figuresShown() to pass 0, so a clinic without documents must
        // still count as shown.
        Dashboard dashboard(clinic);
        QChartView* monthly = dashboard.view(QStringLiteral("monthlyChart"));
        QCOMPARE(values(barSet(monthly, QStringLiteral("المفوتر"))), QList<qreal>(12, 0));
        QCOMPARE(values(barSet(monthly, QStringLiteral("المحصّل"))), QList<qreal>(12, 0));
        QCOMPARE(balances(monthly), QList<qreal>(12, 0));
        QCOMPARE(values(barSet(dashboard.view(QStringLiteral("dailyChart")), QStringLiteral("التحصيل"))),
                 QList<qreal>(DashboardCharts::kDays, 0));
        QCOMPARE(card(dashboard.screen, QStringLiteral("proceduresChart"))->note(),
                 QStringLiteral("لا إجراءات منفذة في هذه الفترة"));
        // Zeros are drawn as a chart, so this card has no sentence, unlike the procedures card.
        QCOMPARE(card(dashboard.screen, QStringLiteral("monthlyChart"))->note(), QString());
    }

    // A chart whose figures cannot be read says so in its place; the other charts, the figures
    // and the alerts carry on.
    void failingReadLeavesTheDashboardWorking()
    {
        TestClinic clinic;
        fillClinic(clinic);
        // Dropped before the dashboard is built, so already its first read of the procedures fails
        // while invoices and receipts stay readable.
        clinic.sql().exec(QStringLiteral("DROP TABLE visit_items"));
        Dashboard dashboard(clinic);
        QVERIFY(card(dashboard.screen, QStringLiteral("proceduresChart"))->note().startsWith(QStringLiteral("تعذّرت قراءة أرقام هذا الرسم")));
        QCOMPARE(values(barSet(dashboard.view(QStringLiteral("monthlyChart")), QStringLiteral("المفوتر"))).first(), 60.2);
        // The alerts get their own wait, since the constructor waits for the charts alone.
        QTRY_VERIFY(shownText(child<QLabel>(dashboard.screen, QStringLiteral("alertsText"))).startsWith(QStringLiteral("• ")));
        click(dashboard.screen, QStringLiteral("chartPeriod3"));
        // The fall from 12 months to 3 shows that a period click still works while one chart
        // fails; the failing card must keep a note after that second read.
        QTRY_COMPARE(categories(dashboard.view(QStringLiteral("monthlyChart"))).size(), 3);
        QVERIFY(!card(dashboard.screen, QStringLiteral("proceduresChart"))->note().isEmpty());
    }
};

// The test class is declared in this source file, so the moc output with its meta-object code is
// included at the end.
QTEST_MAIN(TestDashboardCharts)
#include "tst_dashboard_charts.moc"
