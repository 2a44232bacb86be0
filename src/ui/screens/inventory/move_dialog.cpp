/*
 * Records one stock move from a form whose warehouses and items are loaded after the dialog first
 * appears. Until loadChoices() has filled the two drop-downs and the user has picked from both,
 * updateSaveEnabled() keeps the save button off. save() checks the same two choices again, adds
 * the quantity check and passes the move to the store. The drop-downs carry row ids behind their
 * labels, and those ids are what gets saved.
 */
#include "ui/screens/inventory/move_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/searchable_combo.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// "name (code)", as both drop-downs show their rows.
QString nameAndCode(const Row& row, const QString& codeColumn)
{
    // A row named Gauze with the code ITM-0001 shows as "Gauze (ITM-0001)".
    return text(row, QStringLiteral("name")) + QStringLiteral(" (") + text(row, codeColumn) + QLatin1Char(')');
}

} // namespace

MoveDialog::MoveDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("حركة مخزون"), 620, parent), repo_(repo)
{
    setObjectName(QStringLiteral("moveDialog"));
    warehouse_ = new QComboBox(this);
    warehouse_->setObjectName(QStringLiteral("warehouseCombo"));
    item_ = new SearchableComboBox(this);
    item_->setObjectName(QStringLiteral("itemCombo"));
    qty_ = new TextField(QStringLiteral("الكمية (+إدخال / -صرف)"), QStringLiteral("qtyField"), this);
    qty_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    refType_ = new TextField(QStringLiteral("نوع المرجع (اختياري)"), QStringLiteral("refTypeField"), this);
    refNo_ = new TextField(QStringLiteral("رقم المرجع (اختياري)"), QStringLiteral("refNoField"), this);
    note_ = noteEdit(2, QStringLiteral("noteField"), this);

    contentLayout()->addWidget(withCaption(QStringLiteral("المخزن"), warehouse_, this));
    contentLayout()->addWidget(withCaption(QStringLiteral("الصنف"), item_, this));
    contentLayout()->addWidget(qty_);
    auto* reference = new QHBoxLayout;
    reference->setSpacing(12);
    reference->addWidget(refType_, 1);
    reference->addWidget(refNo_, 1);
    contentLayout()->addLayout(reference);
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, this));

    addCancelButton();
    save_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(save_, &QPushButton::clicked, this, &MoveDialog::save);
    connect(warehouse_, &QComboBox::currentIndexChanged, this, &MoveDialog::updateSaveEnabled);
    connect(item_, &SearchableComboBox::selectedIdChanged, this, &MoveDialog::updateSaveEnabled);
    // Nothing is chosen yet, so this first call turns the button off before the dialog is shown.
    updateSaveEnabled();

    // The reads wait until the dialog has been painted, so a slow store does not delay its
    // appearance.
    runAfterNextPaint(this, [this] { loadChoices(); });
}

void MoveDialog::loadChoices()
{
    // Both lists are read into locals before a widget is touched: if the second read throws, the
    // warehouses are not left filled without items.
    Rows warehouses;
    Rows items;
    try {
        warehouses = repo_.listWarehouses();
        items = repo_.listItems();
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // the drop-downs stay empty and saving stays off
        return;
    }
    for (const Row& warehouse : warehouses)
        warehouse_->addItem(nameAndCode(warehouse, QStringLiteral("code")), integer(warehouse, QStringLiteral("id")));
    // A QComboBox selects its first entry by itself when it is filled. Clearing that makes the
    // user choose, so a move cannot land in the first warehouse by default.
    warehouse_->setCurrentIndex(-1);
    QList<SearchableComboBox::Choice> choices;
    choices.reserve(items.size());
    for (const Row& item : items)
        choices.append({nameAndCode(item, QStringLiteral("sku")), integer(item, QStringLiteral("id"))});
    item_->setChoices(choices);
    // Sets the button from the final state, whether or not filling the drop-downs sent a change
    // signal.
    updateSaveEnabled();
}

void MoveDialog::updateSaveEnabled()
{
    save_->setEnabled(warehouse_->currentIndex() >= 0 && item_->selectedId().has_value());
}

void MoveDialog::save()
{
    const std::optional<qint64> item = item_->selectedId();
    if (isBusy() || warehouse_->currentIndex() < 0 || !item)
        return;
    // The sign gives the direction: 5 brings five in and -3 takes three out. At 0 the dialog stays
    // open without a message, although the save button is enabled.
    const double qty = parseNumber(qty_->text());
    if (qty == 0)
        return;
    // The id stored as item data by loadChoices(), not the position in the drop-down.
    const qint64 warehouse = warehouse_->currentData().toLongLong();
    // The store trims the reference and the note.
    saveAndAccept(save_, [&] {
        repo_.createStockMove(*item, warehouse, qty, refType_->text(), refNo_->text(), note_->toPlainText());
    });
}

} // namespace clinic
