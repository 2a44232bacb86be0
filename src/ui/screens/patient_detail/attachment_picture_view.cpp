/*
 * Shows one decoded image in a graphics scene and keeps an untouched copy of it beside the pixmap
 * on screen. Tone changes start again from that copy, so they never add up, and zoom and rotation
 * live in the view's transform, not in the pixels. Setting a picture, fitting, zooming and turning
 * all end in applyTransform, which also tells listeners the zoom. While fitting_ holds, a resize
 * or a turn works the zoom out afresh; zoomBy ends that until the next fit or picture.
 */
#include "ui/screens/patient_detail/attachment_picture_view.h"

#include "ui/theme/app_theme.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>

#include <array>
#include <cmath>

namespace clinic {

namespace {

constexpr int kStageMargin = 16;

// Brightness shifts every level by up to half the range; contrast stretches the levels around
// the middle grey from flat (-100) to four times (+100).
QImage toned(const QImage& source, int brightness, int contrast)
{
    if (brightness == 0 && contrast == 0)
        return source;
    // The curve is worked out once for the 256 levels, so a pixel costs only lookups. At contrast
    // 50 the stretch is 1.5² = 2.25, and level 100 becomes (100 - 128) * 2.25 + 128 = 65.
    std::array<uchar, 256> level{};
    const double stretch = std::pow((contrast + 100) / 100.0, 2);
    const double shift = brightness * 1.28;
    for (int v = 0; v < 256; ++v)
        level[v] = uchar(qBound(0.0, std::round((v - 128) * stretch + 128 + shift), 255.0));
    QImage out = source.copy();
    for (int y = 0; y < out.height(); ++y) {
        uchar* line = out.scanLine(y);
        // Only the two formats that setPicture produces may arrive here: one byte per pixel, or
        // four read as a QRgb.
        if (out.format() == QImage::Format_Grayscale8) {
            for (int x = 0; x < out.width(); ++x)
                line[x] = level[line[x]];
        } else {
            auto* pixels = reinterpret_cast<QRgb*>(line);
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = pixels[x];
                pixels[x] = qRgba(level[qRed(p)], level[qGreen(p)], level[qBlue(p)], qAlpha(p));
            }
        }
    }
    return out;
}

} // namespace

AttachmentPictureView::AttachmentPictureView(QWidget* parent)
    : QGraphicsView(parent), item_(new QGraphicsPixmapItem)
{
    setObjectName(QStringLiteral("viewerPicture"));
    setAccessibleName(QStringLiteral("الصورة"));
    auto* scene = new QGraphicsScene(this);
    scene->addItem(item_);
    item_->setTransformationMode(Qt::SmoothTransformation);
    setScene(scene);
    setBackgroundBrush(QColor(colors::nearBlack));
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    // Pictures are drawn with their own pixels whatever the window's direction.
    setLayoutDirection(Qt::LeftToRight);
}

void AttachmentPictureView::setPicture(const QImage& picture)
{
    original_ = picture.isNull() ? QImage()
                : picture.allGray() ? picture.convertToFormat(QImage::Format_Grayscale8)
                                    : picture.convertToFormat(QImage::Format_ARGB32);
    item_->setPixmap(QPixmap::fromImage(original_));
    // Set by hand because a scene's own rectangle grows with its items but never shrinks, which
    // would leave a small picture off centre after a large one.
    scene()->setSceneRect(item_->boundingRect());
    // Reset before fitting, since fittingZoom reads the rotation.
    rotation_ = 0;
    fitToWindow();
}

void AttachmentPictureView::fitToWindow()
{
    fitting_ = true;
    zoom_ = fittingZoom();
    applyTransform();
}

void AttachmentPictureView::zoomBy(qreal factor)
{
    if (!hasPicture())
        return;
    fitting_ = false;
    zoom_ = qBound(kMinZoom, zoom_ * factor, kMaxZoom);
    applyTransform();
}

void AttachmentPictureView::rotateQuarter()
{
    if (!hasPicture())
        return;
    rotation_ = (rotation_ + 90) % 360;
    if (fitting_)
        zoom_ = fittingZoom();
    applyTransform();
}

void AttachmentPictureView::setTone(int brightness, int contrast)
{
    if (hasPicture())
        item_->setPixmap(QPixmap::fromImage(toned(original_, brightness, contrast)));
}

void AttachmentPictureView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (fitting_ && hasPicture()) {
        zoom_ = fittingZoom();
        applyTransform();
    }
}

void AttachmentPictureView::applyTransform()
{
    // Built from a fresh transform each time, so turns and zooms do not pile up on the earlier
    // ones.
    setTransform(QTransform().rotate(rotation_).scale(zoom_, zoom_));
    Q_EMIT zoomChanged(zoom_);
}

qreal AttachmentPictureView::fittingZoom() const
{
    if (!hasPicture())
        return 1.0;
    QSizeF picture = original_.size();
    if (rotation_ % 180 != 0)
        picture.transpose();
    const QSizeF room = QSizeF(viewport()->size()) - QSizeF(2 * kStageMargin, 2 * kStageMargin);
    if (room.width() <= 0 || room.height() <= 0)
        return 1.0;
    // The tighter side decides. A 2000 by 1000 picture in a 1032 by 832 viewport has 1000 by 800
    // of room and gets min(0.5, 0.8) = 0.5; after a quarter turn it gets min(1.0, 0.4) = 0.4.
    return qBound(kMinZoom, qMin(room.width() / picture.width(), room.height() / picture.height()), kMaxZoom);
}

} // namespace clinic
