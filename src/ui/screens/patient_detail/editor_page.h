#pragma once
// A full-page editor of the patient's file (a new visit, a new invoice): pushed on the window's
// navigation stack over the file and popped with true once it has saved; the back action pops it
// with no result (false to its opener). Enter moves from field to field; Ctrl+Enter saves.

#include "ui/widgets/page_frame.h"

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace clinic {

class FormKeys;
class TextField;

class EditorPage : public PageFrame {
    Q_OBJECT
public:
    using ClosedHandler = std::function<void(bool saved)>;

    // Pushes `page` on the stack that shows `from`; `onClosed` runs when it is popped. False (and
    // the page deleted) when `from` is in no stack.
    static bool push(QWidget* from, EditorPage* page, ClosedHandler onClosed);

protected:
    explicit EditorPage(const QString& title, QWidget* parent = nullptr);

    // The page's save action: Ctrl+Enter presses it, and its tooltip says so.
    void setSaveButton(QAbstractButton* button);
    void keyPressEvent(QKeyEvent* event) override;

    // The page's body: a column that scrolls when the window is short. Widgets go in `content`.
    QVBoxLayout* scrollingBody(QWidget*& content);
    // A read-only field that shows the plan's doctor.
    static TextField* doctorField(const QString& label, const QString& doctorName, QWidget* parent);

    // Runs the write with the page busy (disabled, `spinning` turning), painted before the write
    // starts, so a second press does nothing. On success the page closes with true; on a failure
    // the reason shows at the bottom of the window and the page stays as it was typed.
    bool saveAndClose(QAbstractButton* spinning, const std::function<void()>& save);
    // Leaves the page without saving.
    void leave();

private:
    FormKeys* keys_;
    bool saving_ = false;
    bool saved_ = false;
};

} // namespace clinic
