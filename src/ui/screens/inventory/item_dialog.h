#pragma once
// A new item of the stock catalogue, opened from two places:
// - the inventory section ("صنف جديد"): the code is typed, and the code and the name are required;
// - a purchase line ("إضافة صنف"): the store draws the next "ITM" code, and the purchase line
//   chooses the new item.
// Items are never edited or deleted afterwards, so both require a name.

#include "ui/widgets/dialog_scaffold.h"

#include <optional>

class QPlainTextEdit;

namespace clinic {

class ClinicRepo;
class TextField;

class ItemDialog : public DialogScaffold {
    Q_OBJECT
public:
    enum class Use { Inventory, PurchaseLine };

    ItemDialog(ClinicRepo& repo, Use use, QWidget* parent = nullptr);

    // Opens the dialog over `parent` and waits for it; the id of the item it created, if any.
    static std::optional<qint64> create(QWidget* parent, ClinicRepo& repo, Use use);

    std::optional<qint64> createdItemId() const { return created_; }

private:
    void save();

    ClinicRepo& repo_;
    Use use_;
    TextField* sku_ = nullptr;   // only when the code is typed
    TextField* name_;
    TextField* unit_;
    TextField* minQty_;
    QPlainTextEdit* notes_;
    QPushButton* save_;
    std::optional<qint64> created_;
};

} // namespace clinic
