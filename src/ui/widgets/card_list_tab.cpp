/*
 * Ties a list and its pager to a refresh generation: readGeneration_ records the last one read,
 * and showEvent() reads again when it differs from generation_.
 */
#include "ui/widgets/card_list_tab.h"

#include "ui/widgets/card_list_view.h"

#include <QVBoxLayout>

namespace clinic {

CardListTab::CardListTab(CardTextOf cardOf, const QString& emptyText, QWidget* parent)
    : QWidget(parent), list_(new CardListView(std::move(cardOf), this)), pager_(new CardListPager(list_)),
      layout_(new QVBoxLayout(this))
{
    list_->setEmptyText(emptyText);
    layout_->setContentsMargins(0, 8, 0, 0);
    layout_->setSpacing(8);
    layout_->addWidget(list_, 1);
}

void CardListTab::setHeader(QWidget* header)
{
    layout_->insertWidget(0, header);
}

void CardListTab::setGeneration(int generation)
{
    generation_ = generation;
    if (isVisible())
        read(true);
}

void CardListTab::readAgain()
{
    readGeneration_ = generation_;
    read(false);
}

void CardListTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // readGeneration_ starts at -1 and generation_ at 0, so the first show reads even without a
    // setGeneration() before it.
    if (readGeneration_ != generation_)
        read(true);
}

void CardListTab::read(bool keepPosition)
{
    // The generation counts as read even when no page function is set, so setPageRead() has to
    // come before the tab is first shown.
    readGeneration_ = generation_;
    if (read_)
        pager_->read(read_, keepPosition);
}

} // namespace clinic
