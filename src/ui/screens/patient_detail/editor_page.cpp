/*
 * Puts a form page on a navigation stack, runs its write with the page locked, and pops it with a
 * bool that reaches the opener's handler. A page leaves through saveAndClose with true or through
 * leave with false. A failed write keeps the page open, ready for another try.
 */
#include "ui/screens/patient_detail/editor_page.h"

#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_keys.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snackbar.h"

#include "ui/widgets/text_field.h"
#include "ui/widgets/wheel_guard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace clinic {

EditorPage::EditorPage(const QString& title, QWidget* parent) : PageFrame(title, parent), keys_(new FormKeys(this))
{
    WheelGuard::install();
}

void EditorPage::setSaveButton(QAbstractButton* button)
{
    keys_->setSaveButton(button);
}

void EditorPage::keyPressEvent(QKeyEvent* event)
{
    if (!keys_->moveOnFromEnter(event))
        PageFrame::keyPressEvent(event);
}

// Takes over `page` in both outcomes: the stack receives it, or it is deleted here and onClosed
// does not run.
bool EditorPage::push(QWidget* from, EditorPage* page, ClosedHandler onClosed)
{
    NavigationStack* stack = NavigationStack::of(from);
    if (!stack) {
        delete page;
        return false;
    }
    // A pop with no result hands over an invalid QVariant, which toBool reads as false.
    stack->push(page, [onClosed = std::move(onClosed)](const QVariant& result) {
        if (onClosed)
            onClosed(result.toBool());
    });
    return true;
}

bool EditorPage::saveAndClose(QAbstractButton* spinning, const std::function<void()>& save)
{
    // A press while the write runs, or one that arrives after the page has saved and is on its
    // way out, writes nothing more.
    if (saving_ || saved_)
        return false;
    saving_ = true;
    ButtonBusyIndicator busy(spinning);
    busy.setBusy(true);
    appBar()->setEnabled(false);
    body()->setEnabled(false);
    // The write runs before control returns to the event loop, so a queued update would show the
    // busy state too late; repaint draws it now.
    repaint();
    bool saved = true;
    try {
        save();
    } catch (const std::exception& error) {
        saved = false;
        Snackbar::showFailure(this, error);
    }
    appBar()->setEnabled(true);
    body()->setEnabled(true);
    busy.setBusy(false);
    saving_ = false;
    // After a failure this stays false and the guard above lets the next press through; after a
    // success it shuts out later presses.
    saved_ = saved;
    if (saved) {
        NavigationStack* stack = NavigationStack::of(this);
        // pop names no page, so this check keeps it from closing another page that lies on top.
        if (stack && stack->top() == this)
            stack->pop(true);
    }
    return saved;
}

QVBoxLayout* EditorPage::scrollingBody(QWidget*& content)
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    scroll->setWidget(content);
    setBody(scroll);
    return column;
}

TextField* EditorPage::doctorField(const QString& label, const QString& doctorName, QWidget* parent)
{
    auto* field = new TextField(label, QStringLiteral("doctorField"), parent);
    field->setReadOnly(true);
    field->setText(doctorName.trimmed());
    return field;
}

void EditorPage::leave()
{
    NavigationStack* stack = NavigationStack::of(this);
    if (stack && stack->top() == this)
        stack->pop(false);
}

} // namespace clinic
