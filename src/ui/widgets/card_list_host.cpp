#include "ui/widgets/card_list_host.h"

#include "ui/widgets/card_list_view.h"
#include "ui/widgets/read_when_shown.h"
#include "ui/widgets/search_card.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace clinic {

CardListHost::CardListHost(CardTextOf cardOf, const QString& emptyText, QWidget* parent)
    : QWidget(parent), list_(new CardListView(std::move(cardOf), this)), layout_(new QVBoxLayout(this)),
      reader_(new ReadWhenShown(this, [this] { prepareRead(); }, [this] { readFirstPage(); }))
{
    list_->setEmptyText(emptyText);
    layout_->setContentsMargins(0, 8, 0, 0);
    layout_->setSpacing(8);
    layout_->addWidget(list_, 1);
    connect(list_->model(), &CardListModel::readFailed, this, [this](const QString& reason) { Snackbar::showMessage(this, reason); });
    reader_->request();   // when first shown
}

void CardListHost::keepColumns(QStringList columns)
{
    list_->model()->keepColumns(std::move(columns));
}

TextField* CardListHost::addSearch(const QString& label, Search search, const QString& fieldName)
{
    QWidget* searchWidget = nullptr;
    if (search == Search::OnRequest) {
        auto* card = new SearchCard(label, this);
        connect(card, &SearchCard::searchRequested, this, &CardListHost::reload);
        search_ = card->field();
        searchWidget = card;
    } else {
        search_ = new TextField(label, this);
        search_->setLeadingIcon(QStringLiteral("search"));
        search_->setClearButtonEnabled(true);
        connect(search_, &QLineEdit::textChanged, this, &CardListHost::reload);
        searchWidget = search_;
    }
    search_->setObjectName(fieldName);
    auto* band = new QHBoxLayout;
    band->setContentsMargins(12, 0, 12, 0);
    band->addWidget(searchWidget);
    layout_->insertLayout(0, band);
    return search_;
}

void CardListHost::clearSearch()
{
    if (!search_)
        return;
    const QSignalBlocker quiet(search_);
    search_->clear();
}

void CardListHost::reload()
{
    fromTop_ = true;
    reader_->request();
}

void CardListHost::refresh()
{
    reader_->request();
}

int CardListHost::reads() const
{
    return reader_->reads();
}

void CardListHost::prepareRead()
{
    // The cards stay on screen while they read again; a list read from its top shows the progress.
    if (fromTop_ || list_->state() != CardListView::State::List)
        list_->setLoading();
}

void CardListHost::readFirstPage()
{
    if (!read_)
        return;
    fromTop_ = false;
    if (search_)
        searched_ = search_->text();
    int rows = CardListModel::kPageRows;
    int scroll = 0;
    int current = -1;
    QListView* view = list_->view();
    if (list_->state() == CardListView::State::List) {
        // Read at least down to the cards that were in view.
        const QModelIndex lastInView = view->indexAt(QPoint(view->viewport()->width() / 2, view->viewport()->height() - 1));
        rows = qMax(rows, (lastInView.isValid() ? lastInView.row() : list_->model()->rowCount()) + CardListModel::kPageRows);
        scroll = view->verticalScrollBar()->value();
        current = view->currentIndex().row();
    } else {
        // To the top while the old rows still give the bar its range: a bar that reaches its end
        // while the new rows are laid out would ask for the second page at once.
        view->verticalScrollBar()->setValue(0);
    }
    list_->readFirstPage(read_, rows);
    if (current >= 0 && current < list_->model()->rowCount())
        view->setCurrentIndex(list_->model()->index(current));
    view->verticalScrollBar()->setValue(scroll);
}

} // namespace clinic
