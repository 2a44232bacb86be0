/*
 * Holds back a widget's read with a stale flag, which a Show event turns into a new request, and a
 * generation number that lets only the newest scheduled callback read.
 */
#include "ui/widgets/read_when_shown.h"

#include "ui/widgets/after_paint.h"

#include <QEvent>
#include <QWidget>

namespace clinic {

ReadWhenShown::ReadWhenShown(QWidget* widget, std::function<void()> prepare, std::function<void()> read)
    : QObject(widget), widget_(widget), prepare_(std::move(prepare)), read_(std::move(read))
{
    widget_->installEventFilter(this);
}

void ReadWhenShown::request()
{
    stale_ = true;
    if (!widget_->isVisible())
        return;   // read when the widget is next shown
    stale_ = false;
    prepare_();
    // Two requests before a paint capture 1 and 2; the first callback finds generation_ at 2 and
    // returns.
    runAfterNextPaint(widget_, [this, generation = ++generation_] {
        if (generation != generation_)
            return;
        ++reads_;
        read_();
    });
}

bool ReadWhenShown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_ && event->type() == QEvent::Show && stale_)
        request();
    return QObject::eventFilter(watched, event);
}

} // namespace clinic
