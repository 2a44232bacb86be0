#pragma once
// The appointment book's grid: columns (doctors or days) side by side from the start edge, rows
// of time slots down the page, and each appointment as a block painted over its slots. A day
// holds at most some hundreds of blocks, so the grid paints them itself in a scroll area and
// finds what is under the mouse by arithmetic instead of a widget per block. The column titles
// stay at the top and the times at the start edge while the body scrolls.
//
// Clicking an empty slot asks to book there; dragging a block moves it, snapped to slots, into
// another slot of its column or of another column; a double click asks to edit a block and the
// right button (or the menu key on the selected block) asks for its menu. The signals arrive
// from inside the mouse's events: a handler that opens a dialog connects them queued.

#include "ui/screens/appointments/book_layout.h"

#include <QAbstractScrollArea>

#include <optional>

namespace clinic {

class BookGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kGutterWidth = 64;
    static constexpr int kHeaderHeight = 52;
    static constexpr int kSlotHeight = 30;
    static constexpr int kMinColumnWidth = 120;

    explicit BookGrid(QWidget* parent = nullptr);

    // Shows `book`; a move still shown where it was dropped ends.
    void setBook(BookLayout book);
    const BookLayout& book() const { return book_; }

    // Rectangles on the viewport, mirrored for right to left: a slot (its whole cell) and the
    // block of an appointment (empty when it has none). Partly or wholly out of view when
    // scrolled away.
    QRect slotVisualRect(int column, int slot) const;
    QRect blockVisualRect(qint64 appointmentId) const;
    // Scrolls the least needed to show the slot, or the block.
    void scrollToSlot(int column, int slot);
    void scrollToBlock(qint64 appointmentId);
    // Scrolls so that `minute` of the day is near the top.
    void scrollToMinute(int minute);

    std::optional<qint64> selectedAppointment() const { return selected_; }
    // What the grid says when it has no column (no doctor yet).
    void setEmptyText(const QString& text);

    // A block dropped elsewhere stays drawn there until the book is set again; when the move is
    // refused, this puts it back in its place.
    void cancelPendingMove();

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // An empty slot was clicked: book in `column` from `minute` of the column's day.
    void slotClicked(int column, int minute);
    // A block was dropped at `minute` of `column`.
    void moveRequested(qint64 appointmentId, int column, int minute);
    void editRequested(qint64 appointmentId);
    // The block's menu, to open at `globalPos`.
    void menuRequested(qint64 appointmentId, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Drop {
        qint64 id = 0;
        int column = 0;
        int minute = 0;
    };
    struct Press {
        qint64 id = 0;
        QPoint at;
        int grabMinutes = 0;   // from the block's start to the minute pressed
        bool dragging = false;
    };

    int columnWidth() const;
    int contentWidth() const;
    int contentHeight() const;
    void updateScrollBars();
    // Content coordinates (from the start edge and the top of the first slot, unscrolled) and
    // the viewport's, mirrored for right to left.
    QRect toViewport(const QRect& content) const;
    QPoint toContent(const QPoint& viewportPoint) const;
    int yOfMinute(int minute) const;
    QRect blockContentRect(const BookBlock& block, int column, int startMinute) const;
    // What is under a viewport point: a block, or a column and minute of the body.
    const BookBlock* blockAt(const QPoint& viewportPoint) const;
    bool cellAt(const QPoint& viewportPoint, int* column, int* minute) const;
    int snappedMinute(int minute, int duration) const;
    void updateDrop(const QPoint& viewportPoint);
    // Where a dragged block shows, at its landing and at its home (drawn faint), on the viewport.
    QRegion dropRegion() const;
    void updateDescription();

    void paintBody(QPainter& painter, const QRect& exposed) const;
    void paintBlock(QPainter& painter, const BookBlock& block, const QRect& rect, bool ghost) const;
    void paintHeader(QPainter& painter) const;
    void paintGutter(QPainter& painter) const;

    BookLayout book_;
    QString emptyText_;
    QList<qsizetype> firstBlockOfColumn_;   // blocks_ index where each column's blocks start
    std::optional<qint64> selected_;
    std::optional<Press> press_;
    std::optional<Drop> drop_;              // where a dragged (or dropped, pending) block is drawn
};

} // namespace clinic
