#pragma once
// The lines of one document (a visit's or invoice's items, an invoice's receipts, the lab orders
// of a visit or invoice): title and subtitle, an amount at the end edge and an optional button
// after it, separated by dividers. A document has a handful of lines, so each is a small row of
// widgets; long lists of a patient's documents are card lists instead. Before its lines are read
// the list shows a progress indicator, and its empty text when there are none.

#include <QList>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace clinic {

struct DocumentLine {
    QString title;
    QString subtitle;
    QString trailing;
    // The row's button: text, or an icon with its tooltip; none when both are empty.
    QString actionText;
    QString actionIcon;
    QString actionToolTip;
    bool actionEnabled = true;
};

// A document line's figures, as every editor and view of visits and invoices writes them: the
// quantity in its plain form, the price as an amount ("الكمية: 1.0  •  السعر: 350.00").
QString qtyAndPriceText(double qty, double price);

// The stored lines of a visit or invoice: name, quantity and price, and the line total.
QList<DocumentLine> documentItemLines(const QList<QVariantMap>& items);

class DocumentLineList : public QWidget {
    Q_OBJECT
public:
    explicit DocumentLineList(QWidget* parent = nullptr);

    void setEmptyText(const QString& text);
    void setLoading();
    // Buttons are named "lineAction0", "lineAction1", … in line order.
    void setLines(const QList<DocumentLine>& lines);
    const QList<DocumentLine>& lines() const { return lines_; }

Q_SIGNALS:
    // The button of the line at `index` was pressed.
    void actionTriggered(int index);

private:
    QWidget* lineRow(const DocumentLine& line, int index);

    QList<DocumentLine> lines_;
    QStackedLayout* pages_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QLabel* empty_;
};

} // namespace clinic
