/*
 * Three stacked pages are switched by showState(); setRows(), showReadFailure() and
 * readFirstPage() pick the page from the outcome of a read. Input passes through eventFilter(),
 * installed on the view for keys and on its viewport for mouse and tooltip events, so presses on a
 * card's action buttons are found here and kept from the view's own click handling. Clicks, menu
 * requests, Enter and action buttons take the row and its index at once and go out through
 * emitLater().
 */
#include "ui/widgets/card_list_view.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/card_delegate.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/progress_ring.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace clinic {

namespace {

// A list that keeps room at its bottom (for a floating button over it): the cards scroll above
// it, so the last one ends clear of what sits there.
class RoomyListView : public QListView {
public:
    using QListView::QListView;

    // setViewportMargins() is protected in QAbstractScrollArea, hence the subclass.
    void setRoomBelow(int room) { setViewportMargins(0, 0, 0, room); }
};

} // namespace

CardListView::CardListView(CardTextOf cardOf, QWidget* parent)
    : QWidget(parent),
      model_(new CardListModel(std::move(cardOf), this)),
      delegate_(new CardDelegate(this)),
      view_(new RoomyListView(this)),
      ring_(new ProgressRing(this)),
      empty_(new QLabel(this)),
      pages_(new QStackedLayout(this))
{
    view_->setObjectName(QStringLiteral("cardListView"));
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    // Fixed-height cards, painted by the delegate: no per-row widgets and no per-row layout.
    view_->setUniformItemSizes(true);
    view_->setLayoutMode(QListView::SinglePass);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setMouseTracking(true);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none; }"));
    view_->viewport()->setAutoFillBackground(false);
    view_->setSpacing(0);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) {
        emitLater([this, row = model_->rowAt(index.row()), at = index.row()] { Q_EMIT rowActivated(row, at); });
    });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = view_->indexAt(pos);
        if (!index.isValid())
            return;
        // For a scroll area `pos` is in viewport coordinates, so the viewport maps it. The global
        // point is worked out now, since the list may have moved by the time the signal goes out.
        emitLater([this, row = model_->rowAt(index.row()), at = index.row(), global = view_->viewport()->mapToGlobal(pos)] {
            Q_EMIT rowMenuRequested(row, at, global);
        });
    });

    ring_->setObjectName(QStringLiteral("cardListLoading"));
    empty_->setObjectName(QStringLiteral("cardListEmpty"));
    setEmptyText(QStringLiteral("لا توجد بيانات"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setFont(AppTheme::font(15));
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));

    // The order has to match State, whose value showState() uses as the page index: Loading 0,
    // Empty 1, List 2.
    pages_->addWidget(centredPage(ring_, this));
    pages_->addWidget(centredPage(empty_, this));
    pages_->addWidget(view_);
    showState(State::Loading);
}

void CardListView::setEmptyText(const QString& text)
{
    emptyText_ = text;
    empty_->setText(text);
}

void CardListView::setSubtitleLines(int lines)
{
    delegate_->setSubtitleLines(lines);
    // The view keeps the item positions it has worked out, so they are laid out afresh once the
    // delegate has changed.
    view_->doItemsLayout();
}

void CardListView::setRoomBelow(int pixels)
{
    // The constructor creates view_ as a RoomyListView, which this cast depends on.
    static_cast<RoomyListView*>(view_)->setRoomBelow(pixels);
}

void CardListView::setLoading()
{
    showState(State::Loading);
}

void CardListView::setRows(Rows rows)
{
    // Taken before the move, after which `rows` can no longer be asked.
    const bool empty = rows.isEmpty();
    model_->setRows(std::move(rows));
    // Puts the screen's own text back where showReadFailure() may have replaced it.
    empty_->setText(emptyText_);
    showState(empty ? State::Empty : State::List);
}

void CardListView::showReadFailure(FailureKind kind)
{
    model_->setRows({});
    empty_->setText(kind == FailureKind::ServerUnreachable ? serverUnreachableText() : emptyText_);
    showState(State::Empty);
}

bool CardListView::readFirstPage(CardListModel::PageRead read, int limit)
{
    const bool succeeded = model_->readFirstPage(std::move(read), limit);
    if (!succeeded) {
        showReadFailure(model_->lastFailure());
        return false;
    }
    empty_->setText(emptyText_);
    showState(model_->rowCount() == 0 ? State::Empty : State::List);
    return true;
}

// This list is the receiver of the queued call, so Qt drops the call if the list is destroyed
// first.
void CardListView::emitLater(std::function<void()> emitSignal)
{
    // The row is taken when the card is clicked: a read that lands before delivery changes nothing.
    QMetaObject::invokeMethod(this, std::move(emitSignal), Qt::QueuedConnection);
}

void CardListView::showState(State state)
{
    state_ = state;
    pages_->setCurrentIndex(static_cast<int>(state));
}

// The buttons are not widgets, so their rectangles are worked out again from the card's visual
// rect. `index` is set even when the answer is -1: invalid where there is no card, valid on a card
// beside its buttons.
int CardListView::actionAt(const QPoint& pos, QModelIndex* index) const
{
    *index = view_->indexAt(pos);
    if (!index->isValid())
        return -1;
    const QList<CardAction> actions = index->data(CardListModel::CardRole).value<CardText>().actions;
    const QRect item = view_->visualRect(*index);
    for (int i = 0; i < actions.size(); ++i) {
        if (CardDelegate::actionRect(item, view_->layoutDirection(), i, int(actions.size())).contains(pos))
            return i;
    }
    return -1;
}

bool CardListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport()) {
        // A press on an action button belongs to the button: the card is neither selected nor
        // opened, and the action runs when the same button is released.
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QModelIndex index;
            const int action = mouse->button() == Qt::LeftButton ? actionAt(mouse->position().toPoint(), &index) : -1;
            if (type == QEvent::MouseButtonRelease) {
                // A release always clears the pressed action. A press on action 0 released over
                // action 1 gives pressed 0 and action 1, so nothing is triggered.
                const int pressed = std::exchange(pressedAction_, -1);
                if (action >= 0 && action == pressed) {
                    emitLater([this, row = model_->rowAt(index.row()), at = index.row(), action] {
                        Q_EMIT actionTriggered(row, at, action);
                    });
                }
                // The view never saw the press, so it does not get the release either, wherever
                // that lands.
                if (pressed >= 0)
                    return true;
            } else if (action >= 0) {
                // A double click counts as a press, so the second of two quick clicks on a button
                // runs its action again.
                pressedAction_ = action;
                return true;
            }
        } else if (type == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            QModelIndex index;
            const int action = actionAt(help->pos(), &index);
            if (action >= 0) {
                const CardText card = index.data(CardListModel::CardRole).value<CardText>();
                QToolTip::showText(help->globalPos(), card.actions[action].toolTip, view_->viewport());
                return true;
            }
        }
    }
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = view_->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
            emitLater([this, row = model_->rowAt(current.row()), at = current.row()] { Q_EMIT rowActivated(row, at); });
            // Consumed here, so Enter does not go on to the view or to the default button of a
            // dialog around it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace clinic
