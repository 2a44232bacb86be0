#include "ui/widgets/list_tab.h"

#include "ui/widgets/after_paint.h"
#include "ui/widgets/card_list_view.h"

#include <QHBoxLayout>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <exception>

namespace clinic {

ListTab::ListTab(CardTextOf cardOf, const QString& emptyText, std::function<Rows()> read, QWidget* parent)
    : QWidget(parent), list_(new CardListView(std::move(cardOf), this)), layout_(new QVBoxLayout(this)),
      read_(std::move(read))
{
    list_->setEmptyText(emptyText);
    layout_->setContentsMargins(0, 8, 0, 0);
    layout_->setSpacing(8);
    layout_->addWidget(list_, 1);
}

void ListTab::setHeader(QWidget* header)
{
    // Level with the cards, which keep their own margin from the list's edges.
    auto* band = new QHBoxLayout;
    band->setContentsMargins(12, 0, 12, 0);
    band->addWidget(header);
    layout_->insertLayout(0, band);
}

void ListTab::setGeneration(int generation)
{
    generation_ = generation;
    if (isVisible())
        scheduleRead();
}

void ListTab::reload()
{
    // Forget the generation read, so that a hidden tab reads when it is next shown.
    readGeneration_ = -1;
    if (isVisible())
        scheduleRead();
}

void ListTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (readGeneration_ != generation_)
        scheduleRead();
}

void ListTab::scheduleRead()
{
    if (readPending_)
        return;
    readPending_ = true;
    if (list_->state() != CardListView::State::List)
        list_->setLoading();
    runAfterNextPaint(this, [this] { readNow(); });
}

void ListTab::readNow()
{
    readPending_ = false;
    readGeneration_ = generation_;
    Rows rows;
    try {
        rows = read_();
    } catch (const std::exception&) {
        // A failed read shows like an empty result.
        rows.clear();
    }
    // A refresh keeps the reader where they were in the list.
    QScrollBar* scroll = list_->view()->verticalScrollBar();
    const int position = scroll->value();
    list_->setRows(std::move(rows));
    scroll->setValue(position);
}

} // namespace clinic
