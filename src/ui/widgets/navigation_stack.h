#pragma once
// The window's stack of full pages: the top page is shown, the ones below wait. A pushed page
// reports a result to its opener when it is popped; a replaced or popped page is deleted.

#include <QList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace clinic {

class NavigationStack : public QWidget {
    Q_OBJECT
public:
    // Receives what the page was popped with (an invalid QVariant when it was closed without one).
    using ResultHandler = std::function<void(const QVariant& result)>;

    explicit NavigationStack(QWidget* parent = nullptr);

    // The stack that shows `widget` (the nearest one among its ancestors), or null.
    static NavigationStack* of(const QWidget* widget);

    // Shows `page` on top; `onPopped` runs when it is popped.
    void push(QWidget* page, ResultHandler onPopped = {});
    // Puts `page` in place of the top page, which is discarded without a result.
    void replace(QWidget* page);
    // Discards the top page and hands `result` to its opener. The last page is never popped:
    // returns false then.
    bool pop(const QVariant& result = QVariant());
    bool canPop() const { return pages_.size() > 1; }

    int depth() const { return int(pages_.size()); }
    QWidget* top() const;
    // Position of the page that holds `widget` (0 is the bottom), -1 when it is not in the stack.
    int indexOfPageHolding(const QWidget* widget) const;

Q_SIGNALS:
    void topChanged(QWidget* page);

private:
    struct Entry {
        QWidget* page;
        ResultHandler onPopped;
    };
    void discard(QWidget* page);
    void showTop();

    QStackedLayout* layout_;
    QList<Entry> pages_;
};

} // namespace clinic
