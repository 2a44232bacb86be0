/*
 * Each read() starts a chain: readFirstPage() after the next paint, then readNextPage() from a
 * timer until a page comes back shorter than asked for or a read throws. Each step carries the
 * generation it was started with and stops once generation_ has moved on, so a newer read() ends
 * an older chain without having to cancel its timers. A chain that is not overtaken ends in
 * finish().
 */
#include "ui/widgets/card_list_pager.h"

#include "ui/widgets/after_paint.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/snackbar.h"

#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <exception>

namespace clinic {

CardListPager::CardListPager(CardListView* list) : QObject(list), list_(list) {}

CardListPager::PageRead CardListPager::whole(std::function<Rows()> read)
{
    // A list of exactly kFirstPage rows looks like a full page, so a second page is asked for; the
    // empty answer for any `beforeId` ends the read there instead of adding the rows twice.
    return [read = std::move(read)](std::optional<qint64> beforeId, int) { return beforeId ? Rows() : read(); };
}

void CardListPager::read(PageRead read, bool keepPosition)
{
    const int generation = ++generation_;
    read_ = std::move(read);
    reading_ = true;
    int rows = kFirstPage;
    int scroll = 0;
    int current = -1;
    if (keepPosition && list_->state() == CardListView::State::List) {
        // Read at least down to the cards that were in view.
        QListView* view = list_->view();
        const QModelIndex lastInView =
            view->indexAt(QPoint(view->viewport()->width() / 2, view->viewport()->height() - 1));
        // With row 180 the last one in view this asks for 280 rows. When no card lies at that
        // point, the row count stands in for its row.
        rows = qMax(rows, (lastInView.isValid() ? lastInView.row() : list_->model()->rowCount()) + kFirstPage);
        scroll = view->verticalScrollBar()->value();
        current = view->currentIndex().row();
    } else {
        list_->setLoading();
    }
    runAfterNextPaint(list_, [this, generation, rows, scroll, current] { readFirstPage(generation, rows, scroll, current); });
}

void CardListPager::readFirstPage(int generation, int rows, int scroll, int current)
{
    if (generation != generation_)
        return;
    std::optional<Rows> page = tryRead(std::nullopt, rows);
    if (!page) {
        list_->setRows({});   // a failed read shows like an empty result, its reason in the snackbar
        return;
    }
    const bool more = page->size() == rows;
    list_->setRows(std::move(*page));
    if (current >= 0 && current < list_->model()->rowCount())
        list_->view()->setCurrentIndex(list_->model()->index(current));
    list_->view()->verticalScrollBar()->setValue(scroll);
    more ? scheduleNextPage(generation) : finish();
}

void CardListPager::readNextPage(int generation)
{
    if (generation != generation_)
        return;
    const CardListModel* model = list_->model();
    const qint64 lastId = integer(model->rowAt(model->rowCount() - 1), QStringLiteral("id"));
    const int limit = nextPage_;
    QElapsedTimer clock;
    clock.start();
    std::optional<Rows> page = tryRead(lastId, limit);
    if (!page)
        return;   // the cards read so far stay
    const bool more = page->size() == limit;
    list_->appendRows(*page);
    const double tookMs = qMax<qint64>(1, clock.nsecsElapsed() / 1000000);
    // 500 rows in 12 ms make the next page 500 * 6 / 12 = 250; in 1 ms they would give 3000, held
    // to 2000. nextPage_ is not reset by read(), so a later read starts from the size learnt here.
    nextPage_ = qBound(kMinPage, int(limit * kPageBudgetMs / tookMs), kMaxPage);
    more ? scheduleNextPage(generation) : finish();
}

void CardListPager::scheduleNextPage(int generation)
{
    QTimer::singleShot(kPagePauseMs, this, [this, generation] { readNextPage(generation); });
}

std::optional<Rows> CardListPager::tryRead(std::optional<qint64> beforeId, int limit)
{
    try {
        return read_(beforeId, limit);
    } catch (const std::exception& error) {
        Snackbar::showFailure(list_, error);
        finish();
        return std::nullopt;
    }
}

void CardListPager::finish()
{
    reading_ = false;
    Q_EMIT finished();
}

} // namespace clinic
