/*
 * Turns a file into an image no larger than a given bound, or into a reason to show in its place.
 * decodePicture settles first whether the file exists, then sends a PDF to the page renderer and
 * everything else to the image reader. The functions share no changing state, so calls do not
 * affect each other.
 */
#include "ui/screens/patient_detail/attachment_preview.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>

namespace clinic {

namespace {

QSize fittedWithin(QSize size, QSize bound)
{
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return size;
    // The floor of one pixel keeps a very thin picture from vanishing: 10000 by 10 within 160 by
    // 120 scales to 160 by 0 and is raised to 160 by 1.
    return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

DecodedPicture decodeImage(const QString& path, QSize bound)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Some formats cannot tell their size before decoding; such a picture is read whole and scaled
    // down afterwards.
    if (size.isValid()) {
        // An EXIF rotation swaps the sides after decoding: the bound is turned the same way.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        // A 4000 by 3000 photo stored on its side, for a bound of 160 by 120, is decoded at 120 by
        // 90 and comes out turned as 90 by 120.
        reader.setScaledSize(fittedWithin(size, turned ? bound.transposed() : bound));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {QImage(), previewReason::unreadablePicture()};
    if (image.width() > bound.width() || image.height() > bound.height())
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {image, QString()};
}

DecodedPicture renderFirstPage(const QString& path, QSize bound)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return {QImage(), previewReason::unreadablePdf()};
    const QSize page = document.pagePointSize(0).toSize().expandedTo(QSize(1, 1));
    // Only the page's proportions count here: an A4 page of 595 by 842 points is rendered at 84 by
    // 120 within 160 by 120.
    QImage image = document.render(0, page.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    if (image.isNull())
        return {QImage(), previewReason::unreadablePdf()};
    // A page is transparent where nothing is printed: shown on white, as on paper.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, image);
    return {paper, QString()};
}

} // namespace

PreviewKind previewKindOf(const QString& path)
{
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (pictures.contains(suffix))
        return PreviewKind::Picture;
    if (suffix == QLatin1String("pdf"))
        return PreviewKind::Pdf;
    return PreviewKind::Other;
}

DecodedPicture decodePicture(const QString& path, QSize bound)
{
    // Asked first so that a missing file gets its own reason and not that of an unreadable one.
    if (!QFileInfo(path).isFile())
        return {QImage(), previewReason::missingFile()};
    return previewKindOf(path) == PreviewKind::Pdf ? renderFirstPage(path, bound) : decodeImage(path, bound);
}

namespace previewReason {
QString missingFile() { return QStringLiteral("الملف غير موجود"); }
QString unreadablePicture() { return QStringLiteral("تعذّر قراءة الصورة"); }
QString unreadablePdf() { return QStringLiteral("تعذّر قراءة ملف PDF"); }
} // namespace previewReason

} // namespace clinic
