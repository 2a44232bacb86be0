#pragma once
// One tab of a section: a card list read from the store through a CardListPager, optionally
// under a header (a search field). The screen hands every tab its refresh generation; a tab
// reads its list the first time it is shown in a generation, so switching tabs costs nothing
// until a refresh, and a refresh keeps the reader where they were in the list.

#include "ui/widgets/card_list_model.h"
#include "ui/widgets/card_list_pager.h"

#include <QWidget>

class QVBoxLayout;

namespace clinic {

class CardListView;

class CardListTab : public QWidget {
    Q_OBJECT
public:
    CardListTab(CardTextOf cardOf, const QString& emptyText, QWidget* parent = nullptr);

    CardListView* list() const { return list_; }
    CardListPager* pager() const { return pager_; }

    // How the list is read; a short list passes CardListPager::whole(...).
    void setPageRead(CardListPager::PageRead read) { read_ = std::move(read); }
    // A widget above the list.
    void setHeader(QWidget* header);

    // A new generation: the list is read again now when the tab is shown, else when it next is.
    void setGeneration(int generation);
    // Reads the list again now (a new search text), from the top.
    void readAgain();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void read(bool keepPosition);

    CardListView* list_;
    CardListPager* pager_;
    QVBoxLayout* layout_;
    CardListPager::PageRead read_;
    int generation_ = 0;
    int readGeneration_ = -1;
};

} // namespace clinic
