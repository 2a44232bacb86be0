#pragma once
// Runs an action right after a widget has been painted, so that a screen's frame and progress
// indicator reach the screen before a slow read holds the event loop. A zero-timeout timer
// alone is not enough: a widget's repaint request is posted at low priority, so the timer runs
// first and the window stays blank until the read is over.

#include <QWidget>

#include <functional>

namespace clinic {

// Asks `widget` to repaint and runs `action` on the event loop's next turn after that paint.
// Nothing runs when the widget is destroyed first.
void runAfterNextPaint(QWidget* widget, std::function<void()> action);

} // namespace clinic
