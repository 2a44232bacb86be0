// dashboard-assistant-bench: opens the dashboard and the assistant offscreen on the large clinic
// and measures what the user waits for.
//   dashboard-assistant-bench [--clinic FOLDER] [--runs N]
// Without an existing <FOLDER>/clinic.db the large preset is generated first, into FOLDER or a
// temporary folder.
//
// Reports medians over the runs: the dashboard from showing it to its figures painted and to its
// alerts painted, the figures and the alerts read alone, and for each quick chip the engine's
// answer alone and the assistant page from "إرسال" to the answer on screen.

#include "clinic_generator.h"

#include "ai/services/ai_service.h"
#include "app/startup.h"
#include "core/db/app_db.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/ai_assistant_screen.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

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
    NavigationStack stack;
    stack.resize(1280, 800);
    stack.push(new QWidget);
    stack.show();

    std::vector<double> framePainted, figuresPainted, alertsPainted, figuresRead, alertsRead;
    for (int run = 0; run < runs; ++run) {
        figuresRead.push_back(msOf([&] { repo.dashboardKpis(); }));
        alertsRead.push_back(msOf([&] { OlvaAiService(repo).dashboardAlerts(); }));

        QElapsedTimer shown;
        shown.start();
        auto* dashboard = new DashboardScreen(repo);
        FirstPaint frame(dashboard->findChild<QWidget*>(QStringLiteral("dashboardLoading")));
        PaintWatch figures(dashboard->findChild<QLabel*>(QStringLiteral("summaryText")), QStringLiteral("المرضى: "));
        PaintWatch alerts(dashboard->findChild<QLabel*>(QStringLiteral("alertsText")), QStringLiteral("• "));
        stack.push(dashboard);
        framePainted.push_back(msUntil(shown, [&] { return frame.painted(); }));
        figuresPainted.push_back(msUntil(shown, [&] { return figures.painted(); }));
        alertsPainted.push_back(msUntil(shown, [&] { return alerts.painted(); }));
        stack.pop();
    }
    std::printf("\n| dashboard, large preset             | median (ms) |\n|--------------------------------------|-------------|\n");
    std::printf("| show → frame painted                 | %11.1f |\n", median(framePainted));
    std::printf("| show → figures painted               | %11.1f |\n", median(figuresPainted));
    std::printf("| show → alerts painted                | %11.1f |\n", median(alertsPainted));
    std::printf("| `dashboardKpis` alone                | %11.1f |\n", median(figuresRead));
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
