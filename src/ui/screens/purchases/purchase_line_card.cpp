/*
 * Builds one line of a purchase and turns what is entered there into the row handed to the store.
 * The constructor lays out the controls and ties both number fields to showTotal, so the total
 * follows every change of text. The item list comes from outside through setItemChoices, and a
 * line without an item takes the first choice and remembers it in startItem_. That memory lets
 * hasEntries tell a default from a choice made by the user. The card writes nothing for the line
 * itself: removing it and reacting to a created item are left to whoever listens to its signals.
 */
#include "ui/screens/purchases/purchase_line_card.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/inventory/item_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

QToolButton* headerButton(const QString& icon, const QString& toolTip, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppTheme::icon(icon));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(toolTip);
    // The button shows only an icon, so the tooltip text is also what a screen reader announces.
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

PurchaseLineCard::PurchaseLineCard(ClinicRepo& repo, QWidget* parent) : CardFrame(parent), repo_(repo)
{
    setObjectName(QStringLiteral("purchaseLineCard"));
    auto* heading = new QLabel(QStringLiteral("صنف"), this);
    heading->setFont(AppTheme::font(14, QFont::DemiBold));
    create_ = headerButton(QStringLiteral("add"), QStringLiteral("صنف جديد"), QStringLiteral("newItemButton"), this);
    remove_ = headerButton(QStringLiteral("delete_outline"), QStringLiteral("حذف"), QStringLiteral("removeLineButton"), this);
    // Replaces the plain icon headerButton has just set with the same one in red.
    remove_->setIcon(AppTheme::icon(QStringLiteral("delete_outline"), QColor(colors::red)));
    // Hidden until setRemovable(true) is called, so a new card offers no removal by itself.
    remove_->hide();
    auto* header = new QHBoxLayout;
    header->addWidget(heading);
    header->addStretch(1);
    header->addWidget(create_);
    header->addWidget(remove_);

    item_ = new SearchableComboBox(this);
    item_->setObjectName(QStringLiteral("lineItemCombo"));
    qty_ = numberField(QStringLiteral("الكمية"), QStringLiteral("lineQtyField"), QStringLiteral("1"), this);
    unitCost_ = numberField(QStringLiteral("سعر الشراء"), QStringLiteral("lineCostField"), QStringLiteral("0"), this);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    figures->addWidget(qty_, 1);
    figures->addWidget(unitCost_, 1);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lineTotalLabel"));
    total_->setFont(AppTheme::font(14, QFont::DemiBold));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 14, 12);
    column->setSpacing(4);
    column->addLayout(header);
    column->addWidget(withCaption(QStringLiteral("الصنف"), item_, this));
    column->addLayout(figures);
    column->addWidget(total_);

    connect(create_, &QToolButton::clicked, this, &PurchaseLineCard::createItem);
    connect(remove_, &QToolButton::clicked, this, &PurchaseLineCard::removeRequested);
    connect(qty_, &QLineEdit::textChanged, this, &PurchaseLineCard::showTotal);
    connect(unitCost_, &QLineEdit::textChanged, this, &PurchaseLineCard::showTotal);
    // The fields were filled before the connections existed, so the label needs this first call to
    // show anything.
    showTotal();
}

void PurchaseLineCard::setItemChoices(const QList<SearchableComboBox::Choice>& choices)
{
    item_->setChoices(choices);
    // Only a line without an item takes a default. With choices 9, 7, 3 it selects 9 and
    // startItem_ becomes 9; a line already holding 7 keeps it and startItem_ stays as it was.
    if (!item_->selectedId() && !choices.isEmpty()) {
        item_->selectId(choices.first().id);
        startItem_ = choices.first().id;
    }
}

void PurchaseLineCard::selectItem(qint64 itemId)
{
    item_->selectId(itemId);
}

void PurchaseLineCard::setRemovable(bool removable)
{
    remove_->setVisible(removable);
}

std::optional<qint64> PurchaseLineCard::itemId() const
{
    return item_->selectedId();
}

double PurchaseLineCard::qty() const
{
    return parseNumber(qty_->text());
}

double PurchaseLineCard::unitCost() const
{
    return parseNumber(unitCost_->text());
}

Row PurchaseLineCard::request() const
{
    const std::optional<qint64> item = itemId();
    return {{QStringLiteral("item_id"), item ? QVariant(*item) : QVariant()},
            {QStringLiteral("qty"), qty()},
            {QStringLiteral("unit_cost"), unitCost()},
            {QStringLiteral("note"), QString()}};
}

bool PurchaseLineCard::hasEntries() const
{
    // isModified is set by the user's typing and not by setText, so the starting 1 and 0 do not
    // count as entries. With no choices at all, both ids are empty and compare equal, which also
    // counts as untouched.
    return itemId() != startItem_ || qty_->isModified() || unitCost_->isModified();
}

QList<QWidget*> PurchaseLineCard::controlsInReadingOrder() const
{
    return {create_, remove_, item_, qty_, unitCost_};
}

void PurchaseLineCard::createItem()
{
    const std::optional<qint64> created = ItemDialog::create(window(), repo_, ItemDialog::Use::PurchaseLine);
    // An empty result means no item was created, so the signal is not sent and the line keeps its
    // item.
    if (!created)
        return;
    // Chosen as soon as the catalogue read again lists it.
    Q_EMIT itemCreated(*created);
}

void PurchaseLineCard::showTotal()
{
    total_->setText(QStringLiteral("الإجمالي: ") + moneyInRtlText(ClinicRepo::lineTotal(qty(), unitCost())));
}

} // namespace clinic
