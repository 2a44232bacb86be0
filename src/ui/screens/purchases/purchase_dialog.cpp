/*
 * Edits one purchase after another and posts each to the store. The constructor builds the fields
 * with one blank line, and loadChoices fills the drop-downs after the first paint. lines_ is the
 * shared list behind the layout, the Tab order, the check for unsaved entries and the requests
 * sent by save, so lines_ and linesLayout_ have to change together. itemChoices_ caches the
 * catalogue, so a line added later gets it without another read. A successful save raises posted_,
 * then either accepts the dialog or starts the next invoice.
 */
#include "ui/screens/purchases/purchase_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"
#include "ui/screens/purchases/purchase_line_card.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace clinic {

namespace {

constexpr int kMaxWidth = 720;
constexpr int kMaxHeight = 680;

// "code • name", as the three drop-downs show their rows.
QString codeAndName(const Row& row, const QString& codeColumn)
{
    return text(row, codeColumn) + QStringLiteral(" • ") + text(row, QStringLiteral("name"));
}

QList<SearchableComboBox::Choice> choicesOf(const Rows& rows, const QString& codeColumn)
{
    QList<SearchableComboBox::Choice> choices;
    choices.reserve(rows.size());
    for (const Row& row : rows)
        choices.append({codeAndName(row, codeColumn), integer(row, QStringLiteral("id"))});
    return choices;
}

} // namespace

PurchaseDialog::PurchaseDialog(ClinicRepo& repo, QWidget* parent)
    // The content width leaves the dialog's padding and a scroll bar within the widest allowed.
    : DialogScaffold(QStringLiteral("فاتورة شراء"), kMaxWidth - 2 * 24 - 16, parent), repo_(repo)
{
    setObjectName(QStringLiteral("purchaseDialog"));
    const QWidget* window = parent ? parent->window() : nullptr;
    // The height limit is 85 percent of the parent's window, up to 680: a window 700 high gives
    // 595, while one 900 high would give 765 and is held at 680. Without a parent, or when its
    // window has no height yet, 680 applies.
    setMaximumHeight(window && window->height() > 0 ? qMin(kMaxHeight, window->height() * 85 / 100) : kMaxHeight);

    supplier_ = new SearchableComboBox(this);
    supplier_->setObjectName(QStringLiteral("supplierCombo"));
    warehouse_ = new QComboBox(this);
    warehouse_->setObjectName(QStringLiteral("warehouseCombo"));
    contentLayout()->addWidget(withCaption(QStringLiteral("المورد"), supplier_, this));
    contentLayout()->addWidget(withCaption(QStringLiteral("المستودع"), warehouse_, this));

    auto* itemsHeading = new QLabel(QStringLiteral("الأصناف"), this);
    itemsHeading->setFont(AppTheme::font(16, QFont::DemiBold));
    auto* addLineButton = addLineButton_ = new QToolButton(this);
    addLineButton->setObjectName(QStringLiteral("addLineButton"));
    addLineButton->setIcon(AppTheme::icon(QStringLiteral("add_circle_outline")));
    addLineButton->setIconSize(QSize(26, 26));
    addLineButton->setToolTip(QStringLiteral("إضافة سطر"));
    addLineButton->setAccessibleName(QStringLiteral("إضافة سطر"));
    addLineButton->setAutoRaise(true);
    addLineButton->setCursor(Qt::PointingHandCursor);
    auto* itemsRow = new QHBoxLayout;
    itemsRow->addWidget(itemsHeading);
    itemsRow->addStretch(1);
    itemsRow->addWidget(addLineButton);
    contentLayout()->addLayout(itemsRow);
    linesLayout_ = new QVBoxLayout;
    linesLayout_->setSpacing(10);
    contentLayout()->addLayout(linesLayout_);

    paid_ = new TextField(QStringLiteral("مدفوع الآن (اختياري)"), this);
    paid_->setObjectName(QStringLiteral("paidField"));
    paid_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    paid_->setLeadingIcon(QStringLiteral("payments"));
    paid_->setText(QStringLiteral("0"));
    method_ = new QComboBox(this);
    method_->setObjectName(QStringLiteral("methodCombo"));
    method_->addItems(words::purchasePaymentMethods());
    note_ = noteEdit(2, QStringLiteral("noteField"), this);
    contentLayout()->addWidget(paid_);
    contentLayout()->addWidget(withCaption(QStringLiteral("طريقة الدفع"), method_, this));
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, this));

    addCancelButton();
    QPushButton* saveStay = addButton(QStringLiteral("حفظ"), ActionKind::Secondary, QStringLiteral("saveButton"));
    AppTheme::setButtonKind(saveStay, AppTheme::ButtonKind::Tonal);
    saveExit_ = addButton(QStringLiteral("حفظ وخروج"), ActionKind::Primary, QStringLiteral("saveExitButton"));
    connect(saveStay, &QPushButton::clicked, this, [this] { save(false); });
    connect(saveExit_, &QPushButton::clicked, this, [this] { save(true); });
    connect(addLineButton, &QToolButton::clicked, this, &PurchaseDialog::addLine);

    addLine();
    runAfterNextPaint(this, [this] { loadChoices(); });
}

void PurchaseDialog::loadChoices()
{
    Rows suppliers;
    Rows warehouses;
    try {
        // Both reads come before either drop-down is touched, so a failure in the second does not
        // leave the suppliers filled and the warehouses empty.
        suppliers = repo_.listSuppliers();
        warehouses = repo_.listWarehouses();
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // nothing is chosen, so nothing can be posted
        return;
    }
    supplier_->setChoices(choicesOf(suppliers, QStringLiteral("code")));
    if (!supplier_->selectedId() && !suppliers.isEmpty())
        supplier_->selectId(integer(suppliers.first(), QStringLiteral("id")));
    for (const Row& warehouse : warehouses)
        warehouse_->addItem(codeAndName(warehouse, QStringLiteral("code")), integer(warehouse, QStringLiteral("id")));
    // An index of -1 stands for no warehouse at all, which save() tests for before it reads the
    // id.
    warehouse_->setCurrentIndex(warehouses.isEmpty() ? -1 : 0);
    // The items are read in a try block of their own, so a failure there leaves the suppliers and
    // warehouses usable.
    reloadItemChoices();
}

void PurchaseDialog::reloadItemChoices()
{
    try {
        itemChoices_ = choicesOf(repo_.listItems(), QStringLiteral("sku"));
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // the lines keep the catalogue they had
        return;
    }
    for (PurchaseLineCard* line : std::as_const(lines_))
        line->setItemChoices(itemChoices_);
}

PurchaseLineCard* PurchaseDialog::addLine()
{
    auto* line = new PurchaseLineCard(repo_, this);
    line->setItemChoices(itemChoices_);
    connect(line, &PurchaseLineCard::removeRequested, this, [this, line] { removeLine(line); });
    connect(line, &PurchaseLineCard::itemCreated, this, [this, line](qint64 itemId) {
        // The catalogue is reloaded first, so that the new item can be among this line's choices
        // when it is selected.
        reloadItemChoices();
        line->selectItem(itemId);
    });
    lines_.append(line);
    linesLayout_->addWidget(line);
    // The whole list is updated, not just the new line: a single line cannot be removed, and
    // adding a second makes both removable.
    for (PurchaseLineCard* each : std::as_const(lines_))
        each->setRemovable(lines_.size() > 1);
    orderTabs();
    return line;
}

void PurchaseDialog::orderTabs()
{
    // A line is made after the fields under the lines, so it would come last in the Tab order.
    QList<QWidget*> order{supplier_, warehouse_, addLineButton_};
    for (const PurchaseLineCard* line : std::as_const(lines_))
        order.append(line->controlsInReadingOrder());
    order << paid_ << method_ << note_;
    // setTabOrder links one pair at a time, so the loop starts at 1 and chains each widget to the
    // one before it. With two lines the chain runs supplier, warehouse, add button, first line,
    // second line, paid, method, note.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

bool PurchaseDialog::hasEntries() const
{
    // The paid field starts with a preset 0, so being empty would say nothing about it; its
    // modified flag is asked instead.
    return paid_->isModified() || !note_->toPlainText().isEmpty()
           || std::any_of(lines_.cbegin(), lines_.cend(), [](const PurchaseLineCard* line) { return line->hasEntries(); });
}

void PurchaseDialog::reject()
{
    // During a save the question is skipped and the call goes straight to the base class. The
    // confirmation stands last in the condition so that it opens only when there is something to
    // lose.
    if (!isBusy() && hasEntries()
        && !ConfirmDialog::confirm(this, QStringLiteral("إغلاق فاتورة الشراء"),
                                   QStringLiteral("لم تُحفظ هذه الفاتورة. هل تريد إغلاقها وترك ما كُتب فيها؟"),
                                   QStringLiteral("إغلاق دون حفظ")))
        return;
    DialogScaffold::reject();
}

void PurchaseDialog::removeLine(PurchaseLineCard* line)
{
    // The editor keeps at least one line. removeOne fails for a line already taken out, which may
    // still ask again because deleteLater leaves it alive until control returns to the event loop.
    if (lines_.size() < 2 || !lines_.removeOne(line))
        return;
    linesLayout_->removeWidget(line);
    // The request comes from a signal of this very line, so deleting it at once would destroy the
    // sender while its handler is still running.
    line->deleteLater();
    for (PurchaseLineCard* each : std::as_const(lines_))
        each->setRemovable(lines_.size() > 1);
}

void PurchaseDialog::save(bool close)
{
    if (isBusy())
        return;
    const std::optional<qint64> supplier = supplier_->selectedId();
    if (!supplier || warehouse_->currentIndex() < 0) {
        Snackbar::showMessage(this, !supplier ? QStringLiteral("اختر المورد أولاً") : QStringLiteral("اختر المستودع أولاً"));
        return;
    }
    const qint64 warehouse = warehouse_->currentData().toLongLong();
    // Every line goes to the store, which drops those without an item or a quantity above 0.
    Rows requests;
    for (const PurchaseLineCard* line : std::as_const(lines_))
        requests.append(line->request());
    const double paid = parseNumber(paid_->text());
    FailureWording wording;
    wording.lead = QStringLiteral("فشل الحفظ");
    const bool saved = saveAndStay(saveExit_, [&] {
        repo_.createPurchaseInvoice(requests, note_->toPlainText(), method_->currentText(), *supplier, warehouse, paid);
    }, wording);
    // A failed post leaves here, before the counter and the reset, so posted_ counts stored
    // invoices only and the entries stay in the fields.
    if (!saved)
        return;
    // Raised before accept(), so that postedCount() is right when the closed dialog is read. Two
    // invoices saved with "حفظ" and then "إلغاء" leave it at 2.
    ++posted_;
    if (close) {
        accept();
        return;
    }
    startNextInvoice();
    Snackbar::showMessage(this, QStringLiteral("تم حفظ الفاتورة"));
}

// The lines are dropped directly because removeLine refuses to take the last one. addLine then
// brings back a single blank line with the cached catalogue and rebuilds the Tab order.
void PurchaseDialog::startNextInvoice()
{
    paid_->setText(QStringLiteral("0"));
    note_->clear();
    for (PurchaseLineCard* line : std::as_const(lines_)) {
        linesLayout_->removeWidget(line);
        line->deleteLater();
    }
    // Has to come before addLine, which walks lines_: the old cards would otherwise stay in the
    // list and in the Tab order after their deletion.
    lines_.clear();
    addLine();
}

} // namespace clinic
