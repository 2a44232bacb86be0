// attachments-bench: a patient with many photos, the attachments tab of the file opened offscreen.
//   attachments-bench [--images N] [--size WxH] [--runs N]
// The patient's N photos (200 JPEGs of 3264×2448, an 8-megapixel phone's, by default) are
// written into the clinic's attachments folder of a temporary data folder and recorded through
// the store.
//
// Reports: with no thumbnails folder, the time from the tab's first painted frame to the first
// screen of cards painted with their thumbnails, and to every thumbnail made; then, as medians
// over the runs with the thumbnails on disk and a new tab each time (as the file builds its tabs
// after a reload), the same first screen from the first frame, and the time from showing the tab
// to its first frame.

#include "app/startup.h"
#include "core/db/app_db.h"
#include "core/db/attachment_store.h"
#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/attachment_thumbnails.h"
#include "ui/screens/patient_detail/attachments_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/navigation_stack.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace clinic;

namespace {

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

// A photo's worth of detail (a JPEG of noise and shapes compresses as a photo does), different
// in each file.
QImage photo(const QImage& grain, int number)
{
    QImage image = grain.copy();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator random(quint32(number + 1));
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 120 + random.bounded(100), 120 + random.bounded(120), 170));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random.bounded(image.width()), random.bounded(image.height())),
                            image.width() / 10.0 + random.bounded(image.width() / 6), image.height() / 10.0);
    }
    return image;
}

qint64 fillPatient(ClinicRepo& repo, int images, QSize size)
{
    QImage grain(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grain.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int shade = 90 + (x * 80 / size.width()) + int(random.bounded(40));
            line[x] = qRgb(shade, shade * 3 / 4, shade / 2);
        }
    }
    const QDir folder(repo.attachmentsFolder());
    QDir().mkpath(folder.path());
    QStringList files;
    for (int i = 0; i < images; ++i) {
        const QString name = QStringLiteral("%1_صورة %2.jpg").arg(1700000000000LL + i).arg(i + 1);
        photo(grain, i).save(folder.filePath(name), "JPEG", 90);
        files << folder.filePath(name);
    }
    Transaction tx(repo.database());
    const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});
    const qint64 patient =
        repo.createPatient({{QStringLiteral("name"), QStringLiteral("هالة")}, {QStringLiteral("doctor_id"), doctor}});
    const qint64 plan =
        repo.saveTreatmentPlan(patient, std::nullopt, doctor, QStringLiteral("تقويم"), QString(), QString(), {});
    for (const QString& file : files)
        repo.addAttachment(patient, plan, QFileInfo(file).fileName().section(QLatin1Char('_'), 1), file);
    tx.commit();
    return patient;
}

struct Run {
    double firstFrameMs = 0;       // showing the tab to its first painted frame
    double firstThumbnailsMs = 0;  // the first frame to the screen's cards painted with thumbnails
    double allThumbnailsMs = 0;    // the first frame to every thumbnail made (when asked)
    int onScreen = 0;
};

// The paths of the cards in view.
QStringList pathsInView(const CardListView* list)
{
    QStringList paths;
    const QListView* view = list->view();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row);
        if (view->visualRect(index).intersects(view->viewport()->rect()))
            paths << text(list->model()->rowAt(row), QStringLiteral("stored_path"));
    }
    return paths;
}

Run measureOnce(NavigationStack& window, ClinicRepo& repo, qint64 patient, bool everyThumbnail)
{
    Run run;
    QElapsedTimer open;
    open.start();
    auto* tab = new AttachmentsTab(PatientFileContext{repo, patient, {}});
    window.push(tab);
    PaintWatch frame(tab);
    while (frame.paints == 0)
        QCoreApplication::processEvents();
    run.firstFrameMs = msSince(open);
    QElapsedTimer sinceFrame;
    sinceFrame.start();

    auto* thumbnails = tab->findChild<AttachmentThumbnails*>(QStringLiteral("attachmentThumbnails"));
    CardListView* list = tab->findChild<CardListView*>(QStringLiteral("attachmentsList"));
    PaintWatch cards(list->view()->viewport());
    // The paints counted when the last thumbnail came: the next one shows it.
    int paintsAtLastThumbnail = 0;
    QObject::connect(thumbnails, &AttachmentThumbnails::thumbnailReady, &cards,
                     [&] { paintsAtLastThumbnail = cards.paints; });
    QStringList inView;
    while (inView.isEmpty()) {
        QCoreApplication::processEvents();
        if (list->state() == CardListView::State::List && cards.paints > 0)
            inView = pathsInView(list);
    }
    run.onScreen = int(inView.size());
    while (!std::all_of(inView.begin(), inView.end(), [&](const QString& p) { return thumbnails->isSettled(p); }))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    while (cards.paints <= paintsAtLastThumbnail)
        QCoreApplication::processEvents();
    run.firstThumbnailsMs = msSince(sinceFrame);

    if (everyThumbnail) {
        QStringList all;
        for (const Row& row : list->model()->rows())
            all << text(row, QStringLiteral("stored_path"));
        for (const QString& path : all)
            thumbnails->thumbnailOf(path);
        while (!std::all_of(all.begin(), all.end(), [&](const QString& p) { return thumbnails->isSettled(p); }))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        run.allThumbnailsMs = msSince(sinceFrame);
    }
    window.pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    parser.addOption({QStringLiteral("images"), QStringLiteral("Photos of the patient."), QStringLiteral("n"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Photo size."), QStringLiteral("WxH"), QStringLiteral("3264x2448")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Measured runs with the cache."), QStringLiteral("n"), QStringLiteral("7")});
    parser.process(app);
    const int images = parser.value(QStringLiteral("images")).toInt();
    const QStringList sides = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const QSize size(sides.value(0).toInt(), sides.value(1).toInt());
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir folder;
    AppDb appDb(folder.path());
    ClinicRepo repo(appDb.open());
    QElapsedTimer fill;
    fill.start();
    const qint64 patient = fillPatient(repo, images, size);
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(repo.attachmentsFolder()).entryInfoList(QDir::Files))
        bytes += file.size();
    std::printf("patient with %d JPEGs of %dx%d (%.0f MB), written in %.0f s\n", images, size.width(), size.height(),
                bytes / 1e6, msSince(fill) / 1000);

    NavigationStack window;
    window.resize(1280, 800);
    window.push(new QWidget);
    window.show();
    QCoreApplication::processEvents();

    QDir(AttachmentStore::thumbnailsFolder(repo.attachmentsFolder())).removeRecursively();
    const Run cold = measureOnce(window, repo, patient, true);
    std::printf("\nno thumbnails yet: first frame %.1f ms; the first screen's %d thumbnails painted %.1f ms after "
                "it; all %d made %.1f ms after it\n",
                cold.firstFrameMs, cold.onScreen, cold.firstThumbnailsMs, images, cold.allThumbnailsMs);

    std::vector<double> firstFrame, firstThumbnails;
    for (int i = 0; i < runs; ++i) {
        const Run run = measureOnce(window, repo, patient, false);
        firstFrame.push_back(run.firstFrameMs);
        firstThumbnails.push_back(run.firstThumbnailsMs);
    }
    std::printf("\n| %-52s | %9s | %9s |\n", "attachments tab, thumbnails on disk (median of runs)", "ms", "worst ms");
    std::printf("|------------------------------------------------------|-----------|-----------|\n");
    std::printf("| %-52s | %9.1f | %9.1f |\n", "showing the tab to its first frame", median(firstFrame),
                *std::max_element(firstFrame.begin(), firstFrame.end()));
    std::printf("| %-52s | %9.1f | %9.1f |\n", "first frame to the screen's thumbnails painted", median(firstThumbnails),
                *std::max_element(firstThumbnails.begin(), firstThumbnails.end()));
    return 0;
}
