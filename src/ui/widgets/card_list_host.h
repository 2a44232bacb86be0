#pragma once
// The one home of a card list read from the store: an optional search over the list,
// the list with its loading, empty and failed states, and its reading in keyset pages (the first
// page after the list has painted its progress, the next ones as the view scrolls to its end,
// CardListModel). A screen gives how a row becomes card text, the empty text and the page
// function, and connects the list's signals (queued: a handler may run a dialog).
//
// The list reads when it is first shown; reload() reads it again from the top (a new search),
// refresh() where the reader is (after a dialog or a page that may have changed it): both at once
// when the list is in view, else when it is next shown. A failed read shows its Arabic reason in
// the snackbar: a first page as an empty list, a later page under the cards already shown.

#include "ui/widgets/card_list_model.h"

#include <QWidget>

class QVBoxLayout;

namespace clinic {

class CardListView;
class ReadWhenShown;
class TextField;

class CardListHost : public QWidget {
    Q_OBJECT
public:
    // How a search runs: on Enter or "بحث" (a long list), or at every change of its text (a
    // short list, read whole).
    enum class Search { OnRequest, AsTyped };

    CardListHost(CardTextOf cardOf, const QString& emptyText, QWidget* parent = nullptr);

    CardListView* list() const { return list_; }

    // How the list is read: a store page function, or CardListModel::whole(...) for a short list.
    void setPageRead(CardListModel::PageRead read) { read_ = std::move(read); }
    // The columns the list keeps of each row: its card's and its handlers' (CardListModel::keepColumns).
    void keepColumns(QStringList columns);
    // A search at the top; the page function reads its text through searchText(). On request it
    // is a search card ("searchField", "searchButton"), as typed a field named `fieldName`.
    TextField* addSearch(const QString& label, Search search, const QString& fieldName = QStringLiteral("searchField"));
    TextField* searchField() const { return search_; }
    // The search the list shows: the field's text when the first page was read, so that later
    // pages continue the same search whatever has been typed since.
    QString searchText() const { return searched_; }
    // Empties the search without a read of its own (the section reads its lists again itself).
    void clearSearch();

    // Reads the list again from its top.
    void reload();
    // Reads the list again keeping the cards on screen while it reads: the first page reaches
    // down to the cards in view, and the scroll position and current card stay.
    void refresh();
    // How many times the list was read.
    int reads() const;

private:
    void prepareRead();
    void readFirstPage();

    CardListView* list_;
    QVBoxLayout* layout_;
    ReadWhenShown* reader_;
    TextField* search_ = nullptr;
    CardListModel::PageRead read_;
    QString searched_;
    bool fromTop_ = true;
};

} // namespace clinic
