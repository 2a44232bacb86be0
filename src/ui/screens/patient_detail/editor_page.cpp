#include "ui/screens/patient_detail/editor_page.h"

#include "ui/widgets/app_bar.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snackbar.h"

#include <QAbstractButton>

namespace clinic {

bool EditorPage::push(QWidget* from, EditorPage* page, ClosedHandler onClosed)
{
    NavigationStack* stack = NavigationStack::of(from);
    if (!stack) {
        delete page;
        return false;
    }
    stack->push(page, [onClosed = std::move(onClosed)](const QVariant& result) {
        if (onClosed)
            onClosed(result.toBool());
    });
    return true;
}

bool EditorPage::saveAndClose(QAbstractButton* spinning, const std::function<void()>& save)
{
    if (saving_)
        return false;
    saving_ = true;
    ButtonBusyIndicator busy(spinning);
    busy.setBusy(true);
    appBar()->setEnabled(false);
    body()->setEnabled(false);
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
    if (saved) {
        NavigationStack* stack = NavigationStack::of(this);
        if (stack && stack->top() == this)
            stack->pop(true);
    }
    return saved;
}

void EditorPage::leave()
{
    NavigationStack* stack = NavigationStack::of(this);
    if (stack && stack->top() == this)
        stack->pop(false);
}

} // namespace clinic
