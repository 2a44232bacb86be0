#pragma once
// The one way a modal dialog is run: `runModal` opens it, waits, reads its outcome while it still
// exists and deletes it. A dialog whose parent goes away while it is open (a reload, a closed
// page) goes with it; the outcome is then the empty one (false, nothing, 0), never a read of a
// deleted dialog. Dialogs offer it through a static entry point named for what the person does
// in them: `create…` (something new: true when saved, or the new id or line), `edit…` (something
// that exists), `choose…` (one of several), `view…` (a document with its own actions), `confirm`.

#include <QDialog>
#include <QPointer>

namespace clinic {

// Runs `dialog` (made with `new`) modally and returns what `readBack` reads from it once closed.
template <typename Dialog, typename ReadBack>
auto runModal(Dialog* dialog, ReadBack readBack) -> decltype(readBack(*dialog))
{
    QPointer<Dialog> guard = dialog;
    dialog->exec();
    if (!guard)
        return {};
    auto outcome = readBack(*dialog);
    delete dialog;
    return outcome;
}

// Runs `dialog` modally; true when it closed accepted (it saved something).
inline bool runModal(QDialog* dialog)
{
    return runModal(dialog, [](const QDialog& closed) { return closed.result() == QDialog::Accepted; });
}

} // namespace clinic
