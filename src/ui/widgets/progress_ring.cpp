/*
 * Draws a turning arc whose length grows and shrinks, as a widget of its own or as the icon of a
 * busy button. Both go through paintFrame, which computes the arc from the elapsed time alone, so
 * a late or skipped timer tick changes the smoothness but not the speed. The timers merely ask for
 * the next frame.
 */
#include "ui/widgets/progress_ring.h"

#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>
#include <QtMath>

namespace clinic {

namespace {
constexpr int kFrameMs = 16;
constexpr qreal kTurnMs = 1400.0;     // one full turn of the arc
constexpr qreal kBreathMs = 1330.0;   // one grow-and-shrink of its length
} // namespace

ProgressRing::ProgressRing(QWidget* parent, int diameter, qreal stroke)
    : QWidget(parent), diameter_(diameter), stroke_(stroke), color_(colors::primary)
{
    setFixedSize(diameter_, diameter_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    frames_.setInterval(kFrameMs);
    connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    clock_.start();
}

void ProgressRing::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ProgressRing::paintFrame(QPainter& painter, const QRectF& rect, qreal stroke, const QColor& color, qint64 elapsedMs)
{
    // At 350 ms a quarter turn is done: turn is 90, so the arc starts at 90 - 90 = 0 degrees,
    // three o'clock.
    const qreal turn = std::fmod(elapsedMs / kTurnMs, 1.0) * 360.0;
    // The cosine makes a smooth swing from 0 to 1 and back. At 665 ms, half a cycle, breath is 1
    // and the span reaches its longest, 280 degrees; at the start it is 30.
    const qreal breath = (1.0 - std::cos(std::fmod(elapsedMs / kBreathMs, 1.0) * 2 * M_PI)) / 2.0;
    const qreal span = 30.0 + 250.0 * breath;
    // The pen is centred on its path, so half the stroke would fall outside the rectangle without
    // this inset.
    const qreal inset = stroke / 2.0 + 0.5;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt angles are in 1/16 degree, counter-clockwise; the arc runs clockwise.
    painter.drawArc(rect.adjusted(inset, inset, -inset, -inset), qRound((90.0 - turn) * 16), qRound(-span * 16));
    painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter, rect(), stroke_, color_, clock_.elapsed());
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Frames are requested while the ring is shown; the clock runs on when it is hidden, so the
    // arc resumes at the angle for the current time.
    frames_.start();
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    frames_.stop();
    QWidget::hideEvent(event);
}

ButtonBusyIndicator::ButtonBusyIndicator(QAbstractButton* button) : QObject(button), button_(button)
{
    frames_.setInterval(33);
    connect(&frames_, &QTimer::timeout, this, &ButtonBusyIndicator::nextFrame);
}

void ButtonBusyIndicator::setBusy(bool busy)
{
    // A repeated setBusy(true) must stop here, or the spinner frame and the disabled state would
    // be saved as the button's own.
    if (busy == busy_ || !button_)
        return;
    busy_ = busy;
    if (busy) {
        savedIcon_ = button_->icon();
        savedEnabled_ = button_->isEnabled();
        button_->setEnabled(false);
        clock_.start();
        // Draws at once, without waiting 33 ms for the first tick.
        nextFrame();
        frames_.start();
    } else {
        frames_.stop();
        button_->setIcon(savedIcon_);
        // Restores the earlier state, so a button that was disabled before stays disabled;
        // enabling changes made while busy are overwritten.
        button_->setEnabled(savedEnabled_);
    }
}

void ButtonBusyIndicator::nextFrame()
{
    if (!button_)
        return;
    const QSize size = button_->iconSize().isValid() ? button_->iconSize() : QSize(16, 16);
    const qreal ratio = button_->devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones: a 16 pixel icon at ratio
    // 1.5 gets 24 pixels and stays sharp.
    QPixmap frame(size * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    // White on a filled button, the primary colour on text, tonal and tool buttons.
    const QString kind = button_->property("kind").toString();
    const bool filled = qobject_cast<QPushButton*>(button_) && kind != QLatin1String("text") && kind != QLatin1String("tonal");
    const QColor color = filled ? QColor(Qt::white) : QColor(colors::primary);
    ProgressRing::paintFrame(painter, QRectF(QPointF(0, 0), QSizeF(size)), 2.0, color, clock_.elapsed());
    painter.end();
    // Both modes carry the frame: the button is disabled while it spins.
    QIcon icon;
    icon.addPixmap(frame, QIcon::Normal);
    icon.addPixmap(frame, QIcon::Disabled);
    button_->setIcon(icon);
}

} // namespace clinic
