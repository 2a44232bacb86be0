#pragma once
// The rows of a card list and how each becomes card text. The screen hands over a function from a
// row to its card; the card is built only when a row is painted, so a list of 100,000 rows costs
// nothing per row until it scrolls into view.
//
// The rows come either as a whole (setRows: a short list inside a dialog) or in keyset pages
// (readFirstPage): the store's page function returns the rows after `beforeId` (the id of the
// last row held, none for the first page), at most `limit` of them, in the whole list's order;
// the view asks for the next page through canFetchMore/fetchMore when its last card comes into
// sight, so a list of any length costs one page until the user scrolls to its end.
//
// The rows are held compactly (CompactRows), with only the columns the list keeps when it names
// them (keepColumns): a list scrolled to the end of a large clinic holds its 100,000 rows in a
// few tens of megabytes. The card and the row a signal carries are built from them when needed.

#include "core/db/compact_rows.h"
#include "core/db/failure.h"

#include <QAbstractListModel>
#include <QColor>
#include <QImage>
#include <QMetaType>

#include <functional>
#include <optional>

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
    QImage leadingImage;       // a picture at the start edge (a thumbnail), in place of the circle
    bool chevron = true;       // the row opens something
    QList<CardAction> actions; // in reading order, at the end edge
};

using CardTextOf = std::function<CardText(const Row&)>;

class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CardRole = Qt::UserRole + 1, RowRole };

    using PageRead = std::function<CompactRows(std::optional<qint64> beforeId, int limit)>;

    // Rows per page read when the view asks for more.
    static constexpr int kPageRows = 100;

    explicit CardListModel(CardTextOf cardOf, QObject* parent = nullptr);

    // A short list read whole as the one page of a page function.
    static PageRead whole(std::function<Rows()> read);

    // The rows as they are, with no page to follow.
    void setRows(Rows rows);
    // Reads the first page of `read`, at least `limit` rows, in place of the rows held; later
    // pages follow when the view asks. A failure empties the list and reports its reason.
    // Returns whether the read succeeded.
    bool readFirstPage(PageRead read, int limit = kPageRows);
    // Every row held, as maps (a short list: each call builds them).
    Rows rows() const { return rows_.rows(); }
    // The row at `index`, or an empty row when it is out of range.
    Row rowAt(int index) const { return rows_.row(index); }

    // The columns kept of each row read from now on: those the card shows and those the list's
    // signals' handlers read ("id" is kept in any case: the next page starts after it). Every
    // column when none are named. Should a card of a page read differ with only these columns,
    // the list warns and keeps every column, so that no card ever loses its text.
    void keepColumns(QStringList columns);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // Reads the next page after the last row held. A failure reports its reason and stops the
    // paging until the next first page; the rows held stay.
    void fetchMore(const QModelIndex& parent) override;

    // The kind of the last failed read (of any page); Other before any.
    FailureKind lastFailure() const { return lastFailure_; }

Q_SIGNALS:
    // A page read failed: the Arabic reason, chosen from the failure's kind.
    void readFailed(const QString& reason);

private:
    // One page of `read_`; nullopt after a failure (reported).
    std::optional<CompactRows> readPage(std::optional<qint64> beforeId, int limit);
    // Cards of each page built from the whole row and from the kept columns, to compare.
    static constexpr int kCheckedCards = 20;
    // A page read, with the columns kept.
    CompactRows kept(CompactRows page);

    CardTextOf cardOf_;
    CompactRows rows_;
    QStringList keptColumns_;
    PageRead read_;
    bool more_ = false;       // the last page read was full: the list may go on
    bool announcing_ = false; // a change is being announced: no page is read inside it
    FailureKind lastFailure_ = FailureKind::Other;
};

} // namespace clinic

Q_DECLARE_METATYPE(clinic::CardText)
