#pragma once
// Where the main window opens: at its default size, centred in the screen's available area
// (the screen less its task bar), or maximised when that area cannot hold the default size with
// its frame, so that no part of the window starts off the screen of a laptop.

#include <QRect>
#include <QSize>

class QWidget;

namespace clinic {

struct WindowPlacement {
    QRect geometry;          // the window's client area when not maximised
    bool maximised = false;
};

WindowPlacement placementWithin(const QRect& available, const QSize& preferred);

// Shows `window` placed within its screen's available area.
void showWithinScreen(QWidget* window, const QSize& preferred);

} // namespace clinic
