#pragma once
// The rows of a card list and how each becomes card text. The screen hands over the rows it read
// and a function from a row to its card; the card is built only when a row is painted, so a
// list of 100,000 rows costs nothing per row until it scrolls into view.

#include "core/db/sql.h"

#include <QAbstractListModel>
#include <QColor>
#include <QMetaType>

#include <functional>

namespace clinic {

// An icon button painted at the card's end (delete, review): the list reports a click on it
// instead of opening the card.
struct CardAction {
    QString icon;              // Material Icons name
    QString toolTip;
    QColor color;              // invalid: the primary colour
};

struct CardText {
    QString title;
    QString subtitle;
    QString trailing;          // an amount or a status, at the end edge
    QColor trailingColor;      // invalid: the body text colour
    QString trailingDetail;    // a second, smaller line under the trailing text (a share, a date)
    QString trailingCaption;   // a small label above the trailing text ("رصيد"), without a detail
    QString leadingIcon;       // Material Icons name, shown when there is no avatar text
    QString avatar;            // one or two letters in a circle at the start edge
    QColor leadingColor;       // invalid: the primary colour
    bool chevron = true;       // the row opens something
    QList<CardAction> actions; // in reading order, at the end edge
};

using CardTextOf = std::function<CardText(const Row&)>;

class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CardRole = Qt::UserRole + 1, RowRole };

    explicit CardListModel(CardTextOf cardOf, QObject* parent = nullptr);

    void setRows(Rows rows);
    // Adds rows after the last one (a long list read page by page).
    void appendRows(const Rows& rows);
    const Rows& rows() const { return rows_; }
    // The row at `index`, or an empty row when it is out of range.
    Row rowAt(int index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    CardTextOf cardOf_;
    Rows rows_;
};

} // namespace clinic

Q_DECLARE_METATYPE(clinic::CardText)
