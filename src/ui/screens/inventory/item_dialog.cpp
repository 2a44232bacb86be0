/*
 * Builds one form in two shapes, chosen by Use, and saves it as a single createItem() row. The
 * shape set in the constructor also decides what save() requires, how it reports a missing name
 * and whether the row carries a code. create() runs the dialog modally and returns the id that
 * save() stored, or nothing when no item was created.
 */
#include "ui/screens/inventory/item_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

ItemDialog::ItemDialog(ClinicRepo& repo, Use use, QWidget* parent)
    : DialogScaffold(use == Use::Inventory ? QStringLiteral("صنف جديد") : QStringLiteral("إضافة صنف"),
                     use == Use::Inventory ? 560 : 472, parent),
      repo_(repo), use_(use)
{
    setObjectName(use == Use::Inventory ? QStringLiteral("itemDialog") : QStringLiteral("newItemDialog"));
    const bool inventory = use == Use::Inventory;
    name_ = new TextField(QStringLiteral("اسم الصنف"), QStringLiteral("itemNameField"), this);
    unit_ = new TextField(inventory ? QStringLiteral("وحدة") : QStringLiteral("الوحدة"), QStringLiteral("unitField"), this);
    // The unit starts as a piece, so an item counted singly needs no typing here.
    unit_->setText(words::kUnitPiece);
    minQty_ = new TextField(inventory ? QStringLiteral("حد أدنى (تنبيه)") : QStringLiteral("الحد الأدنى"),
                    QStringLiteral("minQtyField"), this);
    minQty_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    minQty_->setText(QStringLiteral("0"));
    notes_ = noteEdit(2, QStringLiteral("itemNotesField"), this);

    if (inventory) {
        // Created for the inventory shape alone. In the other shape sku_ stays null, so code that
        // reads it must first check use_ or inventory.
        sku_ = new TextField(QStringLiteral("رمز الصنف (SKU، إجباري)"), QStringLiteral("skuField"), this);
        sku_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
        auto* codeAndUnit = new QHBoxLayout;
        codeAndUnit->setSpacing(12);
        codeAndUnit->addWidget(sku_, 1);
        codeAndUnit->addWidget(unit_, 1);
        contentLayout()->addLayout(codeAndUnit);
        contentLayout()->addWidget(name_);
    } else {
        // Without a code field the name comes first, and the unit gets a row of its own.
        contentLayout()->addWidget(name_);
        contentLayout()->addWidget(unit_);
    }
    contentLayout()->addWidget(minQty_);
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظات"), notes_, this));

    addCancelButton();
    save_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(save_, &QPushButton::clicked, this, &ItemDialog::save);
    (inventory ? sku_ : name_)->setFocus();
}

std::optional<qint64> ItemDialog::create(QWidget* parent, ClinicRepo& repo, Use use)
{
    // The id is taken from the dialog after it has closed, through the callback.
    return runModal(new ItemDialog(repo, use, parent), [](const ItemDialog& closed) { return closed.createdItemId(); });
}

void ItemDialog::save()
{
    if (isBusy())
        return;
    const QString name = name_->text().trimmed();
    // The fields both shapes share. The texts are trimmed here, before they reach the store; the
    // code is added below when there is one.
    Row item{{QStringLiteral("name"), name},
             {QStringLiteral("unit"), unit_->text().trimmed()},
             {QStringLiteral("min_qty"), parseNumber(minQty_->text())},
             {QStringLiteral("notes"), notes_->toPlainText().trimmed()}};
    FailureWording wording;
    // Shown when the store refuses the row as a duplicate, in place of the general wording.
    wording.duplicate = QStringLiteral("الرمز موجود من قبل");
    if (use_ == Use::Inventory) {
        // The inventory form marks the code as required: without it or a name nothing happens.
        const QString sku = sku_->text().trimmed();
        // Both checks come before the row is completed or saved, so the dialog stays open with
        // what was typed.
        if (sku.isEmpty() || name.isEmpty())
            return;
        item.insert(QStringLiteral("sku"), sku);
    } else {
        if (name.isEmpty()) {
            // Here the missing name is reported to the user, while the inventory shape returns
            // without a message.
            Snackbar::showMessage(this, QStringLiteral("اسم الصنف مطلوب"));
            return;
        }
        // Set for the purchase line alone; an inventory failure keeps the default lead.
        wording.lead = QStringLiteral("فشل إضافة الصنف");
    }
    saveAndAccept(save_, [&] { created_ = repo_.createItem(item); }, wording);
}

} // namespace clinic
