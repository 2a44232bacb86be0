#pragma once
// A search field with its "بحث" button on a card. The search runs on Enter or the button, never
// while typing, so a list is not read again at every letter.

#include "ui/widgets/page_frame.h"

namespace clinic {

class TextField;

class SearchCard : public CardFrame {
    Q_OBJECT
public:
    // objectNames: the card "searchCard", the field "searchField", the button "searchButton".
    explicit SearchCard(const QString& label, QWidget* parent = nullptr);

    TextField* field() const { return field_; }
    QString text() const;

Q_SIGNALS:
    void searchRequested();

private:
    TextField* field_;
};

} // namespace clinic
