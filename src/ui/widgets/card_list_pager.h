#pragma once
// Reads a card list in keyset pages, newest first: the first page as soon as the list has painted
// its progress indicator, then one page per turn of the event loop, appended between paints, so
// the first cards show at once on a clinic of any size and scrolling stays smooth while a long
// list fills. The screen hands over a page function: the rows after `beforeId` (the id of the
// last row read, none for the first page), at most `limit` of them, in the whole list's order.

#include "core/db/sql.h"

#include <QObject>

#include <functional>
#include <optional>

namespace clinic {

class CardListView;

class CardListPager : public QObject {
    Q_OBJECT
public:
    using PageRead = std::function<Rows(std::optional<qint64> beforeId, int limit)>;

    // Cards read before the list first shows, then per later page. A later page is sized from
    // how long the one before took, so that reading and appending it stays well inside one
    // frame whatever the rows cost on this machine; a pause between pages leaves every page
    // its own turn of the event loop.
    static constexpr int kFirstPage = 100;
    static constexpr int kNextPage = 500;
    static constexpr int kMinPage = 50;
    static constexpr int kMaxPage = 2000;
    static constexpr double kPageBudgetMs = 6;
    static constexpr int kPagePauseMs = 10;

    // The pager belongs to the list.
    explicit CardListPager(CardListView* list);

    // A short list read whole: its one page is the whole list.
    static PageRead whole(std::function<Rows()> read);

    // Reads the list again from the top with `read`; an older read stops. With `keepPosition`
    // (coming back to the list) the cards stay on screen, the first read reaches at least down
    // to the cards in view, and the scroll position and current card are kept.
    void read(PageRead read, bool keepPosition = false);

    bool isReading() const { return reading_; }

Q_SIGNALS:
    // The last page has been read (or a read failed).
    void finished();

private:
    void readFirstPage(int generation, int rows, int scroll, int current);
    void readNextPage(int generation);
    void scheduleNextPage(int generation);
    // Runs one page read; a failure shows its reason and ends the read.
    std::optional<Rows> tryRead(std::optional<qint64> beforeId, int limit);
    void finish();

    CardListView* list_;
    PageRead read_;
    int generation_ = 0;
    int nextPage_ = kNextPage;
    bool reading_ = false;
};

} // namespace clinic
