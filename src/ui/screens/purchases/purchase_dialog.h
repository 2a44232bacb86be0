#pragma once
// "فاتورة شراء": the purchase editor. A supplier and a warehouse (the newest of each chosen at
// first), one card per line, what was paid on the spot and how, and a note. "حفظ" posts the
// purchase and stays open, empty, for the next invoice; "حفظ وخروج" posts it and closes as
// accepted. A failed post shows "فشل الحفظ" with its reason and keeps every entry; a missing
// supplier or warehouse is named. Enter moves between the fields and never posts; Tab follows
// the fields as they read, right to left and top to bottom. Closing it (Escape, "إلغاء") with
// something typed asks first.

#include "ui/widgets/dialog_scaffold.h"
#include "ui/widgets/searchable_combo.h"

class QComboBox;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace clinic {

class ClinicRepo;
class PurchaseLineCard;
class TextField;

class PurchaseDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit PurchaseDialog(ClinicRepo& repo, QWidget* parent = nullptr);

    const QList<PurchaseLineCard*>& lines() const { return lines_; }
    // How many invoices were posted while the editor was open (it may close with "إلغاء" after
    // "حفظ": the list still has to show them).
    int postedCount() const { return posted_; }

public Q_SLOTS:
    // Asks before throwing away what was typed; closes at once when nothing was.
    void reject() override;

private:
    bool hasEntries() const;
    // Tab through the lines in place, however many were added: their controls sit between the
    // items' heading and the payment.
    void orderTabs();
    // Suppliers, warehouses and the item catalogue, read once the editor has painted.
    void loadChoices();
    // The catalogue read again for every line (after an item was created on one of them).
    void reloadItemChoices();
    PurchaseLineCard* addLine();
    void removeLine(PurchaseLineCard* line);
    void save(bool close);
    // After "حفظ": an empty invoice for the same supplier, warehouse and method.
    void startNextInvoice();

    ClinicRepo& repo_;
    SearchableComboBox* supplier_;
    QComboBox* warehouse_;
    QToolButton* addLineButton_;
    QVBoxLayout* linesLayout_;
    QList<PurchaseLineCard*> lines_;
    QList<SearchableComboBox::Choice> itemChoices_;
    TextField* paid_;
    QComboBox* method_;
    QPlainTextEdit* note_;
    QPushButton* saveExit_;
    int posted_ = 0;
};

} // namespace clinic
