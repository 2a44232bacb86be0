#pragma once
// Runs a dialog modally, reads its outcome while it still exists and deletes it. A dialog whose
// parent goes away while it is open goes with it; the outcome is then the empty one (nothing, false).

#include <QPointer>

namespace clinic {

template <typename Dialog, typename Take>
auto takeFromModal(Dialog* dialog, Take take) -> decltype(take(*dialog))
{
    QPointer<Dialog> guard = dialog;
    dialog->exec();
    if (!guard)
        return {};
    auto outcome = take(*dialog);
    delete dialog;
    return outcome;
}

// True when the dialog closed accepted (it saved something).
template <typename Dialog>
bool acceptedFromModal(Dialog* dialog)
{
    return takeFromModal(dialog, [](Dialog& d) { return d.result() == Dialog::Accepted; });
}

} // namespace clinic
