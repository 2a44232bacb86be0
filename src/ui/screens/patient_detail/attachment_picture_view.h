#pragma once
// A picture on a dark stage, as an x-ray is looked at: fitted to the window until the person
// zooms, turned by quarter turns, its brightness and contrast changed on screen only (the
// decoded copy is never written anywhere). Panning and the wheel's zoom are the viewer's.

#include <QGraphicsView>
#include <QImage>

class QGraphicsPixmapItem;

namespace clinic {

class AttachmentPictureView : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr qreal kMinZoom = 0.02;
    static constexpr qreal kMaxZoom = 32.0;

    explicit AttachmentPictureView(QWidget* parent = nullptr);

    // Shows `picture` fitted, upright, at its own tone.
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !original_.isNull(); }

    void fitToWindow();
    void zoomBy(qreal factor);
    // A quarter turn clockwise.
    void rotateQuarter();
    // -100 … 100 each; 0 and 0 show the picture as it is.
    void setTone(int brightness, int contrast);

    qreal zoom() const { return zoom_; }
    int rotation() const { return rotation_; }

Q_SIGNALS:
    void zoomChanged(qreal zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTransform();
    qreal fittingZoom() const;

    QGraphicsPixmapItem* item_;
    QImage original_;   // 8-bit grey or 32-bit colour: the tone table works on bytes
    qreal zoom_ = 1.0;
    int rotation_ = 0;
    bool fitting_ = true;
};

} // namespace clinic
