// dashboard-assistant-bench: opens the dashboard and the assistant offscreen on the large clinic
// and measures what the user waits for.
//   dashboard-assistant-bench [--clinic FOLDER] [--runs N] [--screenshot FILE]
// Without an existing <FOLDER>/clinic.db the large preset is generated first, into FOLDER or a
// temporary folder. --screenshot saves the window (sidebar and dashboard, charts painted) at
// 1280×800 as a PNG and measures nothing.
//
// Reports medians over the runs: the dashboard from showing it to its figures painted, to its
// charts painted and to its alerts painted, the figures, each chart's statement and the alerts
// read alone, a period chosen to its charts painted, and for each quick chip the engine's answer
// alone and the assistant page from "إرسال" to the answer on screen.

#include "clinic_generator.h"

#include "ai/services/ai_service.h"
#include "app/app_shell.h"
#include "app/startup.h"
#include "core/db/app_db.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/ai_assistant_screen.h"
#include "ui/screens/dashboard/dashboard_charts.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace clinic;
using namespace clinic::generator;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double msOf(const std::function<void()>& action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.nsecsElapsed() / 1e6;
}

// Spins the event loop until `done` holds; the time it took, in ms.
double msUntil(const QElapsedTimer& since, const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 5);
    return since.nsecsElapsed() / 1e6;
}

// Notes a widget's first paint.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint)
            painted_ = true;
        return false;
    }

private:
    QWidget* widget_;
    bool painted_ = false;
};

// Notes when a label is painted showing a text that holds `shown`.
class PaintWatch : public QObject {
public:
    PaintWatch(QLabel* label, QString shown) : label_(label), shown_(std::move(shown))
    {
        label->installEventFilter(this);
    }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == label_ && event->type() == QEvent::Paint && label_->text().contains(shown_))
            painted_ = true;
        return false;
    }

private:
    QLabel* label_;
    QString shown_;
    bool painted_ = false;
};

// Waits until the charts have shown figures read after `before` reads and the event loop has
// painted them; the time since `since`, in ms.
double msUntilChartsPainted(const QElapsedTimer& since, const DashboardCharts* charts, int before)
{
    msUntil(since, [&] { return charts->figuresShown() > before; });
    QCoreApplication::processEvents();   // the paint the new figures asked for
    return since.nsecsElapsed() / 1e6;
}

// The window as the user sees it: the sidebar and the dashboard with its charts painted.
int saveScreenshot(ClinicRepo& repo, const QString& file)
{
    NavigationStack stack;
    stack.resize(1280, 800);
    auto* shell = new AppShell(repo);
    stack.push(shell);
    stack.show();
    QElapsedTimer since;
    since.start();
    msUntil(since, [&] {
        auto* charts = shell->findChild<DashboardCharts*>();
        return charts && charts->figuresShown() > 0;
    });
    // The alerts and the last layouts settle.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    const bool saved = stack.grab().save(file);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(file));
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    prepareApplication(app);

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("clinic"), QStringLiteral("clinic folder"), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("n"), QStringLiteral("7")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("save the window as a PNG"), QStringLiteral("file")});
    parser.process(app);
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir temporary;
    const QString folder = parser.isSet(QStringLiteral("clinic")) ? parser.value(QStringLiteral("clinic")) : temporary.path();
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("clinic.db")))) {
        std::printf("generating the large clinic in %s ...\n", qPrintable(folder));
        const GeneratorReport report = generateClinic(folder, ClinicScale::large());
        std::printf("%lld rows in %lld ms\n", report.rows, report.milliseconds);
    }
    AppDb appDb(folder);
    ClinicRepo repo(appDb.open());
    if (parser.isSet(QStringLiteral("screenshot")))
        return saveScreenshot(repo, parser.value(QStringLiteral("screenshot")));
    NavigationStack stack;
    stack.resize(1280, 800);
    stack.push(new QWidget);
    stack.show();

    const int months = DashboardCharts::monthsOf(DashboardCharts::Period::TwelveMonths);
    std::vector<double> framePainted, figuresPainted, chartsPainted, frameToCharts, alertsPainted, periodPainted;
    std::vector<double> figuresRead, monthlyRead, dailyRead, proceduresRead, alertsRead;
    for (int run = 0; run < runs; ++run) {
        figuresRead.push_back(msOf([&] { repo.dashboardKpis(); }));
        monthlyRead.push_back(msOf([&] { repo.monthlyMoney(months); }));
        dailyRead.push_back(msOf([&] { repo.dailyCollections(DashboardCharts::kDays); }));
        proceduresRead.push_back(msOf([&] { repo.topProcedures(months, DashboardCharts::kTopProcedures); }));
        alertsRead.push_back(msOf([&] { OlvaAiService(repo).dashboardAlerts(); }));

        QElapsedTimer shown;
        shown.start();
        auto* dashboard = new DashboardScreen(repo);
        FirstPaint frame(dashboard->findChild<QWidget*>(QStringLiteral("dashboardLoading")));
        PaintWatch figures(dashboard->findChild<QLabel*>(QStringLiteral("summaryText")), QStringLiteral("المرضى: "));
        // The alerts stand below the charts, out of the 800-pixel window: set, then one paint.
        auto* alerts = dashboard->findChild<QLabel*>(QStringLiteral("alertsText"));
        auto* charts = dashboard->findChild<DashboardCharts*>();
        stack.push(dashboard);
        framePainted.push_back(msUntil(shown, [&] { return frame.painted(); }));
        figuresPainted.push_back(msUntil(shown, [&] { return figures.painted(); }));
        chartsPainted.push_back(msUntilChartsPainted(shown, charts, 0));
        frameToCharts.push_back(chartsPainted.back() - framePainted.back());
        msUntil(shown, [&] { return alerts->text().contains(QStringLiteral("• ")); });
        QCoreApplication::processEvents();
        alertsPainted.push_back(shown.nsecsElapsed() / 1e6);

        // A period chosen as a click does, read after the choice has painted.
        const int before = charts->figuresShown();
        QElapsedTimer chosen;
        chosen.start();
        dashboard->findChild<QAbstractButton*>(QStringLiteral("chartPeriod3"))->click();
        periodPainted.push_back(msUntilChartsPainted(chosen, charts, before));
        stack.pop();
    }
    std::printf("\n| dashboard, large preset             | median (ms) |\n|--------------------------------------|-------------|\n");
    std::printf("| show → frame painted                 | %11.1f |\n", median(framePainted));
    std::printf("| show → figures painted               | %11.1f |\n", median(figuresPainted));
    std::printf("| show → charts painted                | %11.1f |\n", median(chartsPainted));
    std::printf("| frame painted → charts painted       | %11.1f |\n", median(frameToCharts));
    std::printf("| show → alerts painted                | %11.1f |\n", median(alertsPainted));
    std::printf("| period chosen → charts painted       | %11.1f |\n", median(periodPainted));
    std::printf("| `dashboardKpis` alone                | %11.1f |\n", median(figuresRead));
    std::printf("| `monthlyMoney(12)` alone             | %11.1f |\n", median(monthlyRead));
    std::printf("| `dailyCollections(30)` alone         | %11.1f |\n", median(dailyRead));
    std::printf("| `topProcedures(12)` alone            | %11.1f |\n", median(proceduresRead));
    std::printf("| `dashboardAlerts` alone              | %11.1f |\n", median(alertsRead));

    auto* assistant = new AiAssistantScreen(repo);
    stack.push(assistant);
    msUntil(QElapsedTimer(), [&] { return !assistant->messages().isEmpty(); });
    auto* field = assistant->findChild<QPlainTextEdit*>(QStringLiteral("questionField"));
    std::printf("\n| quick chip, large preset             | `ask` alone (ms) | send → answer shown (ms) |\n"
                "|--------------------------------------|------------------|--------------------------|\n");
    for (const QString& question : AiAssistantScreen::quickQuestions()) {
        std::vector<double> engine, page;
        for (int run = 0; run < runs; ++run) {
            engine.push_back(msOf([&] { OlvaAiService(repo).ask(question); }));
            const qsizetype before = assistant->messages().size();
            field->setPlainText(question);
            QElapsedTimer sent;
            sent.start();
            assistant->send();
            page.push_back(msUntil(sent, [&] { return assistant->messages().size() == before + 2 && !assistant->isBusy(); }));
            QCoreApplication::processEvents();
        }
        std::printf("| %-36s | %16.1f | %24.1f |\n", qPrintable(question), median(engine), median(page));
    }
    return 0;
}
