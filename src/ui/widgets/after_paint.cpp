#include "ui/widgets/after_paint.h"

#include <QEvent>
#include <QTimer>

namespace clinic {

namespace {

// Watches one widget for its next paint, hands the action to the event loop and goes away.
class NextPaintWatch : public QObject {
public:
    NextPaintWatch(QWidget* widget, std::function<void()> action)
        : QObject(widget), widget_(widget), action_(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            widget_->removeEventFilter(this);
            // After the paint has returned and the window's buffer has been flushed.
            QTimer::singleShot(0, widget_, std::move(action_));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* widget_;
    std::function<void()> action_;
};

} // namespace

void runAfterNextPaint(QWidget* widget, std::function<void()> action)
{
    new NextPaintWatch(widget, std::move(action));
    widget->update();
}

} // namespace clinic
