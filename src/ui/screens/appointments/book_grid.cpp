/*
 * Draws the appointment book as a scrolling grid of columns against time slots and turns mouse and
 * keyboard input into signals; it writes no appointment itself. setBook replaces the whole layout,
 * and painting, hit testing and scrolling all read that one copy. Geometry is worked out in
 * content coordinates, unscrolled and left to right, and passes through toViewport and toContent,
 * which add the scroll and the right-to-left mirroring. A drag lives in two optional states:
 * press_ for the button held down and drop_ for the place where the block would land. After
 * moveRequested the drop_ stays drawn until the owner answers with setBook or cancelPendingMove.
 */
#include "ui/screens/appointments/book_grid.h"

#include "core/format/format.h"
#include "core/repo/fixed_words.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <cmath>

namespace clinic {

namespace {

constexpr int kBlockInset = 3;
// Height in pixels of the bands below the titles and above the bottom edge where a drag scrolls
// the page.
constexpr int kAutoScrollMargin = 24;
// Pixels scrolled for each mouse move inside those bands; a pointer at rest there scrolls nothing,
// since no timer drives it.
constexpr int kAutoScrollStep = 12;

// Formats minutes counted from midnight on a 24-hour clock: 545 gives "09:05". The hour is taken
// modulo 24, so a block that ends at 1440 reads "00:00" and not "24:00".
QString timeText(int minute)
{
    return QStringLiteral("%1:%2").arg(minute / 60 % 24, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

QString blockTimes(const BookBlock& block)
{
    return timeText(block.startMinute) + QStringLiteral(" – ") + timeText(block.endMinute);
}

} // namespace

BookGrid::BookGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("bookGrid"));
    setAccessibleName(QStringLiteral("جدول المواعيد"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole exposed area itself, so a background fill before it would be
    // wasted work.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kSlotHeight);
    horizontalScrollBar()->setSingleStep(kMinColumnWidth / 3);
    // Gives screen readers a description before the first setBook, with both counts at zero.
    updateDescription();
}

// Takes over a new layout and rebuilds what depends on it. The blocks must come grouped by
// ascending column, because painting and hit testing read each column as one contiguous range of
// indexes.
void BookGrid::setBook(BookLayout book)
{
    book_ = std::move(book);
    // One entry more than there are columns: the last is a sentinel equal to the block count, so
    // the blocks of column c are always the range from entry c up to, not including, entry c + 1.
    firstBlockOfColumn_.fill(book_.blocks.size(), book_.columns.size() + 1);
    // Walking backwards leaves the lowest index of each column in place. With three columns and
    // blocks in columns 0, 0 and 2 the table goes from 3,3,3,3 to 0,3,2,3, and the next loop turns
    // it into 0,2,2,3, which makes column 1 the empty range 2 to 2.
    for (qsizetype i = book_.blocks.size() - 1; i >= 0; --i)
        firstBlockOfColumn_[book_.blocks[i].column] = i;
    // A column without blocks starts where the next one does.
    for (qsizetype c = book_.columns.size() - 1; c >= 0; --c)
        firstBlockOfColumn_[c] = qMin(firstBlockOfColumn_[c], firstBlockOfColumn_[c + 1]);
    // The selection is held by id, so it survives a reload as long as the appointment is still in
    // the book.
    if (selected_ && !book_.block(*selected_))
        selected_.reset();
    // A press or a drop refers to the book just replaced. Clearing them ends a drag in progress,
    // and it is also how an accepted move stops being drawn as pending.
    press_.reset();
    drop_.reset();
    updateScrollBars();
    updateDescription();
    viewport()->update();
}

// The answer to a moveRequested that was refused: the book is unchanged, so forgetting the drop is
// enough to show the block at full strength in its old place.
void BookGrid::cancelPendingMove()
{
    drop_.reset();
    viewport()->update();
}

void BookGrid::setEmptyText(const QString& text)
{
    // Seen only while the book has no columns; paintEvent then draws this text instead of the
    // grid.
    emptyText_ = text;
    viewport()->update();
}

QSize BookGrid::minimumSizeHint() const
{
    return {kGutterWidth + kMinColumnWidth, kHeaderHeight + 4 * kSlotHeight};
}

// ---- Geometry --------------------------------------------------------------------------------

int BookGrid::columnWidth() const
{
    // Counted as one when the book is empty, so that the division below is never by zero.
    const int columns = qMax(1, int(book_.columns.size()));
    // The columns share the width beside the times equally. Once the share falls under
    // kMinColumnWidth they keep that minimum, the content grows wider than the view and the
    // horizontal bar gets a range.
    return qMax(kMinColumnWidth, (viewport()->width() - kGutterWidth) / columns);
}

int BookGrid::contentWidth() const
{
    return kGutterWidth + int(book_.columns.size()) * columnWidth();
}

int BookGrid::contentHeight() const
{
    return kHeaderHeight + book_.hours.slotCount() * kSlotHeight;
}

// Must run whenever the book or the size of the viewport changes, since both ranges come from
// them. A range of 0 means the content fits.
void BookGrid::updateScrollBars()
{
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth() - room.width()));
    // A page is only the part that scrolls: the times and the titles stay fixed, and counting them
    // would make a page step skip what they cover.
    horizontalScrollBar()->setPageStep(qMax(1, room.width() - kGutterWidth));
    verticalScrollBar()->setRange(0, qMax(0, contentHeight() - room.height()));
    verticalScrollBar()->setPageStep(qMax(1, room.height() - kHeaderHeight));
}

// Scrolls first and mirrors second. The scroll values count from the start edge in both directions
// of layout, so mirroring before the shift would move a right-to-left page the wrong way.
QRect BookGrid::toViewport(const QRect& content) const
{
    const QRect scrolled = content.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return QStyle::visualRect(layoutDirection(), viewport()->rect(), scrolled);
}

QPoint BookGrid::toContent(const QPoint& viewportPoint) const
{
    // The inverse of the mirroring in toViewport, for one pixel: in a right-to-left view 100 wide,
    // x = 0 becomes 99. The -1 keeps the result within the pixels 0 to 99.
    const int x = layoutDirection() == Qt::RightToLeft ? viewport()->width() - 1 - viewportPoint.x() : viewportPoint.x();
    return {x + horizontalScrollBar()->value(), viewportPoint.y() + verticalScrollBar()->value()};
}

int BookGrid::yOfMinute(int minute) const
{
    // Multiplies before dividing so that a minute inside a slot keeps its share of the height: 15
    // minutes into a 30-minute slot is half of kSlotHeight, where dividing first would give 0.
    // Minutes before firstMinute come out above the header line, which callers must allow for.
    return kHeaderHeight + (minute - book_.hours.firstMinute) * kSlotHeight / book_.hours.slotMinutes;
}

// Places a block in content coordinates. Column and start are parameters, apart from the block's
// own, and the height always follows the block's duration. Overlapping blocks share the column by
// lanes: with lanes = 3 and lane = 1 the block takes the middle third.
QRect BookGrid::blockContentRect(const BookBlock& block, int column, int startMinute) const
{
    const int width = columnWidth() - 2 * kBlockInset;
    const int laneWidth = width / qMax(1, block.lanes);
    const int top = yOfMinute(startMinute);
    const int bottom = yOfMinute(startMinute + block.endMinute - block.startMinute);
    // A 1-pixel gap is left above and below, and 2 pixels between lanes when there are several.
    // The minimum height of 12 keeps a very short appointment visible and clickable, even if it
    // then reaches past its end time.
    return {kGutterWidth + column * columnWidth() + kBlockInset + block.lane * laneWidth, top + 1,
            laneWidth - (block.lanes > 1 ? 2 : 0), qMax(12, bottom - top - 2)};
}

QRect BookGrid::slotVisualRect(int column, int slot) const
{
    return toViewport(QRect(kGutterWidth + column * columnWidth(), kHeaderHeight + slot * kSlotHeight, columnWidth(), kSlotHeight));
}

// An id that is not in the book gives a null rectangle.
QRect BookGrid::blockVisualRect(qint64 appointmentId) const
{
    const BookBlock* block = book_.block(appointmentId);
    return block ? toViewport(blockContentRect(*block, block->column, block->startMinute)) : QRect();
}

// Scrolls as little as possible, and not at all when the cell is already in full view.
void BookGrid::scrollToSlot(int column, int slot)
{
    const QRect cell(kGutterWidth + column * columnWidth(), kHeaderHeight + slot * kSlotHeight, columnWidth(), kSlotHeight);
    const QSize room = viewport()->size();
    QScrollBar* across = horizontalScrollBar();
    QScrollBar* down = verticalScrollBar();
    // The times cover the first kGutterWidth pixels of the view, so a cell is hidden as soon as it
    // slides under them, not only when it passes the edge of the viewport. The header does the
    // same for the vertical test below.
    if (cell.left() - kGutterWidth < across->value())
        across->setValue(cell.left() - kGutterWidth);
    else if (cell.right() >= across->value() + room.width())
        across->setValue(cell.right() + 1 - room.width());
    if (cell.top() - kHeaderHeight < down->value())
        down->setValue(cell.top() - kHeaderHeight);
    else if (cell.bottom() >= down->value() + room.height())
        down->setValue(cell.bottom() + 1 - room.height());
}

void BookGrid::scrollToBlock(qint64 appointmentId)
{
    if (const BookBlock* block = book_.block(appointmentId)) {
        // The slot that holds the block's last minute. The -1 keeps a block that ends on a slot's
        // edge out of the next one: from 480 in 30-minute slots, an end at 540 gives 59 / 30 =
        // slot 1, not 2.
        const int last = qMax(0, (block->endMinute - 1 - book_.hours.firstMinute) / book_.hours.slotMinutes);
        // The end is brought into view first and the start second, so when the block is taller
        // than the view the start wins.
        scrollToSlot(block->column, qMin(last, book_.hours.slotCount() - 1));
        scrollToSlot(block->column, book_.hours.slotOf(QTime(0, 0).addSecs(block->startMinute * 60)));
    }
}

void BookGrid::scrollToMinute(int minute)
{
    // Puts the minute right under the titles. The scroll bar holds the value within its range, so
    // a minute late in the day may end up lower in the view.
    verticalScrollBar()->setValue(yOfMinute(minute) - kHeaderHeight);
}

// ---- Hit testing -----------------------------------------------------------------------------

const BookBlock* BookGrid::blockAt(const QPoint& viewportPoint) const
{
    int column = 0;
    int minute = 0;
    // Also rejects points over the times and titles, where a block may be scrolled out of sight
    // underneath. Only the column is used afterwards; the slot's minute is not.
    if (!cellAt(viewportPoint, &column, &minute))
        return nullptr;
    const QPoint point = toContent(viewportPoint);
    // Later blocks are painted over earlier ones: the last that holds the point is on top.
    for (qsizetype i = firstBlockOfColumn_[column + 1] - 1; i >= firstBlockOfColumn_[column]; --i) {
        const BookBlock& block = book_.blocks[i];
        if (blockContentRect(block, column, block.startMinute).contains(point))
            return &block;
    }
    // Empty space in a column, including the insets and the gaps between lanes. A pointer that is
    // returned points into book_ and lasts only until the next setBook.
    return nullptr;
}

// Finds the slot under a point and gives the minute at which that slot starts, not the exact
// minute under the pointer. The two outputs are written only when it returns true.
bool BookGrid::cellAt(const QPoint& viewportPoint, int* column, int* minute) const
{
    // Mirrors the point without adding the scroll, because the times and the titles are fixed in
    // the view. Testing the content point would let a click on a title reach the slot scrolled
    // beneath it.
    const QRect logical = QStyle::visualRect(layoutDirection(), viewport()->rect(), QRect(viewportPoint, QSize(1, 1)));
    if (logical.x() < kGutterWidth || logical.y() < kHeaderHeight || !viewport()->rect().contains(viewportPoint))
        return false;   // the times or the titles
    const QPoint point = toContent(viewportPoint);
    const int c = (point.x() - kGutterWidth) / columnWidth();
    const int slot = (point.y() - kHeaderHeight) / kSlotHeight;
    // A view larger than the content leaves room beside the last column or below the last slot;
    // points there belong to no cell.
    if (c < 0 || c >= book_.columns.size() || slot < 0 || slot >= book_.hours.slotCount())
        return false;
    *column = c;
    *minute = book_.hours.firstMinute + slot * book_.hours.slotMinutes;
    return true;
}

int BookGrid::snappedMinute(int minute, int duration) const
{
    const int slot = book_.hours.slotMinutes;
    const int first = book_.hours.firstMinute;
    // Rounds to the nearest slot counted from firstMinute. From 480 with 15-minute slots, 497 is
    // 17 / 15, rounds to 1 and gives 495, while 503 is 23 / 15, rounds to 2 and gives 510.
    const int snapped = first + int(std::lround(double(minute - first) / slot)) * slot;
    // Keeps the whole appointment within one day: an hour-long one can start no later than
    // kDayMinutes - 60. The limit is the day and not the hours shown, and since it applies after
    // the rounding, a start held at it may fall between slots.
    return qBound(0, snapped, BookHours::kDayMinutes - qMax(1, duration));
}

void BookGrid::updateDrop(const QPoint& viewportPoint)
{
    const BookBlock* block = book_.block(press_->id);
    if (!block)
        return;
    // The column under the pointer, held within the grid so that a drag past its edge keeps the
    // nearest column.
    const QRect body = viewport()->rect();
    const QPoint held(qBound(body.left(), viewportPoint.x(), body.right()), qBound(body.top(), viewportPoint.y(), body.bottom()));
    const QPoint point = toContent(held);
    const int column = qBound(0, (point.x() - kGutterWidth) / columnWidth(), int(book_.columns.size()) - 1);
    // Worked out by pixel rather than by slot, so that the rounding happens once, after the grab
    // offset has been taken off.
    const double minuteUnder = book_.hours.firstMinute + double(point.y() - kHeaderHeight) * book_.hours.slotMinutes / kSlotHeight;
    const int duration = block->endMinute - block->startMinute;
    const Drop drop{block->id, column, snappedMinute(int(std::lround(minuteUnder)) - press_->grabMinutes, duration)};
    // Mouse moves come far more often than the target changes; the view is repainted only when the
    // block would land elsewhere.
    if (!drop_ || drop_->column != drop.column || drop_->minute != drop.minute) {
        drop_ = drop;
        viewport()->update();
    }
}

// ---- Input -----------------------------------------------------------------------------------

void BookGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const BookBlock* block = blockAt(at);
    if (block) {
        // Any button selects the block it lands on. A press on empty space leaves the selection as
        // it was.
        selected_ = block->id;
        viewport()->update();
    }
    if (event->button() == Qt::RightButton) {
        // The platform's context menu event follows; the menu opens here, once (see below).
        if (block)
            Q_EMIT menuRequested(block->id, viewport()->mapToGlobal(at));
        // Leaves before press_ is set, so the right button can neither start a drag nor click a
        // slot.
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Recorded for empty space too, with no id: the release needs it to recognise a click on a
    // free slot.
    press_ = Press{};
    press_->at = at;
    if (block) {
        press_->id = block->id;
        const QPoint point = toContent(at);
        const int minuteUnder = book_.hours.firstMinute + (point.y() - kHeaderHeight) * book_.hours.slotMinutes / kSlotHeight;
        // How far below the block's start it was grabbed. For a block starting at 600 held at
        // minute 620 this is 20, so with the pointer at 680 the start is taken as 660; without it
        // the block's top would jump to the pointer.
        press_->grabMinutes = minuteUnder - block->startMinute;
    }
}

void BookGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Only a press that began on a block can become a drag; dragging from empty space does
    // nothing.
    if (!press_ || !press_->id || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    // A small tremble of the hand stays a click. Once the distance has been passed, dragging stays
    // set, so the block can be carried back close to where it was picked up.
    if (!press_->dragging && (at - press_->at).manhattanLength() < QApplication::startDragDistance())
        return;
    press_->dragging = true;
    // Near the edge of the view the page scrolls under the block.
    if (at.y() < kHeaderHeight + kAutoScrollMargin)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - kAutoScrollStep);
    else if (at.y() > viewport()->height() - kAutoScrollMargin)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + kAutoScrollStep);
    // After the scrolling above, because the target is read through the current scroll values.
    updateDrop(at);
}

void BookGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !press_)
        return;
    const Press press = *press_;
    press_.reset();
    const QPoint at = event->position().toPoint();
    if (press.dragging) {
        updateDrop(at);
        const BookBlock* block = book_.block(press.id);
        // A block put back on its own column and start asks for no move, and its drop is forgotten
        // at once.
        if (drop_ && block && (drop_->column != block->column || drop_->minute != block->startMinute))
            Q_EMIT moveRequested(drop_->id, drop_->column, drop_->minute);   // drawn there until answered
        else
            drop_.reset();
        viewport()->update();
        return;
    }
    int column = 0;
    int minute = 0;
    // A slot is clicked on release, and only if the press began on empty space and the pointer
    // hardly moved. That keeps a press on a block, or an abandoned drag across the grid, from
    // opening a booking.
    if (!press.id && (at - press.at).manhattanLength() < QApplication::startDragDistance() && cellAt(at, &column, &minute))
        Q_EMIT slotClicked(column, minute);
}

void BookGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const BookBlock* block = blockAt(event->position().toPoint())) {
        // The double click opens the editor, so no press may remain that later moves could turn
        // into a drag.
        press_.reset();
        Q_EMIT editRequested(block->id);
    }
}

void BookGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's menu opened on the press; the keyboard's opens over the selected block.
    if (event->reason() == QContextMenuEvent::Mouse || !selected_)
        return;
    // Scrolled into view first: the menu opens at the block's centre, which could otherwise lie
    // outside the window.
    scrollToBlock(*selected_);
    const QRect rect = blockVisualRect(*selected_);
    Q_EMIT menuRequested(*selected_, viewport()->mapToGlobal(rect.center()));
}

void BookGrid::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && selected_) {
        Q_EMIT editRequested(*selected_);
        return;
    }
    // Tab goes to the base class so that focus can leave the grid; with no blocks there is nothing
    // to walk.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) || book_.blocks.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Up and down walk the blocks in the order of the book (by column, then time).
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // -1 stands for no selection. Down then gives index 0, and Up is held at 0 as well, so
        // either key starts at the first block. At the ends of the list the selection stays put
        // and does not wrap round.
        qsizetype index = -1;
        for (qsizetype i = 0; selected_ && i < book_.blocks.size(); ++i)
            if (book_.blocks[i].id == *selected_)
                index = i;
        index = event->key() == Qt::Key_Down ? qMin(index + 1, book_.blocks.size() - 1) : qMax<qsizetype>(0, index - 1);
        selected_ = book_.blocks[index].id;
        scrollToBlock(*selected_);
        viewport()->update();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool BookGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The tooltip shows in full what a narrow block may have to elide; the reason and the
        // phone get a line only when they are filled in.
        if (const BookBlock* block = blockAt(help->pos())) {
            QStringList lines{text(block->row, QStringLiteral("patient_name")), blockTimes(*block) + QStringLiteral(" • ") +
                                                                                     text(block->row, QStringLiteral("status"))};
            const QString reason = text(block->row, QStringLiteral("reason"));
            if (!reason.isEmpty())
                lines << reason;
            const QString phone = text(block->row, QStringLiteral("patient_phone"));
            if (!phone.isEmpty())
                lines << QStringLiteral("الهاتف: ") + phone;
            QToolTip::showText(help->globalPos(), lines.join(QLatin1Char('\n')), viewport());
        } else {
            QToolTip::hideText();
        }
        // Handled here even when no block was hit, so the base class does not go on to process the
        // tooltip event.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void BookGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Replaces the base class's handling with a full repaint: the titles and times must stay still
// while the body moves, so the pixels cannot simply be shifted.
void BookGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

void BookGrid::updateDescription()
{
    int holding = 0;
    // The spoken count leaves out appointments whose status no longer holds their time, so it can
    // be lower than the number of blocks drawn.
    for (const BookBlock& block : book_.blocks)
        holding += words::appointmentHoldsTime(text(block.row, QStringLiteral("status"))) ? 1 : 0;
    setAccessibleDescription(QStringLiteral("%1 عمود، %2 موعد. انقر خانة فارغة للحجز، واسحب الموعد لنقله، "
                                            "وانقر بالزر الأيمن لقائمة الموعد.")
                                 .arg(book_.columns.size())
                                 .arg(holding));
}

// ---- Painting --------------------------------------------------------------------------------

void BookGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // Makes Qt::AlignLeft mean the start edge in the text drawn below: in a right-to-left layout
    // those lines align to the right.
    painter.setLayoutDirection(layoutDirection());
    painter.fillRect(event->rect(), QColor(colors::surface));
    if (book_.columns.isEmpty()) {
        painter.setFont(AppTheme::font(15));
        painter.setPen(QColor(colors::muted));
        painter.drawText(viewport()->rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
        return;
    }
    // The order matters: the header and then the gutter are laid over the body, and the gutter,
    // coming last, also covers the corner where the two meet.
    paintBody(painter, event->rect());
    paintHeader(painter);
    paintGutter(painter);
}

void BookGrid::paintBody(QPainter& painter, const QRect& exposed) const
{
    const QRect body = QStyle::visualRect(layoutDirection(), viewport()->rect(),
                                          viewport()->rect().adjusted(kGutterWidth, kHeaderHeight, 0, 0));
    painter.save();
    // Keeps half-scrolled blocks and lines from running under the titles and times, and limits the
    // work to the exposed part.
    painter.setClipRect(body & exposed);
    const int width = columnWidth();
    const int slots = book_.hours.slotCount();
    const int slotMinutes = book_.hours.slotMinutes;
    const QColor closed(0xEC, 0xF1, 0xF2);   // out of the day's hours
    const QColor faintLine(0xE4, 0xEC, 0xED);
    const QColor hourLine(colors::outline);
    const QDate today = QDate::currentDate();

    for (int c = 0; c < book_.columns.size(); ++c) {
        const QRect column = toViewport(QRect(kGutterWidth + c * width, kHeaderHeight, width, slots * kSlotHeight));
        if (!column.intersects(exposed))
            continue;
        // A column whose openTo is not after its openFrom has no open hours: both edges fall on
        // the header line, the first shade is skipped and the second covers the whole column.
        const BookColumn& info = book_.columns[c];
        // Out of the day's hours: shaded, still open to a booking (it is confirmed first).
        const int openTop = info.openTo > info.openFrom ? yOfMinute(info.openFrom) : kHeaderHeight;
        const int openBottom = info.openTo > info.openFrom ? yOfMinute(info.openTo) : kHeaderHeight;
        if (openTop > kHeaderHeight)
            painter.fillRect(toViewport(QRect(kGutterWidth + c * width, kHeaderHeight, width, openTop - kHeaderHeight)), closed);
        const int end = kHeaderHeight + slots * kSlotHeight;
        if (openBottom < end)
            painter.fillRect(toViewport(QRect(kGutterWidth + c * width, openBottom, width, end - openBottom)), closed);
        // Runs one past the last slot to draw the line that closes the grid at the bottom.
        for (int slot = 0; slot <= slots; ++slot) {
            const QRect line = toViewport(QRect(kGutterWidth + c * width, kHeaderHeight + slot * kSlotHeight, width, 1));
            if (line.top() < exposed.top() - 1 || line.top() > exposed.bottom() + 1)
                continue;
            const bool onHour = (book_.hours.firstMinute + slot * slotMinutes) % 60 == 0;
            painter.fillRect(line, onHour ? hourLine : faintLine);
        }
        // The column's start edge.
        painter.fillRect(toViewport(QRect(kGutterWidth + c * width, kHeaderHeight, 1, slots * kSlotHeight)), hourLine);
        // The line for the present time is drawn before the blocks, so an appointment in progress
        // covers it. It is left out when the time is outside the hours shown.
        if (info.day == today) {
            const int now = minuteOfDay(QTime::currentTime());
            if (now >= book_.hours.firstMinute && now < book_.hours.endMinute)
                painter.fillRect(toViewport(QRect(kGutterWidth + c * width, yOfMinute(now), width, 2)), QColor(colors::red));
        }
        // The same index range blockAt searches in reverse, so the block painted last is the one a
        // click finds.
        for (qsizetype i = firstBlockOfColumn_[c]; i < firstBlockOfColumn_[c + 1]; ++i) {
            const BookBlock& block = book_.blocks[i];
            const QRect rect = toViewport(blockContentRect(block, c, block.startMinute));
            if (rect.intersects(exposed))
                paintBlock(painter, block, rect, drop_ && drop_->id == block.id);
        }
    }
    // The dragged block where it would land, over the others.
    if (drop_) {
        if (const BookBlock* block = book_.block(drop_->id)) {
            // A copy, so the book keeps the real position until the move is answered. It takes the
            // full width of the column, since its lane at the new place is not known yet.
            BookBlock moved = *block;
            moved.lane = 0;
            moved.lanes = 1;
            moved.startMinute = drop_->minute;
            moved.endMinute = drop_->minute + block->endMinute - block->startMinute;
            paintBlock(painter, moved, toViewport(blockContentRect(moved, drop_->column, drop_->minute)), false);
        }
    }
    painter.restore();
}

void BookGrid::paintBlock(QPainter& painter, const BookBlock& block, const QRect& rect, bool ghost) const
{
    const QString status = text(block.row, QStringLiteral("status"));
    const bool holds = words::appointmentHoldsTime(status);
    const QColor accent = statusColor(status);
    painter.save();
    // A cancelled appointment, or one left behind by a drag, is drawn faint.
    painter.setOpacity(ghost ? 0.3 : (status == words::kCancelled ? 0.5 : 1.0));
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent;
    fill.setAlpha(holds ? 38 : 20);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // An opaque base under the translucent tint; without it the grid lines and any block beneath
    // would show through.
    painter.fillPath(shape, QColor(colors::surface));
    painter.fillPath(shape, fill);
    const bool selected = selected_ && *selected_ == block.id;
    painter.setPen(QPen(selected ? QColor(colors::primary) : accent.lighter(130), selected ? 2 : 1));
    painter.drawPath(shape);
    // The status's bar along the start edge.
    const QRect bar = QStyle::visualRect(layoutDirection(), rect, QRect(rect.left(), rect.top(), 4, rect.height()));
    // Intersecting keeps the body's clip in force. Replacing it would let the bar and the text of
    // a half-scrolled block spill over the titles or the times.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(bar, accent);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect inner = rect.adjusted(8, 3, -8, -2);
    QFont name = AppTheme::font(13, QFont::DemiBold);
    name.setStrikeOut(status == words::kCancelled);
    painter.setFont(name);
    painter.setPen(QColor(colors::onSurface));
    const QFontMetrics nameMetrics(name);
    const QString patient = text(block.row, QStringLiteral("patient_name"));
    const int lineHeight = nameMetrics.height();
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(patient, Qt::ElideRight, inner.width()));
    // The second line appears only where nearly two lines fit: with a line height of 18 the block
    // needs 32 pixels inside. Shorter ones show just the name.
    if (inner.height() >= 2 * lineHeight - 4) {
        const QFont small = AppTheme::font(12);
        painter.setFont(small);
        painter.setPen(QColor(colors::muted));
        const QString reason = text(block.row, QStringLiteral("reason"));
        // The reason takes the place of the status when there is one; the status can still be read
        // from the colour and the tooltip.
        const QString second = timeText(block.startMinute) + QStringLiteral(" • ") + (reason.isEmpty() ? status : reason);
        painter.drawText(QRect(inner.left(), inner.top() + lineHeight, inner.width(), QFontMetrics(small).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(small).elidedText(second, Qt::ElideRight, inner.width()));
    }
    painter.restore();
}

void BookGrid::paintHeader(QPainter& painter) const
{
    const QRect band = QStyle::visualRect(layoutDirection(), viewport()->rect(), QRect(0, 0, viewport()->width(), kHeaderHeight));
    painter.fillRect(band, QColor(colors::titleBar));
    painter.save();
    painter.setClipRect(QStyle::visualRect(layoutDirection(), viewport()->rect(),
                                           QRect(kGutterWidth, 0, viewport()->width() - kGutterWidth, kHeaderHeight)));
    const int width = columnWidth();
    const QFont title = AppTheme::font(14, QFont::DemiBold);
    const QFont subtitle = AppTheme::font(12);
    const QDate today = QDate::currentDate();
    const int scrolled = verticalScrollBar()->value();
    for (int c = 0; c < book_.columns.size(); ++c) {
        // The titles stay at the top: the vertical scroll does not move them.
        const QRect cell = toViewport(QRect(kGutterWidth + c * width, scrolled, width, kHeaderHeight));
        if (!cell.intersects(band))
            continue;
        const BookColumn& column = book_.columns[c];
        // Today is marked only when the book has exactly seven columns; with any other number the
        // titles stay plain.
        if (column.day == today && book_.columns.size() == 7)
            painter.fillRect(cell, QColor(colors::tint));
        painter.fillRect(QStyle::visualRect(layoutDirection(), cell, QRect(cell.left(), cell.top() + 8, 1, cell.height() - 16)),
                         QColor(colors::outline));
        const QRect inner = cell.adjusted(8, 6, -8, -6);
        painter.setFont(title);
        painter.setPen(QColor(colors::primary));
        painter.drawText(QRect(inner.left(), inner.top(), inner.width(), inner.height() / 2 + 2), Qt::AlignCenter,
                         QFontMetrics(title).elidedText(column.title, Qt::ElideRight, inner.width()));
        painter.setFont(subtitle);
        painter.setPen(QColor(colors::muted));
        painter.drawText(QRect(inner.left(), inner.top() + inner.height() / 2, inner.width(), inner.height() / 2), Qt::AlignCenter,
                         column.subtitle);
    }
    painter.restore();
    painter.fillRect(QStyle::visualRect(layoutDirection(), viewport()->rect(), QRect(0, kHeaderHeight - 1, viewport()->width(), 1)),
                     QColor(colors::outline));
}

void BookGrid::paintGutter(QPainter& painter) const
{
    const QRect gutter = QStyle::visualRect(layoutDirection(), viewport()->rect(), QRect(0, 0, kGutterWidth, viewport()->height()));
    painter.fillRect(gutter, QColor(colors::surface));
    painter.save();
    painter.setClipRect(QStyle::visualRect(layoutDirection(), viewport()->rect(),
                                           QRect(0, kHeaderHeight, kGutterWidth, viewport()->height() - kHeaderHeight)));
    const QFont hour = AppTheme::font(13, QFont::DemiBold);
    const QFont minute = AppTheme::font(11);
    const int scrolledAcross = horizontalScrollBar()->value();
    for (int slot = 0; slot < book_.hours.slotCount(); ++slot) {
        // The times stay at the start edge: the horizontal scroll does not move them.
        const QRect cell = toViewport(QRect(scrolledAcross, kHeaderHeight + slot * kSlotHeight, kGutterWidth - 8, kSlotHeight));
        if (cell.bottom() < kHeaderHeight || cell.top() > viewport()->height())
            continue;
        const int at = book_.hours.firstMinute + slot * book_.hours.slotMinutes;
        // Judged by the clock and not by the slot number, so full hours stand out even when the
        // day starts at, say, 8:30: with 30-minute slots the first bold time is then slot 1, at
        // 540.
        const bool onHour = at % 60 == 0;
        painter.setFont(onHour ? hour : minute);
        painter.setPen(QColor(onHour ? colors::onSurface : colors::muted));
        painter.drawText(cell.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, timeText(at));
    }
    painter.restore();
    painter.fillRect(QStyle::visualRect(layoutDirection(), viewport()->rect(), QRect(kGutterWidth - 1, 0, 1, viewport()->height())),
                     QColor(colors::outline));
}

} // namespace clinic
