// appointments-bench: the appointment book on a busy day, offscreen, measured as the user waits.
//   appointments-bench [--doctors N] [--per-doctor N] [--days N] [--runs N]
// Today gets N doctors × N appointments of 15 minutes each (20 × 40 by default, 09:00 to 19:00),
// and the days around it (±days, 30 by default) the same load, so that the day's read runs
// against a year's worth of rows; everything is written through the store in one transaction.
//
// Reports, as medians over the runs: the section pushed on a window already on screen, to its
// first painted frame, and to the day view painted with every appointment (and the difference:
// what the read and the layout cost after the frame); the week view of one doctor, from the
// tab's click to its painted week; and a drag of a block into another doctor's free slot, from
// the press to the block painted where it was dropped, and to the move stored and painted back
// from the store.

#include "app/startup.h"
#include "core/db/app_db.h"
#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/appointments/appointments_screen.h"
#include "ui/screens/appointments/book_grid.h"
#include "ui/screens/appointments/book_view.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/navigation_stack.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace clinic;

namespace {

constexpr int kSlotMinutes = 15;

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

template <typename Done>
void waitFor(Done done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 10000)
        QCoreApplication::processEvents();
}

void waitForPaint(const PaintWatch& watch, int before)
{
    waitFor([&] { return watch.paints > before; });
}

struct Filled {
    QList<qint64> doctors;
    qint64 lastOfToday = 0;    // the first doctor's last appointment today
    int lastStart = 0;         // its minute of the day
};

Filled fill(ClinicRepo& repo, int doctors, int perDoctor, int days)
{
    Filled filled;
    Transaction tx(repo.database());
    QList<qint64> patients;
    for (int d = 0; d < doctors; ++d) {
        const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. طبيب %1").arg(d + 1)}});
        filled.doctors << doctor;
        for (int p = 0; p < perDoctor; ++p)
            patients << repo.createPatient({{QStringLiteral("name"), QStringLiteral("مريض %1-%2").arg(d + 1).arg(p + 1)},
                                            {QStringLiteral("phone"), QStringLiteral("05%1%2").arg(d, 2, 10, QLatin1Char('0')).arg(p, 3, 10, QLatin1Char('0'))},
                                            {QStringLiteral("doctor_id"), doctor}});
    }
    const QDate today = QDate::currentDate();
    const QStringList reasons{QStringLiteral("كشف"), QStringLiteral("حشوة"), QStringLiteral("تنظيف"), QStringLiteral("متابعة تقويم")};
    for (int offset = -days; offset <= days; ++offset) {
        const QDate day = today.addDays(offset);
        for (int d = 0; d < doctors; ++d) {
            for (int p = 0; p < perDoctor; ++p) {
                ClinicRepo::AppointmentRequest request;
                request.patientId = patients.at(d * perDoctor + p);
                request.doctorId = filled.doctors.at(d);
                request.start = QDateTime(day, QTime(9, 0)).addSecs(qint64(p) * kSlotMinutes * 60);
                request.durationMinutes = kSlotMinutes;
                request.reason = reasons.at(p % reasons.size());
                const qint64 id = repo.bookAppointment(request);
                if (offset == 0 && d == 0 && p == perDoctor - 1) {
                    filled.lastOfToday = id;
                    filled.lastStart = 9 * 60 + p * kSlotMinutes;
                }
            }
        }
    }
    tx.commit();
    return filled;
}

void sendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct Run {
    double frameMs = 0, dayMs = 0, weekMs = 0;
    std::vector<double> dropPainted, moveStored;
};

Run measureOnce(NavigationStack& window, ClinicRepo& repo, const Filled& filled, int expectedBlocks)
{
    Run run;
    QElapsedTimer open;
    open.start();
    auto* screen = new AppointmentsScreen(repo);
    window.push(screen);
    PaintWatch frame(screen);
    waitForPaint(frame, 0);
    run.frameMs = msSince(open);
    BookGrid* grid = screen->book()->grid();
    PaintWatch gridPaints(grid->viewport());
    waitFor([&] { return grid->book().blocks.size() >= expectedBlocks; });
    const int afterRead = gridPaints.paints;
    grid->viewport()->update();
    waitForPaint(gridPaints, afterRead);
    run.dayMs = msSince(open);

    // A drag of the first doctor's last appointment into the second doctor's free slot after
    // the last one, and back.
    for (int i = 0; i < 10; ++i) {
        const qint64 id = filled.lastOfToday;
        const BookBlock* block = grid->book().block(id);
        if (!block)
            break;
        const bool out = block->column == 0;
        const int column = out ? 1 : 0;
        const int minute = out ? filled.lastStart + kSlotMinutes : filled.lastStart;
        const int slot = (minute - grid->book().hours.firstMinute) / grid->book().hours.slotMinutes;
        // Both ends in view: the target slot, then the block (the columns sit side by side).
        grid->scrollToSlot(column, slot);
        grid->scrollToSlot(block->column, (block->startMinute - grid->book().hours.firstMinute) / grid->book().hours.slotMinutes);
        QCoreApplication::processEvents();
        const QPoint start = grid->blockVisualRect(id).topLeft() + QPoint(20, 4);
        const QPoint to = grid->slotVisualRect(column, slot).topLeft() + QPoint(20, 4);
        int shown = 0;
        const QMetaObject::Connection counting =
            QObject::connect(screen->book(), &BookView::shown, screen, [&shown] { ++shown; });
        QElapsedTimer drag;
        drag.start();
        sendMouse(grid->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(grid->viewport(), QEvent::MouseMove, start + QPoint(0, 12), Qt::LeftButton);
        sendMouse(grid->viewport(), QEvent::MouseMove, to, Qt::LeftButton);
        const int beforeRelease = gridPaints.paints;
        sendMouse(grid->viewport(), QEvent::MouseButtonRelease, to, Qt::NoButton);
        waitForPaint(gridPaints, beforeRelease);
        run.dropPainted.push_back(msSince(drag));
        waitFor([&] { return shown > 0; });
        const int afterMove = gridPaints.paints;
        waitForPaint(gridPaints, afterMove);
        run.moveStored.push_back(msSince(drag));
        QObject::disconnect(counting);
    }

    QElapsedTimer week;
    week.start();
    const int reads = screen->book()->reads();
    screen->appBar()->tabBar()->setCurrentIndex(1);
    waitFor([&] { return screen->book()->reads() > reads && grid->book().columns.size() == 7; });
    const int afterWeek = gridPaints.paints;
    grid->viewport()->update();
    waitForPaint(gridPaints, afterWeek);
    run.weekMs = msSince(week);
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
    parser.addOption({QStringLiteral("doctors"), QStringLiteral("Doctors with appointments."), QStringLiteral("n"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("per-doctor"), QStringLiteral("Appointments per doctor and day."), QStringLiteral("n"), QStringLiteral("40")});
    parser.addOption({QStringLiteral("days"), QStringLiteral("Days as busy before and after today."), QStringLiteral("n"), QStringLiteral("30")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Measured runs."), QStringLiteral("n"), QStringLiteral("7")});
    parser.process(app);
    const int doctors = qMax(2, parser.value(QStringLiteral("doctors")).toInt());
    const int perDoctor = qBound(1, parser.value(QStringLiteral("per-doctor")).toInt(), 40);
    const int days = qMax(0, parser.value(QStringLiteral("days")).toInt());
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir folder;
    AppDb appDb(folder.path());
    ClinicRepo repo(appDb.open());
    QElapsedTimer filling;
    filling.start();
    const Filled filled = fill(repo, doctors, perDoctor, days);
    std::printf("%d doctors × %d appointments a day over %d days (%d appointments), written in %.0f ms\n", doctors, perDoctor,
                2 * days + 1, doctors * perDoctor * (2 * days + 1), msSince(filling));

    NavigationStack window;
    window.resize(1280, 800);
    window.push(new QWidget);
    window.show();
    QCoreApplication::processEvents();
    const int expected = doctors * perDoctor;
    measureOnce(window, repo, filled, expected);   // warm-up
    std::vector<double> frame, day, afterFrame, week, drop, stored;
    double worstDrop = 0, worstStored = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = measureOnce(window, repo, filled, expected);
        frame.push_back(run.frameMs);
        day.push_back(run.dayMs);
        afterFrame.push_back(run.dayMs - run.frameMs);
        week.push_back(run.weekMs);
        drop.push_back(median(run.dropPainted));
        stored.push_back(median(run.moveStored));
        worstDrop = std::max(worstDrop, maximum(run.dropPainted));
        worstStored = std::max(worstStored, maximum(run.moveStored));
    }
    std::printf("\n| %-52s | %9s | %9s |\n", "appointment book (median of runs)", "ms", "worst ms");
    std::printf("|------------------------------------------------------|-----------|-----------|\n");
    std::printf("| %-52s | %9.1f | %9.1f |\n", "section's first painted frame", median(frame), maximum(frame));
    std::printf("| %-52s | %9.1f | %9.1f |\n", "day view painted with every appointment", median(day), maximum(day));
    std::printf("| %-52s | %9.1f | %9.1f |\n", "  of which after the first frame", median(afterFrame), maximum(afterFrame));
    std::printf("| %-52s | %9.1f | %9.1f |\n", "week view of one doctor, tab click to painted", median(week), maximum(week));
    std::printf("| %-52s | %9.1f | %9.1f |\n", "drag: press to the block painted where dropped", median(drop), worstDrop);
    std::printf("| %-52s | %9.1f | %9.1f |\n", "drag: press to the move stored and painted", median(stored), worstStored);
    return 0;
}
