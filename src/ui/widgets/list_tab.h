#pragma once
// One tab of a section: a card list read from the store. The section hands every tab its
// refresh generation; a tab reads its list the first time it is shown in a generation, right
// after it has painted its progress indicator, so switching tabs costs nothing until a refresh.
// A failed read shows like an empty result.

#include "ui/widgets/card_list_model.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace clinic {

class CardListView;

class ListTab : public QWidget {
    Q_OBJECT
public:
    ListTab(CardTextOf cardOf, const QString& emptyText, std::function<Rows()> read, QWidget* parent = nullptr);

    CardListView* list() const { return list_; }
    // A widget above the list (a search field), as wide as the cards.
    void setHeader(QWidget* header);

    // A new generation: the list is read again now when the tab is shown, else when it next is.
    void setGeneration(int generation);
    // Reads the list again (its read may depend on a search text), keeping the cards shown until
    // the new ones arrive.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRead();
    void readNow();

    CardListView* list_;
    QVBoxLayout* layout_;
    std::function<Rows()> read_;
    int generation_ = 0;
    int readGeneration_ = -1;
    bool readPending_ = false;
};

} // namespace clinic
