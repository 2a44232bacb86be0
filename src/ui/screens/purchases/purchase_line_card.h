#pragma once
// One line of the purchase editor: an item chosen by typing part of its name or code (or
// created on the spot with "صنف جديد"), a quantity and a unit cost, and the line's total.

#include "ui/widgets/page_frame.h"
#include "ui/widgets/searchable_combo.h"

#include "core/db/sql.h"

class QLabel;
class QToolButton;

namespace clinic {

class ClinicRepo;
class TextField;

class PurchaseLineCard : public CardFrame {
    Q_OBJECT
public:
    explicit PurchaseLineCard(ClinicRepo& repo, QWidget* parent = nullptr);

    // The catalogue as "code • name" choices, newest first. The line keeps its item when it is
    // still listed; a line without one takes the first (newest).
    void setItemChoices(const QList<SearchableComboBox::Choice>& choices);
    void selectItem(qint64 itemId);
    // The remove button shows only while the editor holds more than one line.
    void setRemovable(bool removable);

    std::optional<qint64> itemId() const;
    // Quantity and unit cost: the trimmed texts read as numbers, 0 when they are not.
    double qty() const;
    double unitCost() const;
    // The line as the store takes it: item_id (null without an item), qty, unit_cost and note.
    Row request() const;
    // True once something was typed or chosen on the line: its quantity, its cost, another item.
    bool hasEntries() const;
    // The line's controls in reading order (right to left, top to bottom), for the editor's Tab order.
    QList<QWidget*> controlsInReadingOrder() const;

Q_SIGNALS:
    void removeRequested();
    // An item was created from this line; the editor reads the catalogue again for every line.
    void itemCreated(qint64 itemId);

private:
    void createItem();
    void showTotal();

    ClinicRepo& repo_;
    QToolButton* create_;
    SearchableComboBox* item_;
    std::optional<qint64> startItem_;   // the item the line took by itself
    TextField* qty_;
    TextField* unitCost_;
    QLabel* total_;
    QToolButton* remove_;
};

} // namespace clinic
