// patients-section-bench: opens the shell's patients section offscreen on a crowded clinic and
// measures what the user waits for.
//   patients-section-bench [--clinic FOLDER] [--patients N] [--runs N] [--section I [--tab T]]
//                          [--purchase-editor]
//                          [--patient ID --tab T] [--patient-choice] [--server TARGET]
// Without an existing <FOLDER>/clinic.db a clinic of N patients (100,000 by default) with their
// invoices and receipts is generated first, into FOLDER or a temporary folder; the measurement
// then runs in a fresh process so that the generator's memory does not count.
//
// Reports: the time from showing the section to its first painted frame and to its first
// painted list, the store read alone, the peak resident memory, and the time per scroll step
// through the whole list with the view's scrollbar (page steps, each next page read as the bar
// reaches its end; wheel steps and thumb jumps over what has been read).
// --section and --tab measure the card list of another section (by its index in the shell) or
// of one of its tabs instead; the store read alone is then not timed. --purchase-editor times the
// purchase editor instead: from show() to its first frame and to its choices read and painted.
// of one of its tabs instead; the store read alone is then not timed. --patient with --tab
// measures one tab of that patient's file, timed from the moment the tab is chosen. --patient-choice
// times the searchable patient choice: one keystroke's search (one page of matches read, shown in
// the popup and painted) for a set of typed texts, from common to matching nothing. --server
// measures on a copy of the clinic in that PostgreSQL database (copied when it is empty).

#include "clinic_generator.h"

#include "app/sections.h"
#include "app/startup.h"
#include "core/db/app_db.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/purchases/purchase_dialog.h"
#include "ui/screens/purchases/purchase_line_card.h"
#include "ui/theme/app_theme.h"
#include "ui/screens/patient_choice.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/row_table.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/navigation_stack.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlDriver>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace clinic;
using namespace clinic::generator;

namespace {

// With --server: the database every measurement opens instead of the folder's file.
std::optional<ServerTarget> benchServer;

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;
constexpr double kFrameBudgetMs = 1000.0 / 60;

double peakMemoryMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;   // kilobytes on Linux
}

// The resident size now (VmRSS), which unlike the peak can be read at each stage.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Where the resident memory stood before the section: the toolkit alone, with the theme and its
// fonts, and with the clinic opened.
double residentToolkit = 0, residentTheme = 0;

// The bytes the connection's page cache holds (SQLite's own count), in MB; 0 on a server.
double pageCacheMb(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return 0;
    int used = 0, highest = 0;
    sqlite3_db_status(*static_cast<sqlite3* const*>(handle.data()), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used / (1024.0 * 1024.0);
}

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

struct Spread {
    int count = 0;
    double median = 0, p95 = 0, p99 = 0, max = 0;
    int overBudget = 0;   // steps slower than one frame at 60 Hz
};

Spread spreadOf(std::vector<double> times)
{
    Spread s;
    if (times.empty())
        return s;
    std::sort(times.begin(), times.end());
    auto at = [&](double q) { return times[std::min(times.size() - 1, size_t(q * double(times.size())))]; };
    s.count = int(times.size());
    s.median = at(0.5);
    s.p95 = at(0.95);
    s.p99 = at(0.99);
    s.max = times.back();
    s.overBudget = int(std::count_if(times.begin(), times.end(), [](double t) { return t > kFrameBudgetMs; }));
    return s;
}

// Counts the paints of one widget and remembers when the first one with a filled list ended.
class PaintWatch : public QObject {
public:
    // `filled`: the view shows its rows (not a progress indicator or an empty text).
    PaintWatch(QWidget* viewport, std::function<bool()> filled) : filled_(std::move(filled))
    {
        viewport->installEventFilter(this);
    }

    int paints = 0;
    bool listPainted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (!listPainted && filled_())
                // Stamped once the paint (and the flush that follows it) has returned.
                QTimer::singleShot(0, this, [this] { listPainted = true; });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> filled_;
};

// Notes the first paint of a widget (the section's frame: title bar and page).
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// One scroll step: move the bar, let the view repaint, return the milliseconds it took.
double scrollStep(QScrollBar* bar, int value, PaintWatch& watch)
{
    QElapsedTimer timer;
    timer.start();
    const int before = watch.paints;
    bar->setValue(value);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (watch.paints == before)
        QCoreApplication::processEvents();
    return msSince(timer);
}

void printSpread(const char* name, const Spread& s)
{
    std::printf("| %-34s | %7d | %8.3f | %8.3f | %8.3f | %8.3f | %9d |\n", name, s.count, s.median, s.p95, s.p99, s.max,
                s.overBudget);
}

// The list in view: a card list, or the table of a tab that shows a table.
struct ListInView {
    QAbstractItemView* view = nullptr;
    std::function<bool()> filled;
    int rows() const { return view->model()->rowCount(); }
};

ListInView listIn(QWidget* page)
{
    for (CardListView* candidate : page->findChildren<CardListView*>())
        if (!candidate->isHidden() && candidate->isVisibleTo(page))
            return {candidate->view(), [candidate] { return candidate->state() == CardListView::State::List; }};
    // A table stands behind the tab's progress indicator until its rows are read.
    if (auto* table = page->findChild<RowTable*>())
        return {table, [table] { return table->isVisible() && table->model()->rowCount() > 0; }};
    return {};
}

int measure(const QString& folder, int runs, int sectionIndex, int tab, qint64 patientId)
{
    AppDb appDb(folder);
    if (benchServer)
        appDb.setServer(*benchServer);
    QSqlDatabase db = appDb.open();
    ClinicRepo repo(db);
    const double memoryBefore = peakMemoryMb();
    const double residentOpened = residentMb();

    NavigationStack window;
    window.resize(kWindowWidth, kWindowHeight);
    QElapsedTimer open;
    double fileOpenMs = -1;
    QWidget* section = nullptr;
    if (patientId > 0) {
        // A patient's file: opened first, then timed from the moment the tab is chosen.
        window.push(new QWidget);
        window.show();
        open.start();
        auto* file = new PatientDetailScreen(repo, patientId);
        window.push(file);
        while (!file->tabs() && open.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        fileOpenMs = msSince(open);
        if (!file->tabs() || tab >= file->tabs()->count()) {
            std::printf("The file of patient %lld has no tab %d.\n", static_cast<long long>(patientId), tab);
            return 1;
        }
        QCoreApplication::processEvents();
        open.start();
        file->tabs()->setCurrentIndex(tab);
        section = file->tabs()->currentWidget();
    } else {
        open.start();
        section = createSectionScreen(sectionIndex, repo);
        window.push(section);
    }
    if (tab > 0 && patientId <= 0) {
        auto* tabs = section->findChild<QTabBar*>(QStringLiteral("appBarTabs"));
        if (!tabs || tab >= tabs->count()) {
            std::printf("The section has no tab %d.\n", tab);
            return 1;
        }
        tabs->setCurrentIndex(tab);
    }
    window.show();
    const ListInView list = listIn(section);
    if (!list.view) {
        std::printf("The section shows no card list or table: nothing to measure.\n");
        return 1;
    }
    PaintWatch watch(list.view->viewport(), list.filled);
    FirstPaint frame(section);
    double firstFrameMs = -1;
    QElapsedTimer limit;
    limit.start();
    while (!watch.listPainted && limit.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (firstFrameMs < 0 && frame.painted)
            firstFrameMs = msSince(open);
    }
    const double firstListMs = msSince(open);
    if (!watch.listPainted) {
        std::printf("The list was not painted within a minute.\n");
        return 1;
    }
    const double memoryOpen = peakMemoryMb();

    // Scrolling: page steps through the whole list, wheel steps (three lines) over its first
    // stretch, and jumps of the scrollbar's thumb to random places.
    QScrollBar* bar = list.view->verticalScrollBar();
    std::vector<double> pageSteps, wheelSteps, jumps;
    // Each stretch ends on the bar's end, where the view reads the next page; the pass ends when
    // that reads nothing more.
    for (int value = bar->minimum() + bar->pageStep();; value += bar->pageStep()) {
        const int end = bar->maximum();
        pageSteps.push_back(scrollStep(bar, qMin(value, end), watch));
        if (value >= end && bar->maximum() == end)
            break;
    }
    bar->setValue(0);
    QCoreApplication::processEvents();
    const int wheel = 3 * bar->singleStep();
    for (int i = 1; i <= 3000 && i * wheel <= bar->maximum(); ++i)
        wheelSteps.push_back(scrollStep(bar, i * wheel, watch));
    QRandomGenerator random(7);
    for (int i = 0; i < 500; ++i)
        jumps.push_back(scrollStep(bar, random.bounded(bar->maximum() + 1), watch));
    const double memoryScrolled = peakMemoryMb();
    const double residentScrolled = residentMb();
    const double pageCache = pageCacheMb(db);

    // The store read alone (after the section, so the section met the cache as the user would),
    // for comparison with what the screen adds.
    std::vector<double> readTimes;
    for (int i = 0; i < runs && sectionIndex == sectionIndexOf(QStringLiteral("المرضى")) && patientId <= 0; ++i) {
        QElapsedTimer timer;
        timer.start();
        repo.listPatients();
        readTimes.push_back(msSince(timer));
    }
    std::sort(readTimes.begin(), readTimes.end());

    if (patientId > 0)
        std::printf("\nPatient %lld's file, tab %d: %d rows, window %dx%d, offscreen\n\n", static_cast<long long>(patientId),
                    tab, list.rows(), kWindowWidth, kWindowHeight);
    else
        std::printf("\nSection %d, tab %d: %d cards, window %dx%d, offscreen\n\n", sectionIndex, tab, list.rows(),
                    kWindowWidth, kWindowHeight);
    std::printf("| %-34s | %10s |\n", "measurement", "value");
    std::printf("|%s|%s|\n", QByteArray(36, '-').constData(), QByteArray(12, '-').constData());
    if (fileOpenMs >= 0)
        std::printf("| %-34s | %7.1f ms |\n", "file shown -> header and tabs", fileOpenMs);
    std::printf("| %-34s | %7.1f ms |\n", patientId > 0 ? "tab chosen -> first painted frame" : "show -> first painted frame", firstFrameMs);
    std::printf("| %-34s | %7.1f ms |\n", patientId > 0 ? "tab chosen -> first painted list" : "show -> first painted list", firstListMs);
    if (!readTimes.empty())
        std::printf("| %-34s | %7.1f ms |\n", "listPatients alone (median)", readTimes[readTimes.size() / 2]);
    std::printf("| %-34s | %7.1f MB |\n", "peak memory before the section", memoryBefore);
    std::printf("| %-34s | %7.1f MB |\n", "peak memory, section open", memoryOpen);
    std::printf("| %-34s | %7.1f MB |\n", "peak memory after scrolling", memoryScrolled);
    std::printf("| %-34s | %7.1f MB |\n", "resident: toolkit", residentToolkit);
    std::printf("| %-34s | %7.1f MB |\n", "resident: + theme and fonts", residentTheme);
    std::printf("| %-34s | %7.1f MB |\n", "resident: + clinic opened", residentOpened);
    std::printf("| %-34s | %7.1f MB |\n", "resident after scrolling", residentScrolled);
    std::printf("| %-34s | %7.1f MB |\n", "  of which SQLite's page cache", pageCache);
    std::printf("\n| %-34s | %7s | %8s | %8s | %8s | %8s | %9s |\n", "scroll step (ms)", "steps", "median", "p95", "p99",
                "max", "> 16.7 ms");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", QByteArray(36, '-').constData(), QByteArray(9, '-').constData(),
                QByteArray(10, '-').constData(), QByteArray(10, '-').constData(), QByteArray(10, '-').constData(),
                QByteArray(10, '-').constData(), QByteArray(11, '-').constData());
    printSpread("page step, whole list", spreadOf(pageSteps));
    printSpread("wheel step (3 lines), first rows", spreadOf(wheelSteps));
    printSpread("thumb jump to a random place", spreadOf(jumps));
    return 0;
}

// The purchase editor over the purchases section: its first frame, then its suppliers,
// warehouses and item catalogue read and painted (the median of `runs` openings).
int measurePurchaseEditor(const QString& folder, int runs)
{
    AppDb appDb(folder);
    if (benchServer)
        appDb.setServer(*benchServer);
    QSqlDatabase db = appDb.open();
    ClinicRepo repo(db);
    NavigationStack window;
    window.resize(kWindowWidth, kWindowHeight);
    window.push(createSectionScreen(sectionIndexOf(QStringLiteral("المشتريات")), repo));
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> frames, ready;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer open;
        open.start();
        auto* dialog = new PurchaseDialog(repo, &window);
        FirstPaint frame(dialog);
        dialog->show();
        double frameMs = -1;
        QElapsedTimer limit;
        limit.start();
        auto loaded = [&] { return dialog->lines().first()->itemId().has_value(); };
        while (!loaded() && limit.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (frameMs < 0 && frame.painted)
                frameMs = msSince(open);
        }
        dialog->repaint();   // the choices on screen
        ready.push_back(msSince(open));
        frames.push_back(frameMs);
        delete dialog;
        QCoreApplication::processEvents();
    }
    std::sort(frames.begin(), frames.end());
    std::sort(ready.begin(), ready.end());
    std::printf("\nPurchase editor, %d openings, window %dx%d, offscreen\n\n", runs, kWindowWidth, kWindowHeight);
    std::printf("| %-34s | %10s |\n", "measurement (median)", "value");
    std::printf("|%s|%s|\n", QByteArray(36, '-').constData(), QByteArray(12, '-').constData());
    std::printf("| %-34s | %7.1f ms |\n", "show -> first painted frame", frames[frames.size() / 2]);
    std::printf("| %-34s | %7.1f ms |\n", "show -> choices read and painted", ready[ready.size() / 2]);
    return 0;
}

// The process's processor time so far, in milliseconds.
double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The patient choice in a dialog-sized window: each run types the text afresh, runs the search a
// pause in typing starts and lets the popup paint; the median and the worst of the runs.
int measurePatientChoice(const QString& folder, int runs)
{
    AppDb appDb(folder);
    if (benchServer)
        appDb.setServer(*benchServer);
    QSqlDatabase db = appDb.open();
    ClinicRepo repo(db);
    const qint64 patients = Sql(db).scalar(QStringLiteral("SELECT COUNT(*) FROM patients")).toLongLong();
    QWidget window;
    window.resize(620, 500);
    auto* choice = new PatientChoice(repo, PatientChoice::Matches::Popup, &window);
    choice->setGeometry(20, 20, 580, choice->sizeHint().height());
    window.show();
    window.activateWindow();
    choice->field()->setFocus();
    QCoreApplication::processEvents();

    std::printf("\nPatient choice: %lld patients, one page of at most %d matches per search\n\n", static_cast<long long>(patients),
                PatientChoice::kMatchLimit);
    std::printf("| %-28s | %7s | %9s | %9s | %13s |\n", "typed", "matches", "median ms", "max ms", "median cpu ms");
    std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(30, '-').constData(), QByteArray(9, '-').constData(),
                QByteArray(11, '-').constData(), QByteArray(11, '-').constData(), QByteArray(15, '-').constData());
    const QStringList typed = {QStringLiteral("م"), QStringLiteral("مريم"), QStringLiteral("مريم فهد"), QStringLiteral("05"),
                               QStringLiteral("0599"), QStringLiteral("P-01"), QStringLiteral("د. رنا"), QStringLiteral("لا أحد بهذا الاسم")};
    for (const QString& text : typed) {
        std::vector<double> times, cpu;
        for (int i = 0; i < runs; ++i) {
            choice->field()->clear();
            choice->field()->insert(text);
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = cpuMs();
            choice->search();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            times.push_back(msSince(timer));
            cpu.push_back(cpuMs() - cpuBefore);
        }
        const Spread spread = spreadOf(times);
        std::printf("| %-28s | %7d | %9.2f | %9.2f | %13.2f |\n", qPrintable(text), int(choice->matches().size()), spread.median,
                    spread.max, spreadOf(cpu).median);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    residentToolkit = residentMb();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the patients section on a crowded clinic."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("clinic"), QStringLiteral("folder holding (or to receive) clinic.db"), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("patients"), QStringLiteral("patients to generate"), QStringLiteral("n"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs of the store read"), QStringLiteral("n"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("section"), QStringLiteral("index of the section in the shell"), QStringLiteral("i"),
                      QString::number(sectionIndexOf(QStringLiteral("المرضى")))});
    parser.addOption({QStringLiteral("purchase-editor"), QStringLiteral("time the purchase editor instead of a list")});
    parser.addOption({QStringLiteral("patient-choice"), QStringLiteral("time the searchable patient choice instead")});
    parser.addOption({QStringLiteral("tab"), QStringLiteral("tab of the section, or of the patient's file with --patient"),
                      QStringLiteral("t"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("patient"), QStringLiteral("measure a tab of this patient's file instead of a section"),
                      QStringLiteral("id"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("measure on a copy of the clinic in this PostgreSQL database "
                                                               "(libpq URI or service name)"),
                      QStringLiteral("target")});
    parser.process(app);

    QTemporaryDir temporary;
    const QString folder = parser.isSet(QStringLiteral("clinic")) ? parser.value(QStringLiteral("clinic")) : temporary.path();
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("clinic.db")))) {
        const int patients = parser.value(QStringLiteral("patients")).toInt();
        std::printf("Generating %d patients with their invoices and receipts into %s ...\n", patients, qPrintable(folder));
        std::fflush(stdout);
        try {
            const GeneratorReport report = generateClinic(folder, ClinicScale::patientsOnly(patients));
            std::printf("%lld rows in %lld ms\n", static_cast<long long>(report.rows),
                        static_cast<long long>(report.milliseconds));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "generation failed: %s\n", e.what());
            return 1;
        }
        // Measure in a fresh process: the generator's memory would count in the peak.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments = QCoreApplication::arguments().mid(1);
        if (!parser.isSet(QStringLiteral("clinic")))
            arguments << QStringLiteral("--clinic") << folder;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        child.waitForFinished(-1);
        return child.exitCode();
    }

    prepareApplication(app);
    AppTheme::installFonts();
    residentTheme = residentMb();
    try {
        if (parser.isSet(QStringLiteral("server"))) {
            // Copied once: a database that holds the clinic already is measured as it is.
            benchServer = ServerTarget::parse(parser.value(QStringLiteral("server")));
            try {
                AppDb(folder).copyToServer(*benchServer);
            } catch (const ClinicError& e) {
                if (e.kind() != FailureKind::Refused)
                    throw;
            }
        }
        if (parser.isSet(QStringLiteral("purchase-editor")))
            return measurePurchaseEditor(folder, runs);
        if (parser.isSet(QStringLiteral("patient-choice")))
            return measurePatientChoice(folder, std::max(runs, 5));
        const int section = parser.value(QStringLiteral("section")).toInt();
        if (section < 0 || section >= int(sections().size())) {
            std::fprintf(stderr, "--section is 0 to %d\n", int(sections().size()) - 1);
            return 2;
        }
        return measure(folder, runs, section, parser.value(QStringLiteral("tab")).toInt(),
                       parser.value(QStringLiteral("patient")).toLongLong());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "measurement failed: %s\n", e.what());
        return 1;
    }
}
