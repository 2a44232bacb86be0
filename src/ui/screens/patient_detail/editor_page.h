#pragma once
// A full-page editor of the patient's file (a new visit, a new invoice): pushed on the window's
// navigation stack over the file and popped with true once it has saved; the back action pops it
// with no result (false to its opener).

#include "ui/widgets/page_frame.h"

#include <functional>

class QAbstractButton;

namespace clinic {

class EditorPage : public PageFrame {
    Q_OBJECT
public:
    using ClosedHandler = std::function<void(bool saved)>;

    // Pushes `page` on the stack that shows `from`; `onClosed` runs when it is popped. False (and
    // the page deleted) when `from` is in no stack.
    static bool push(QWidget* from, EditorPage* page, ClosedHandler onClosed);

protected:
    using PageFrame::PageFrame;

    // Runs the write with the page busy (disabled, `spinning` turning), painted before the write
    // starts, so a second press does nothing. On success the page closes with true; on a failure
    // the reason shows at the bottom of the window and the page stays as it was typed.
    bool saveAndClose(QAbstractButton* spinning, const std::function<void()>& save);
    // Leaves the page without saving.
    void leave();

private:
    bool saving_ = false;
};

} // namespace clinic
