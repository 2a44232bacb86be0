// plan-tab-bench: opens the plan tab of a patient's file offscreen on a patient with many plans
// and measures what the user waits for.
//   plan-tab-bench [--plans N] [--items N] [--movements N] [--runs N]
// The patient (10 plans of 30 items with 40 movements each by default: invoices, visits, receipts
// and lab orders) is written in a temporary folder through the store, in one transaction.
//
// Reports, as medians over the runs: the time from showing the tab to its first painted frame,
// to the first painted card with its items and movements, and to the last card read; the time
// each card's read takes (what one event-loop turn costs while the rest fill in); and the time
// per scroll step through the whole page, while the cards fill in and after.

#include "app/startup.h"
#include "core/db/app_db.h"
#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/treatment_plan_card.h"
#include "ui/screens/patient_detail/treatment_plan_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace clinic;

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60;

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Notes when a widget has finished a paint (the flush that follows it included).
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { ++paints; });
        return QObject::eventFilter(watched, event);
    }
};

qint64 fillPatient(ClinicRepo& repo, int plans, int items, int movements)
{
    Transaction tx(repo.database());
    const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")},
                                             {QStringLiteral("commission_percent"), 10}});
    const qint64 patient = repo.createPatient({{QStringLiteral("name"), QStringLiteral("هالة")}, {QStringLiteral("doctor_id"), doctor}});
    const qint64 lab = repo.createLab({{QStringLiteral("name"), QStringLiteral("معمل")}});
    for (int p = 0; p < plans; ++p) {
        ClinicRepo::PlanItems planItems;
        for (int i = 0; i < items; ++i) {
            ClinicRepo::PlanItem planned(QStringLiteral("إجراء %1").arg(i), 1 + i % 2, 100 + 10 * i);
            planned.toothNo = QString::number(11 + i % 20);
            planned.note = i % 5 == 0 ? QStringLiteral("سطر أول\nسطر ثان") : QString();
            planItems.append(planned);
        }
        const qint64 plan = repo.saveTreatmentPlan(patient, std::nullopt, doctor, QStringLiteral("خطة %1").arg(p + 1),
                                                   QString(), QStringLiteral("ملاحظات"), planItems);
        for (int m = 0; m < movements; ++m) {
            const ClinicRepo::LineItems line{{QStringLiteral("إجراء %1").arg(m % items), double(1 + m % 2), 100.0 + 10 * (m % items), std::nullopt}};
            switch (m % 4) {
            case 0: repo.createInvoice(patient, plan, QString(), QString(), line, 0, 0); break;
            case 1: repo.createVisit(patient, plan, QString(), QString(), line, false); break;
            case 2: repo.createReceipt(patient, 50, QString(), QString(), plan); break;
            default: repo.createLabOrder(patient, lab, QStringLiteral("تاج"), 300, false, QString(), QString(), plan); break;
            }
        }
    }
    tx.commit();
    return patient;
}

struct Run {
    double firstFrameMs = 0, firstCardMs = 0, allCardsMs = 0;
    std::vector<double> cardReads, stepsWhileLoading, stepsAfter;
};

double scrollStep(QScrollBar* bar, int value, PaintWatch& watch)
{
    QElapsedTimer timer;
    timer.start();
    const int before = watch.paints;
    bar->setValue(value);
    QCoreApplication::sendPostedEvents();
    while (watch.paints == before && timer.elapsed() < 1000)
        QCoreApplication::processEvents();
    return msSince(timer);
}

// The tab is pushed in a window that is already on screen, as the file's tab shows in the
// application's window.
Run measureOnce(NavigationStack& window, ClinicRepo& repo, qint64 patient)
{
    Run run;
    QElapsedTimer open;
    open.start();
    auto* tab = new TreatmentPlanTab(PatientFileContext{repo, patient, {}});
    window.push(tab);
    PaintWatch frame(tab);
    while (frame.paints == 0)
        QCoreApplication::processEvents();
    run.firstFrameMs = msSince(open);
    while (tab->cards().isEmpty() || !tab->cards().first()->isLoaded())
        QCoreApplication::processEvents();
    PaintWatch page(tab->scrollArea()->widget());
    while (page.paints == 0)
        QCoreApplication::processEvents();
    run.firstCardMs = msSince(open);

    // Scroll page by page while the other cards are still being read, then again once all are.
    QScrollBar* bar = tab->scrollArea()->verticalScrollBar();
    auto allLoaded = [&] {
        const QList<TreatmentPlanCard*> cards = tab->cards();
        return std::all_of(cards.begin(), cards.end(), [](TreatmentPlanCard* c) { return c->isLoaded(); });
    };
    for (int value = bar->pageStep(); !allLoaded() && value <= bar->maximum(); value += bar->pageStep() / 2)
        run.stepsWhileLoading.push_back(scrollStep(bar, value, page));
    while (!allLoaded())
        QCoreApplication::processEvents();
    run.allCardsMs = msSince(open);
    bar->setValue(0);
    QCoreApplication::processEvents();
    for (int value = bar->pageStep(); value <= bar->maximum(); value += bar->pageStep())
        run.stepsAfter.push_back(scrollStep(bar, value, page));

    // One card's read alone, as one event-loop turn of the background fill costs it.
    for (int i = 0; i < 5; ++i) {
        TreatmentPlanCard card(repo, patient, repo.listCases(patient).first());
        QElapsedTimer timer;
        timer.start();
        card.load();
        run.cardReads.push_back(msSince(timer));
    }
    window.pop();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareApplication(app);
    AppTheme::installFonts();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("plans"), QStringLiteral("Plans of the patient."), QStringLiteral("n"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("items"), QStringLiteral("Items per plan."), QStringLiteral("n"), QStringLiteral("30")});
    parser.addOption({QStringLiteral("movements"), QStringLiteral("Movements per plan."), QStringLiteral("n"), QStringLiteral("40")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Measured runs."), QStringLiteral("n"), QStringLiteral("5")});
    parser.process(app);
    const int plans = parser.value(QStringLiteral("plans")).toInt();
    const int items = parser.value(QStringLiteral("items")).toInt();
    const int movements = parser.value(QStringLiteral("movements")).toInt();
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir folder;
    AppDb appDb(folder.path());
    ClinicRepo repo(appDb.open());
    QElapsedTimer fill;
    fill.start();
    const qint64 patient = fillPatient(repo, plans, items, movements);
    std::printf("patient with %d plans of %d items and %d movements each, written in %.0f ms\n", plans, items,
                movements, msSince(fill));

    NavigationStack window;
    window.resize(1280, 800);
    window.push(new QWidget);
    window.show();
    QCoreApplication::processEvents();
    measureOnce(window, repo, patient);   // warm-up
    std::vector<double> firstFrame, firstCard, allCards, cardRead, whileLoading, after;
    double worstWhileLoading = 0, worstAfter = 0;
    int overBudgetAfter = 0, stepsAfter = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = measureOnce(window, repo, patient);
        firstFrame.push_back(run.firstFrameMs);
        firstCard.push_back(run.firstCardMs);
        allCards.push_back(run.allCardsMs);
        cardRead.push_back(median(run.cardReads));
        whileLoading.push_back(median(run.stepsWhileLoading));
        after.push_back(median(run.stepsAfter));
        worstWhileLoading = std::max(worstWhileLoading, maximum(run.stepsWhileLoading));
        worstAfter = std::max(worstAfter, maximum(run.stepsAfter));
        stepsAfter += int(run.stepsAfter.size());
        overBudgetAfter += int(std::count_if(run.stepsAfter.begin(), run.stepsAfter.end(),
                                             [](double t) { return t > kFrameBudgetMs; }));
    }
    std::printf("\n| %-44s | %9s | %9s |\n", "plan tab (median of runs)", "ms", "worst ms");
    std::printf("|----------------------------------------------|-----------|-----------|\n");
    std::printf("| %-44s | %9.1f | %9.1f |\n", "first painted frame", median(firstFrame), maximum(firstFrame));
    std::printf("| %-44s | %9.1f | %9.1f |\n", "first card painted with items and movements", median(firstCard), maximum(firstCard));
    std::printf("| %-44s | %9.1f | %9.1f |\n", "every card read", median(allCards), maximum(allCards));
    std::printf("| %-44s | %9.1f | %9.1f |\n", "one card's read (one event-loop turn)", median(cardRead), maximum(cardRead));
    std::printf("| %-44s | %9.1f | %9.1f |\n", "scroll step while cards fill in", median(whileLoading), worstWhileLoading);
    std::printf("| %-44s | %9.1f | %9.1f |\n", "scroll step after", median(after), worstAfter);
    std::printf("\nscroll steps after over one frame (16.7 ms): %d of %d\n", overBudgetAfter, stepsAfter);
    return 0;
}
