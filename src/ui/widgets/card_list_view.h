#pragma once
// A list of cards with its three states: loading (a progress indicator), empty (the screen's
// text) and the list itself. A dialog gives the function from a row to its card text, calls
// setLoading() before a read and setRows() with the result, or showReadFailure() after a failed
// read; a screen's list read from the store in pages lives in a CardListHost. A read that failed
// because the server could not be reached says so in place of the empty text: the list is
// unread, not empty. Any other failure shows as an empty list (its reason goes to the snackbar).
//
// The three signals arrive after the input event that caused them has returned, on the next turn
// of the event loop: a handler may run a dialog, and what the dialog saves may rebuild the screen
// around this list; the view's own event handling must not be on the stack when that happens.

#include "ui/widgets/card_list_model.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QStackedLayout;

namespace clinic {

class CardDelegate;
class ProgressRing;

class CardListView : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Empty, List };

    explicit CardListView(CardTextOf cardOf, QWidget* parent = nullptr);

    void setEmptyText(const QString& text);
    void setSubtitleLines(int lines);
    // Room kept at the bottom of the list, under its cards (FloatingActionButton sets it).
    void setRoomBelow(int pixels);

    void setLoading();
    void setRows(Rows rows);
    // No rows, after a read that failed with `kind`.
    void showReadFailure(FailureKind kind);
    static QString serverUnreachableText() { return QStringLiteral("تعذّر الاتصال بالخادم"); }
    // Reads the first page of `read` (at least `limit` rows); the next pages follow as the view
    // scrolls to its end. Returns false when the read failed: the list then shows the failure
    // (showReadFailure) and the model has reported the reason (CardListModel::readFailed).
    bool readFirstPage(CardListModel::PageRead read, int limit = CardListModel::kPageRows);

    State state() const { return state_; }
    CardListModel* model() const { return model_; }
    QListView* view() const { return view_; }

Q_SIGNALS:
    // A card was clicked, or Enter was pressed on the current one (queued, see above).
    void rowActivated(const clinic::Row& row, int index);
    // A click on one of the card's action buttons (CardText::actions), by its position.
    void actionTriggered(const clinic::Row& row, int index, int action);
    // A right click (or the menu key) on a card.
    void rowMenuRequested(const clinic::Row& row, int index, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState(State state);
    // Emits through `emitSignal` once the current event has returned, unless this list is gone.
    void emitLater(std::function<void()> emitSignal);
    // The action button under `pos` (viewport coordinates), or -1; `index` receives its card.
    int actionAt(const QPoint& pos, QModelIndex* index) const;

    CardListModel* model_;
    CardDelegate* delegate_;
    QListView* view_;
    ProgressRing* ring_;
    QLabel* empty_;
    QString emptyText_;
    QStackedLayout* pages_;
    State state_ = State::Loading;
    int pressedAction_ = -1;
};

} // namespace clinic
