/*
 * Computes a window's opening rectangle from the screen's available area, then applies it; the
 * arithmetic is kept apart from the widget.
 */
#include "app/window_placement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace clinic {

namespace {
// Room kept for the window's frame around the client area: the borders and the title bar.
constexpr int kBorder = 8;
constexpr int kTitleBar = 32;
} // namespace

WindowPlacement placementWithin(const QRect& available, const QSize& preferred)
{
    const QSize framed = preferred + QSize(2 * kBorder, kTitleBar + kBorder);
    if (available.width() < framed.width() || available.height() < framed.height())
        return {available, true};
    // The whole frame is centred, then taken off again because setGeometry places the client area:
    // 1000x700 in an area of 1920x1040 at (0,0) gives a frame of 1016x740 at (452,150) and a
    // client area at (460,182).
    const QRect outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, framed, available);
    return {outer.adjusted(kBorder, kTitleBar, -kBorder, -kBorder), false};
}

void showWithinScreen(QWidget* window, const QSize& preferred)
{
    const QScreen* screen = window->screen();
    if (!screen) {
        window->resize(preferred);
        window->show();
        return;
    }
    const WindowPlacement placement = placementWithin(screen->availableGeometry(), preferred);
    window->setGeometry(placement.geometry);
    if (placement.maximised)
        window->showMaximized();
    else
        window->show();
}

} // namespace clinic
