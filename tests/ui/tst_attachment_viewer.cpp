// Attachment previews: the viewer of pictures and PDF files opened from the attachments tab, and
// the thumbnails of the tab's cards with their cache folder.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/db/attachment_store.h"
#include "core/db/backup.h"
#include "ui/screens/patient_detail/attachment_files.h"
#include "ui/screens/patient_detail/attachment_picture_view.h"
#include "ui/screens/patient_detail/attachment_thumbnails.h"
#include "ui/screens/patient_detail/attachment_viewer.h"
#include "ui/screens/patient_detail/attachments_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPdfView>
#include <QPdfWriter>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace clinic;
using clinic::test::ModalDriver;
using clinic::test::cardAt;
using clinic::test::child;
using clinic::test::click;
using clinic::test::clickCard;
using clinic::test::screenshot;

namespace {

// A panoramic x-ray's look: two arches of bright teeth, their roots fading into grey bone on a
// dark ground.
QImage xray(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ground(size.width() / 2.0, size.height() / 2.0, size.width() * 0.6);
    ground.setColorAt(0, QColor(58, 60, 62));
    ground.setColorAt(1, QColor(10, 11, 12));
    painter.fillRect(image.rect(), ground);
    const qreal w = size.width();
    const qreal h = size.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(92, 94, 96, 120));
    painter.drawEllipse(QRectF(w * 0.08, h * 0.12, w * 0.84, h * 0.8));
    const int teeth = 14;
    for (int arch = 0; arch < 2; ++arch) {
        const bool upper = arch == 0;
        for (int i = 0; i < teeth; ++i) {
            const qreal t = (i + 0.5) / teeth;
            const qreal x = w * (0.14 + 0.72 * t);
            const qreal curve = std::pow(2 * t - 1, 2) * h * 0.07;   // the arches bend at the back
            const qreal crownY = upper ? h * 0.38 + curve : h * 0.52 - curve;
            const qreal width = w * 0.72 / teeth * (i < 3 || i > teeth - 4 ? 1.0 : 0.8);
            const qreal crown = h * 0.1;
            const qreal root = h * (i < 3 || i > teeth - 4 ? 0.14 : 0.19);
            QLinearGradient shade(0, upper ? crownY + crown : crownY, 0, upper ? crownY - root : crownY + crown + root);
            shade.setColorAt(0, QColor(238, 238, 232));
            shade.setColorAt(0.45, QColor(200, 200, 196));
            shade.setColorAt(1, QColor(96, 97, 98));
            painter.setBrush(shade);
            QPainterPath tooth;
            const qreal left = x - width * 0.44;
            const qreal right = x + width * 0.44;
            if (upper) {
                tooth.moveTo(left, crownY + crown);
                tooth.cubicTo(left - width * 0.05, crownY, left + width * 0.1, crownY - root * 0.6, x, crownY - root);
                tooth.cubicTo(right - width * 0.1, crownY - root * 0.6, right + width * 0.05, crownY, right, crownY + crown);
                tooth.quadTo(x, crownY + crown * 1.15, left, crownY + crown);
            } else {
                tooth.moveTo(left, crownY);
                tooth.cubicTo(left - width * 0.05, crownY + crown, left + width * 0.1, crownY + crown + root * 0.6, x,
                              crownY + crown + root);
                tooth.cubicTo(right - width * 0.1, crownY + crown + root * 0.6, right + width * 0.05, crownY + crown,
                              right, crownY);
                tooth.quadTo(x, crownY - crown * 0.15, left, crownY);
            }
            painter.drawPath(tooth);
            if (i % 5 == 2) {   // a filling shows whiter than enamel
                painter.setBrush(QColor(255, 255, 255));
                painter.drawEllipse(QPointF(x, upper ? crownY + crown * 0.55 : crownY + crown * 0.45), width * 0.18,
                                    crown * 0.22);
            }
        }
    }
    return image;
}

QString writeBytes(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

QString writePicture(const QString& folder, const QString& name, const QImage& image)
{
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString writePdf(const QString& folder, const QString& name, int pages)
{
    const QString path = QDir(folder).filePath(name);
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        QFont heading = AppTheme::font(24);
        heading.setPointSize(20);   // points: the writer's pixels are 1/1200 inch
        painter.setFont(heading);
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.drawText(QRectF(400, 400, 8000, 1200), Qt::AlignRight,
                         QStringLiteral("تقرير المختبر — صفحة %1").arg(page + 1));
    }
    return path;
}

// Replaces the desktop's programs: opened files are only noted.
struct NotedDesktop {
    NotedDesktop() : saved(AttachmentDesktop::current())
    {
        AttachmentDesktop::current() = {[](QWidget*) { return QString(); },
                                        [this](const QString& path) { opened << path; }};
    }
    ~NotedDesktop() { AttachmentDesktop::current() = saved; }
    AttachmentDesktop saved;
    QStringList opened;
};

// A patient whose files are attached in the order given (the tab lists the newest first), and
// the tab of its file on screen.
struct PatientFiles {
    explicit PatientFiles(const QStringList& sources)
    {
        const qint64 doctor = clinic.repo().createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامر")}});
        patient = clinic.repo().createPatient(
            {{QStringLiteral("name"), QStringLiteral("ريم")}, {QStringLiteral("doctor_id"), doctor}});
        const qint64 plan = clinic.repo().saveTreatmentPlan(patient, std::nullopt, doctor, QStringLiteral("زرعات"),
                                                            QString(), QString(), {});
        for (const QString& source : sources)
            clinic.repo().attachFile(patient, plan, source);
        showTab();
    }

    // A new tab, as the file builds after a reload: it knows nothing of the files yet.
    void showTab()
    {
        tab = std::make_unique<AttachmentsTab>(PatientFileContext{clinic.repo(), patient, [] {}});
        tab->resize(1280, 800);
        tab->show();
        QTRY_VERIFY(tab->list()->state() == CardListView::State::List);
    }

    CardListView* list() const { return tab->list(); }
    QString storedPath(int row) const { return text(tab->list()->model()->rowAt(row), QStringLiteral("stored_path")); }
    AttachmentThumbnails* thumbnails() const
    {
        return child<AttachmentThumbnails>(tab.get(), QStringLiteral("attachmentThumbnails"));
    }

    // Clicks the card at `row` and runs `steps` in the viewer it opens, which they close.
    void inViewer(int row, const std::function<void(AttachmentViewer*)>& steps)
    {
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("attachmentViewer"), [&](QDialog* dialog) {
            steps(static_cast<AttachmentViewer*>(dialog));
            if (dialog->isVisible())
                click(dialog, QStringLiteral("viewerClose"));
        }, 15000);
        clickCard(list(), row);
        QVERIFY(driver.dialogSeen());
        QVERIFY(!driver.timedOut());
    }

    test::TestClinic clinic;
    qint64 patient = 0;
    std::unique_ptr<AttachmentsTab> tab;
};

QWidget* shownPage(const AttachmentViewer* viewer)
{
    return viewer->findChild<QStackedWidget*>()->currentWidget();
}

QString messageOf(const AttachmentViewer* viewer)
{
    return child<QLabel>(viewer, QStringLiteral("viewerMessage"))->text();
}

void pressKey(Qt::Key key)
{
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, key);
}

} // namespace

class TestAttachmentViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // A picture and a PDF made here, opened from their cards: zoom by button and key, a quarter
    // turn, the tone sliders, and the walk between them by button and by the arrow keys (the left
    // arrow goes on in Arabic), the title naming the file and its place.
    void picturesAndPdfsOpenInside()
    {
        QTemporaryDir outside;
        const QString png = writePicture(outside.path(), QStringLiteral("أشعة بانوراما.png"), xray({2400, 1200}));
        const QString pdf = writePdf(outside.path(), QStringLiteral("تقرير المختبر.pdf"), 2);
        PatientFiles f({png, pdf});   // the PDF's card first, the picture's second

        f.inViewer(1, [&](AttachmentViewer* viewer) {
            viewer->resize(1280, 800);   // the offscreen screen is narrower than a clinic's
            QCOMPARE(viewer->windowTitle(), QStringLiteral("أشعة بانوراما.png — 2 من 2"));
            QCOMPARE(child<QLabel>(viewer, QStringLiteral("viewerPosition"))->text(), QStringLiteral("2 من 2"));
            auto* picture = child<AttachmentPictureView>(viewer, QStringLiteral("viewerPicture"));
            QTRY_COMPARE(shownPage(viewer), static_cast<QWidget*>(picture));
            const qreal fitted = viewer->zoom();
            QVERIFY(fitted > 0 && fitted < 1);   // 2400 pixels fitted into a smaller window
            screenshot(viewer, QStringLiteral("attachment-viewer-picture"));
            for (QWidget* control : viewer->findChildren<QWidget*>()) {
                // A view's viewport hands its focus to the view, which carries the name.
                if (control->focusPolicy() == Qt::NoFocus || control->focusProxy() || !control->isVisibleTo(viewer))
                    continue;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
                QVERIFY2(face && !face->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(control->objectName() + QLatin1Char(' ') + QString::fromLatin1(control->metaObject()->className())));
            }

            click(viewer, QStringLiteral("viewerZoomIn"));
            QCOMPARE(viewer->zoom(), fitted * 1.25);
            pressKey(Qt::Key_Minus);
            pressKey(Qt::Key_Minus);
            QCOMPARE(viewer->zoom(), fitted * 1.25 / 1.25 / 1.25);
            QCOMPARE(child<QLabel>(viewer, QStringLiteral("viewerZoom"))->text(),
                     QStringLiteral("%1٪").arg(qRound(viewer->zoom() * 100)));
            click(viewer, QStringLiteral("viewerFit"));
            QCOMPARE(viewer->zoom(), fitted);

            click(viewer, QStringLiteral("viewerRotate"));
            QCOMPARE(picture->rotation(), 90);
            QVERIFY(viewer->zoom() < fitted);   // standing, it fits by its height of 2400: smaller
            QCOMPARE(picture->transform().map(QPointF(1, 0)).y(), viewer->zoom());

            auto* brightness = child<QSlider>(viewer, QStringLiteral("viewerBrightness"));
            brightness->setFocus();
            QTest::keyClick(brightness, Qt::Key_PageUp);
            QVERIFY(brightness->value() > 0);

            // Onwards is the left arrow: past the last there is nothing; the previous is the PDF.
            picture->setFocus();
            pressKey(Qt::Key_Left);
            QCOMPARE(viewer->currentIndex(), 1);
            pressKey(Qt::Key_Right);
            QCOMPARE(viewer->currentIndex(), 0);
            QCOMPARE(viewer->windowTitle(), QStringLiteral("تقرير المختبر.pdf — 1 من 2"));
            QCOMPARE(shownPage(viewer), child<QWidget>(viewer, QStringLiteral("viewerPdf")));
            QCOMPARE(brightness->value(), 0);
            QVERIFY(!brightness->isEnabled());
            QVERIFY(!child<QWidget>(viewer, QStringLiteral("viewerRotate"))->isEnabled());
            const qreal page = viewer->zoom();
            QVERIFY(page > 0);
            pressKey(Qt::Key_Plus);
            QVERIFY(qAbs(viewer->zoom() - page * 1.25) < 1e-9);
            screenshot(viewer, QStringLiteral("attachment-viewer-pdf"));

            click(viewer, QStringLiteral("viewerNext"));
            QCOMPARE(viewer->currentIndex(), 1);
            QTRY_COMPARE(shownPage(viewer), static_cast<QWidget*>(picture));
            click(viewer, QStringLiteral("viewerPrevious"));
            QCOMPARE(viewer->currentIndex(), 0);
            QVERIFY(!child<QWidget>(viewer, QStringLiteral("viewerPrevious"))->isEnabled());
        });
    }

    // A missing file, a corrupt picture and a corrupt PDF each show their reason inside the
    // viewer and on their card; a kind that is not previewed opens with the system's program from
    // its card, and from the viewer when walked to. Pictures and PDFs that can be read show their
    // thumbnails.
    void filesThatCannotBeShownSayWhy()
    {
        QTemporaryDir outside;
        const QString missing = writePicture(outside.path(), QStringLiteral("ضائعة.jpg"), xray({300, 200}));
        const QString brokenPicture = writeBytes(outside.path(), QStringLiteral("تالفة.png"), "not a picture at all");
        const QString brokenPdf = writeBytes(outside.path(), QStringLiteral("تالف.pdf"), "%PDF-1.4 broken");
        const QString letter = writeBytes(outside.path(), QStringLiteral("موافقة العلاج.docx"), "words");
        const QString report = writePdf(outside.path(), QStringLiteral("تقرير المختبر.pdf"), 1);
        const QString tiff = writePicture(outside.path(), QStringLiteral("أشعة ذروية.tif"), xray({900, 1200}));
        const QString panoramic = writePicture(outside.path(), QStringLiteral("أشعة بانوراما.jpg"), xray({2000, 1000}));
        // Newest first: the readable three, then missing, broken picture, broken PDF, letter.
        PatientFiles f({letter, brokenPdf, brokenPicture, missing, report, tiff, panoramic});
        QVERIFY(QFile::remove(f.storedPath(3)));
        f.showTab();
        NotedDesktop desktop;

        for (int row = 0; row < 3; ++row)
            QTRY_VERIFY(f.thumbnails()->isSettled(f.storedPath(row)));
        for (int row = 0; row < 3; ++row) {
            QVERIFY(cardAt(f.list(), row).trailing.isEmpty());
            // Within 160×120: the panoramic lies, the TIFF and the A4 page stand.
            QCOMPARE(cardAt(f.list(), row).leadingImage.size(), (QList<QSize>{{160, 80}, {90, 120}, {84, 120}}[row]));
        }
        const QStringList reasons{QStringLiteral("الملف غير موجود"), QStringLiteral("تعذّر قراءة الصورة"),
                                  QStringLiteral("تعذّر قراءة ملف PDF")};
        for (int i = 0; i < reasons.size(); ++i)
            QTRY_COMPARE(cardAt(f.list(), 3 + i).trailing, reasons[i]);
        QVERIFY(cardAt(f.list(), 6).trailing.isEmpty());
        screenshot(f.tab.get(), QStringLiteral("attachments-tab-thumbnails"));

        for (int i = 0; i < reasons.size(); ++i) {
            f.inViewer(3 + i, [&](AttachmentViewer* viewer) {
                QTRY_VERIFY(messageOf(viewer).startsWith(reasons[i]));
                QVERIFY(!child<QWidget>(viewer, QStringLiteral("viewerOpenWithSystem"))->isVisible());
                if (i == 1)
                    screenshot(viewer, QStringLiteral("attachment-viewer-corrupt"));
            });
        }

        clickCard(f.list(), 6);
        QCOMPARE(desktop.opened, QStringList{f.storedPath(6)});
        f.inViewer(5, [&](AttachmentViewer* viewer) {
            click(viewer, QStringLiteral("viewerNext"));
            QVERIFY(child<QWidget>(viewer, QStringLiteral("viewerOpenWithSystem"))->isVisible());
            click(viewer, QStringLiteral("viewerOpenWithSystem"));
        });
        QCOMPARE(desktop.opened, (QStringList{f.storedPath(6), f.storedPath(6)}));
    }

    // A thumbnail is made once into the thumbnails folder beside the attachments and read from
    // there afterwards; a changed file gets a new one. Backups carry none of them.
    void thumbnailsAreMadeOnceAndFollowChanges()
    {
        QTemporaryDir outside;
        const QString source = writePicture(outside.path(), QStringLiteral("صورة فم.jpg"), xray({2400, 1600}));
        PatientFiles f({source});
        const QString folder = AttachmentStore::thumbnailsFolder(f.clinic.repo().attachmentsFolder());
        QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(f.clinic.repo().attachmentsFolder()).absolutePath());
        const QString file = f.storedPath(0);

        QTRY_VERIFY(f.thumbnails()->isSettled(file));
        QCOMPARE(f.thumbnails()->written(), 1);
        const QStringList made = QDir(folder).entryList(QDir::Files);
        QCOMPARE(made.size(), 1);
        const QImage shown = cardAt(f.list(), 0).leadingImage;
        QCOMPARE(shown.width(), 160);   // 3:2 within 160×120
        QVERIFY(qAbs(shown.height() - 107) <= 1);
        QCOMPARE(QImage(QDir(folder).filePath(made.first())).size(), shown.size());

        AttachmentThumbnails again(folder);
        again.thumbnailOf(file);
        QTRY_VERIFY(again.isSettled(file));
        QCOMPARE(again.written(), 0);
        QCOMPARE(again.thumbnailOf(file).size(), shown.size());

        QVERIFY(xray({900, 900}).save(file, "JPEG"));
        AttachmentThumbnails changed(folder);
        QCOMPARE(changed.thumbnailOf(file).size(), AttachmentThumbnails::kStoredSize);   // the placeholder, at once
        QTRY_VERIFY(changed.isSettled(file));
        QCOMPARE(changed.written(), 1);
        QCOMPARE(changed.thumbnailOf(file).size(), QSize(120, 120));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);

        QTemporaryDir backups;
        const QString copy =
            BackupFiles::writeAs(f.clinic.repo().database(), QDir(backups.path()).filePath(QStringLiteral("copy.db")));
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(QDir(backups.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("attachments")});
    }
};

QTEST_MAIN(TestAttachmentViewer)
#include "tst_attachment_viewer.moc"
