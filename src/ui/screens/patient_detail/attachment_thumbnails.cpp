/*
 * Makes thumbnails on worker threads and answers from a table of what is known so far. The
 * worker's part, make, is static and works from its arguments alone; its outcome returns as a
 * queued call to settle. The table and the count are therefore touched only on this object's
 * thread and need no lock. An entry is settled once and then answers for its path from there on.
 */
#include "ui/screens/patient_detail/attachment_thumbnails.h"

#include "ui/screens/patient_detail/attachment_preview.h"
#include "ui/theme/app_theme.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>

namespace clinic {

namespace {

// A tinted box with a glyph, the size of a thumbnail; made once per glyph and colour.
QImage placeholder(const QString& icon, QRgb color)
{
    // Unlocked and shared by all instances, so it must be used from one thread; the workers never
    // come here.
    static QHash<QString, QImage> made;
    const QString key = icon + QString::number(color);
    auto found = made.constFind(key);
    if (found != made.constEnd())
        return *found;
    QImage image(AttachmentThumbnails::kStoredSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(colors::tint));
    QPainter painter(&image);
    const qreal side = image.height() * 0.45;
    AppTheme::paintIcon(painter, QRectF((image.width() - side) / 2, (image.height() - side) / 2, side, side), icon,
                        QColor(color));
    painter.end();
    made.insert(key, image);
    return image;
}

QImage waitingFor(const QString& path)
{
    switch (previewKindOf(path)) {
    case PreviewKind::Picture:
        return placeholder(QStringLiteral("image"), colors::muted);
    case PreviewKind::Pdf:
        return placeholder(QStringLiteral("picture_as_pdf"), colors::muted);
    case PreviewKind::Other:
        break;
    }
    return placeholder(QStringLiteral("description"), colors::primary);
}

} // namespace

AttachmentThumbnails::AttachmentThumbnails(const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder), pool_(new QThreadPool(this))
{
    // At least one thread and at most four: a machine with sixteen cores still gets four.
    pool_->setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 4));
}

AttachmentThumbnails::~AttachmentThumbnails()
{
    // A thumbnail being made delivers to this object: it finishes first, the queued ones never start.
    pool_->clear();
    // A settle call already queued by then is dropped by Qt together with its receiver.
    pool_->waitForDone();
}

QString AttachmentThumbnails::cacheFileFor(const QString& folder, const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return QString();
    // The line breaks keep the parts apart: without them size 12 with time 3 would read the same
    // as size 1 with time 23.
    const QString identity = file.absoluteFilePath() + QLatin1Char('\n') + QString::number(file.size())
                             + QLatin1Char('\n') + QString::number(file.lastModified().toMSecsSinceEpoch());
    // The hash turns a path of any length and characters into a plain file name of fixed length.
    const QByteArray key = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(QString::fromLatin1(key) + QStringLiteral(".png"));
}

QImage AttachmentThumbnails::thumbnailOf(const QString& path)
{
    auto found = entries_.find(path);
    if (found == entries_.end()) {
        // Entered before the job starts, so a repaint that asks again finds the entry and does not
        // queue the file twice.
        entries_.insert(path, Entry());
        pool_->start([this, folder = folder_, path] {
            const Outcome outcome = make(folder, path);
            QMetaObject::invokeMethod(this, [this, path, outcome] { settle(path, outcome); }, Qt::QueuedConnection);
        });
        return waitingFor(path);
    }
    if (!found->settled)
        return waitingFor(path);
    if (!found->failure.isEmpty())
        return placeholder(QStringLiteral("broken_image"), colors::red);
    // Settled with neither image nor failure means a kind that is not previewed, whose icon is
    // then the final answer.
    return found->image.isNull() ? waitingFor(path) : found->image;
}

QString AttachmentThumbnails::failureOf(const QString& path) const
{
    // An unknown path reads as a default entry; asking here neither adds one nor starts a job.
    return entries_.value(path).failure;
}

bool AttachmentThumbnails::isSettled(const QString& path) const
{
    return entries_.value(path).settled;
}

AttachmentThumbnails::Outcome AttachmentThumbnails::make(const QString& folder, const QString& path)
{
    const QString cacheFile = cacheFileFor(folder, path);
    if (cacheFile.isEmpty())
        return {QImage(), previewReason::missingFile(), false};
    if (previewKindOf(path) == PreviewKind::Other)
        return {};   // shown by its kind's icon
    // A cache file that is missing or cannot be read gives a null image, and the picture is
    // decoded and written again.
    QImage cached(cacheFile);
    if (!cached.isNull())
        return {cached, QString(), false};
    const DecodedPicture picture = decodePicture(path, kStoredSize);
    if (picture.image.isNull())
        return {QImage(), picture.failure, false};
    // Written whole or not at all; a folder that cannot be written only costs the next decode.
    bool written = false;
    if (QDir().mkpath(folder)) {
        QSaveFile file(cacheFile);
        // commit is reached only when opening and saving have worked; otherwise QSaveFile discards
        // what it wrote.
        written = file.open(QIODevice::WriteOnly) && picture.image.save(&file, "PNG") && file.commit();
    }
    return {picture.image, QString(), written};
}

void AttachmentThumbnails::settle(const QString& path, const Outcome& outcome)
{
    // Counted here and not in make, which runs on a worker thread.
    if (outcome.written)
        ++written_;
    auto found = entries_.find(path);
    if (found == entries_.end())
        return;
    found->image = outcome.image;
    found->failure = outcome.failure;
    found->settled = true;
    Q_EMIT thumbnailReady(path);
}

} // namespace clinic
