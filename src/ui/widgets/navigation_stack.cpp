#include "ui/widgets/navigation_stack.h"

#include <QStackedLayout>

namespace clinic {

NavigationStack::NavigationStack(QWidget* parent) : QWidget(parent), layout_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("navigationStack"));
    layout_->setContentsMargins(0, 0, 0, 0);
}

NavigationStack* NavigationStack::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<NavigationStack*>(w))
            return stack;
    }
    return nullptr;
}

QWidget* NavigationStack::top() const
{
    return pages_.isEmpty() ? nullptr : pages_.last().page;
}

int NavigationStack::indexOfPageHolding(const QWidget* widget) const
{
    for (int i = 0; i < pages_.size(); ++i) {
        const QWidget* page = pages_[i].page;
        if (page == widget || page->isAncestorOf(widget))
            return i;
    }
    return -1;
}

void NavigationStack::push(QWidget* page, ResultHandler onPopped)
{
    pages_.append({page, std::move(onPopped)});
    layout_->addWidget(page);
    showTop();
}

void NavigationStack::replace(QWidget* page)
{
    if (pages_.isEmpty()) {
        push(page);
        return;
    }
    QWidget* old = pages_.last().page;
    pages_.last() = {page, {}};
    layout_->addWidget(page);
    showTop();
    discard(old);
}

bool NavigationStack::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    const Entry entry = pages_.takeLast();
    showTop();
    discard(entry.page);
    if (entry.onPopped)
        entry.onPopped(result);
    return true;
}

void NavigationStack::discard(QWidget* page)
{
    // The page may be the sender of the action that discards it: delete it once that returns.
    layout_->removeWidget(page);
    page->hide();
    page->deleteLater();
}

void NavigationStack::showTop()
{
    QWidget* page = top();
    layout_->setCurrentWidget(page);
    // What shows over the pages (a message at the bottom of a window that is the stack itself)
    // stays over the page now on top.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden() && layout_->indexOf(child) < 0)
            child->raise();
    }
    Q_EMIT topChanged(page);
}

} // namespace clinic
