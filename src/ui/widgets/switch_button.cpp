/*
 * Paints a checkable button as a track with a round thumb, reading the checked, enabled and focus
 * states afresh at each paint. Clicks, keys and toggling come from QAbstractButton.
 */
#include "ui/widgets/switch_button.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QStyle>

namespace clinic {

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the 46 by 28 size hint the track is 42 by 20 from (2, 4), its radius 10 and the thumb's
    // diameter 14; the thumb's left edge is 5 when off and 27 when on.
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    QColor trackColor = on ? QColor(colors::primary) : QColor(colors::tint);
    if (!isEnabled())
        trackColor.setAlphaF(0.45);
    painter.setPen(on ? Qt::NoPen : QPen(QColor(colors::outline), 1.5));
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);

    // Off at the start edge, on at the end edge, mirrored in a right-to-left window.
    const qreal diameter = track.height() - 6;
    const qreal startX = track.left() + 3;
    const qreal endX = track.right() - 3 - diameter;
    QRectF thumb(on ? endX : startX, track.top() + 3, diameter, diameter);
    // Positions above are for left-to-right; in a right-to-left layout this mirrors 27 to 46 - 27
    // - 14 = 5.
    thumb = QStyle::visualRect(layoutDirection(), rect(), thumb.toRect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor(colors::surface) : QColor(colors::muted));
    painter.drawEllipse(thumb);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(colors::secondary), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
}

} // namespace clinic
