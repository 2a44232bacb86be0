#pragma once
// The one place that decides which screens read again after the other workstations wrote: for a
// batch of changes (ChangeListener), every screen of the window that shows what the batch
// touched refreshes in place, keeping the reader's place (the scroll position, the open tab, the
// search, an open dialog): at once when it is in view, otherwise when it is next shown. A refresh
// still waiting absorbs the batches that arrive before it runs.

class QWidget;

namespace clinic {

struct ChangeBatch;

void refreshScreensConcerned(QWidget* window, const ChangeBatch& batch);

} // namespace clinic
