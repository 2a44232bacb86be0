#pragma once
// Paints one row of a card list as a card: leading picture, avatar or icon, title and subtitle, trailing
// text in its colour, and a chevron. Every rectangle is laid out from the start edge and mapped
// through QStyle::visualRect, so the card mirrors in a right-to-left window.

#include <QFont>
#include <QStyledItemDelegate>

namespace clinic {

class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardDelegate(QObject* parent = nullptr);

    // Lines given to the subtitle (1 or 2); every card of a list has the same height.
    void setSubtitleLines(int lines);
    int rowHeight() const;

    // Where the action `action` of `count` sits on a card painted in `itemRect`, on screen.
    static QRect actionRect(const QRect& itemRect, Qt::LayoutDirection direction, int action, int count);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont titleFont_;
    QFont subtitleFont_;
    QFont trailingFont_;
    QFont avatarFont_;
    QFont avatarSmallFont_;
    int subtitleLines_ = 1;
};

} // namespace clinic
