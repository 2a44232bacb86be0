// The purchases section driven offscreen: the purchase editor's first choices and its lines,
// "حفظ" that stays open and "حفظ وخروج", a payment made with the purchase, an item created from
// a line or chosen by typing part of its name, failures that keep what was typed, Escape that
// asks before throwing a typed invoice away, and Tab and Enter following the editor as it reads.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "ui/screens/purchases/purchase_dialog.h"
#include "ui/screens/purchases/purchase_invoices_screen.h"
#include "ui/screens/purchases/purchase_line_card.h"
#include "ui/screens/purchases/purchase_list_tab.h"
#include "ui/screens/purchases/supplier_payments_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/searchable_combo.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

struct Catalogue {
    qint64 oldSupplier, newSupplier, oldItem, newItem, newWarehouse;
};

Catalogue fillCatalogue(TestClinic& clinic)
{
    ClinicRepo& repo = clinic.repo();
    Catalogue c{};
    c.oldSupplier = repo.createSupplier({{QStringLiteral("name"), QStringLiteral("الأقدم")}});
    c.newSupplier = repo.createSupplier({{QStringLiteral("name"), QStringLiteral("الأحدث")}});
    c.oldItem = repo.createItem({{QStringLiteral("name"), QStringLiteral("قفازات")}});
    c.newItem = repo.createItem({{QStringLiteral("name"), QStringLiteral("إبر")}});
    c.newWarehouse = clinic.sql().insert(QStringLiteral("INSERT INTO warehouses (name, code) VALUES ('الفرع', 'WH-02')"));
    return c;
}

int count(TestClinic& clinic, const QString& table)
{
    return clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

bool removable(const PurchaseLineCard* line)
{
    return !child<QToolButton>(line, QStringLiteral("removeLineButton"))->isHidden();
}

void setLine(PurchaseLineCard* line, const QString& qty, const QString& cost)
{
    type(line, QStringLiteral("lineQtyField"), qty);
    type(line, QStringLiteral("lineCostField"), cost);
}

// The editor shown, its lists read.
void waitUntilLoaded(PurchaseDialog& dialog)
{
    dialog.show();
    QTRY_VERIFY(child<SearchableComboBox>(dialog.lines().first(), QStringLiteral("lineItemCombo"))->count() > 0);
}

// Shown as the window the keys go to, its lists read.
void showActiveLoaded(PurchaseDialog& dialog)
{
    waitUntilLoaded(dialog);
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// Where a key pressed now goes: an open list of matches takes the keys, else the focused field.
QWidget* keyTarget(QWidget* form)
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::focusWidget() ? QApplication::focusWidget() : form;
}

bool holdsFocus(const QWidget* field)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == field || field->isAncestorOf(focused) || focused->focusProxy() == field);
}

// A window of a 1366×768 laptop for the editor to open over.
struct LaptopWindow : QWidget {
    LaptopWindow()
    {
        resize(1366, 768);
        show();
    }
};

// The form of the editor: its fields and lines, inside the scrolling area above the buttons.
QWidget* formOf(PurchaseDialog& dialog)
{
    return child<QScrollArea>(&dialog, QStringLiteral("dialogContent"))->widget();
}

// The controls of the form a person reaches with Tab, in the focus chain from its first field.
QList<QWidget*> tabStops(PurchaseDialog& dialog)
{
    const QWidget* form = formOf(dialog);
    const auto isStop = [form](QWidget* widget) {
        if (!form->isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled()
            || !(widget->focusPolicy() & Qt::TabFocus) || qobject_cast<QComboBox*>(widget->parentWidget()))
            return false;
        return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget)
               || qobject_cast<QPlainTextEdit*>(widget);
    };
    QWidget* first = child<QWidget>(&dialog, QStringLiteral("supplierCombo"));
    QList<QWidget*> stops{first};
    for (QWidget* widget = first->nextInFocusChain(); widget && widget != first; widget = widget->nextInFocusChain()) {
        if (isStop(widget) && !stops.contains(widget))
            stops.append(widget);
    }
    return stops;
}

// True when `a` comes before `b` as the form reads: a row above, or on the same row to its right.
bool readsBefore(PurchaseDialog& dialog, const QWidget* a, const QWidget* b)
{
    QWidget* form = formOf(dialog);
    const QRect ra(a->mapTo(form, QPoint()), a->size());
    const QRect rb(b->mapTo(form, QPoint()), b->size());
    const bool sameRow = ra.top() < rb.bottom() && rb.top() < ra.bottom();
    return sameRow ? ra.center().x() > rb.center().x() : ra.top() < rb.top();
}

} // namespace

class TestPurchasesScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    // The newest supplier, warehouse and item are chosen, quantity 1 and cost 0; the remove
    // button shows on every card from two lines on.
    void editorOpensWithTheNewestChosen()
    {
        TestClinic clinic;
        const Catalogue c = fillCatalogue(clinic);
        PurchaseDialog dialog(clinic.repo());
        waitUntilLoaded(dialog);
        auto* supplier = child<SearchableComboBox>(&dialog, QStringLiteral("supplierCombo"));
        QCOMPARE(supplier->selectedId(), std::optional<qint64>(c.newSupplier));
        QCOMPARE(supplier->currentText(), QStringLiteral("SUP-0002 • الأحدث"));
        auto* warehouse = child<QComboBox>(&dialog, QStringLiteral("warehouseCombo"));
        QCOMPARE(warehouse->currentData().toLongLong(), c.newWarehouse);
        QCOMPARE(child<QComboBox>(&dialog, QStringLiteral("methodCombo"))->currentText(), QStringLiteral("كاش"));
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("paidField"))->text(), QStringLiteral("0"));

        QCOMPARE(dialog.lines().size(), 1);
        PurchaseLineCard* first = dialog.lines().first();
        QCOMPARE(first->itemId(), std::optional<qint64>(c.newItem));
        QCOMPARE(child<QLineEdit>(first, QStringLiteral("lineQtyField"))->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(first, QStringLiteral("lineCostField"))->text(), QStringLiteral("0"));
        QVERIFY(!removable(first));

        click(&dialog, QStringLiteral("addLineButton"));
        QCOMPARE(dialog.lines().size(), 2);
        QVERIFY(removable(dialog.lines().at(0)) && removable(dialog.lines().at(1)));
        QCOMPARE(dialog.lines().at(1)->itemId(), std::optional<qint64>(c.newItem));
        setLine(dialog.lines().at(1), QStringLiteral("3"), QStringLiteral("1.5"));
        QCOMPARE(child<QLabel>(dialog.lines().at(1), QStringLiteral("lineTotalLabel"))->text(), QStringLiteral("الإجمالي: 4.50"));
        click(dialog.lines().at(0), QStringLiteral("removeLineButton"));
        QCOMPARE(dialog.lines().size(), 1);
        QVERIFY(!removable(dialog.lines().first()));
        QCOMPARE(dialog.lines().first()->qty(), 3.0);
    }

    // "حفظ" with every line at quantity 0 says "فشل الحفظ", writes nothing and keeps the entries.
    void nothingToPostKeepsTheEntries()
    {
        TestClinic clinic;
        fillCatalogue(clinic);
        PurchaseDialog dialog(clinic.repo());
        waitUntilLoaded(dialog);
        click(&dialog, QStringLiteral("addLineButton"));
        setLine(dialog.lines().at(0), QStringLiteral("0"), QStringLiteral("5"));
        setLine(dialog.lines().at(1), QStringLiteral("صفر"), QStringLiteral("5"));
        type(&dialog, QStringLiteral("paidField"), QStringLiteral("20"));
        click(&dialog, QStringLiteral("saveButton"));
        QVERIFY(dialog.isVisible());
        QVERIFY(Snackbar::currentMessage(&dialog).startsWith(QStringLiteral("فشل الحفظ")));
        for (const char* table : {"purchase_invoices", "purchase_invoice_items", "stock_moves", "supplier_payments"})
            QCOMPARE(count(clinic, QLatin1String(table)), 0);
        QCOMPARE(dialog.lines().size(), 2);
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("paidField"))->text(), QStringLiteral("20"));
        QVERIFY(child<QPushButton>(&dialog, QStringLiteral("saveExitButton"))->isEnabled());
    }

    // "حفظ" posts and stays open, empty, for the next invoice; after "إلغاء" the list shows the
    // posted invoice at once. The payment shows on the second tab with its method and lowers the
    // amount due. "حفظ وخروج" refreshes at once.
    void saveStaysOpenAndTheListFollows()
    {
        TestClinic clinic;
        const Catalogue c = fillCatalogue(clinic);
        NavigationStack stack;
        stack.resize(1000, 700);
        auto* screen = new PurchaseInvoicesScreen(clinic.repo());
        stack.push(screen);
        stack.show();
        CardListView* purchases = screen->purchasesTab()->list();
        QTRY_COMPARE(purchases->state(), CardListView::State::Empty);
        QVERIFY(!child<QToolButton>(screen, QStringLiteral("drawerButton"))->isHidden());

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("purchaseDialog"), [&](QDialog* opened) {
            auto* dialog = static_cast<PurchaseDialog*>(opened);
            QTRY_VERIFY(dialog->lines().first()->itemId().has_value());
            setLine(dialog->lines().first(), QStringLiteral("4"), QStringLiteral("2.5"));
            type(dialog, QStringLiteral("paidField"), QStringLiteral("6"));
            child<QComboBox>(dialog, QStringLiteral("methodCombo"))->setCurrentText(QStringLiteral("محفظة"));
            test::typeInto(child<QPlainTextEdit>(dialog, QStringLiteral("noteField")), QStringLiteral("دفعة أولى"));
            click(dialog, QStringLiteral("saveButton"));
            QVERIFY(dialog->isVisible());
            QCOMPARE(Snackbar::currentMessage(dialog), QStringLiteral("تم حفظ الفاتورة"));
            QCOMPARE(count(clinic, QStringLiteral("purchase_invoices")), 1);
            QCOMPARE(dialog->lines().size(), 1);
            QCOMPARE(dialog->lines().first()->qty(), 1.0);
            QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("paidField"))->text(), QStringLiteral("0"));
            QCOMPARE(child<QPlainTextEdit>(dialog, QStringLiteral("noteField"))->toPlainText(), QString());
            QCOMPARE(child<QComboBox>(dialog, QStringLiteral("methodCombo"))->currentText(), QStringLiteral("محفظة"));
            QCOMPARE(child<SearchableComboBox>(dialog, QStringLiteral("supplierCombo"))->selectedId(),
                     std::optional<qint64>(c.newSupplier));
            click(dialog, QStringLiteral("cancelButton"));
        });
        click(screen, QStringLiteral("newPurchaseButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QTRY_COMPARE(purchases->model()->rowCount(), 1);
        const CardText card = cardAt(purchases, 0);
        QCOMPARE(card.title, QStringLiteral("PINV-000001  •  الأحدث"));
        QVERIFY(card.subtitle.endsWith(QStringLiteral("  •  الفرع")));
        QCOMPARE(card.trailing, QStringLiteral("الإجمالي: 10.00"));
        QCOMPARE(card.trailingDetail, QStringLiteral("المتبقي: 4.00"));
        QCOMPARE(clinic.repo().listItems().at(0).value(QStringLiteral("qty")).toDouble(), 4.0);

        screen->findChild<QTabBar*>(QStringLiteral("appBarTabs"))->setCurrentIndex(1);
        CardListView* payments = screen->paymentsTab()->list();
        QTRY_COMPARE(payments->model()->rowCount(), 1);
        QCOMPARE(cardAt(payments, 0).title, QStringLiteral("SPAY-000001  •  الأحدث"));
        QVERIFY(cardAt(payments, 0).subtitle.endsWith(QStringLiteral("  •  محفظة")));
        QCOMPARE(cardAt(payments, 0).trailing, QStringLiteral("6.00"));
        for (const CardText& shown : {card, cardAt(payments, 0)})
            QVERIFY2(AppTheme::hasIcon(shown.leadingIcon), qPrintable(shown.leadingIcon));

        driver.whenOpens(QStringLiteral("purchaseDialog"), [&](QDialog* opened) {
            auto* dialog = static_cast<PurchaseDialog*>(opened);
            QTRY_VERIFY(dialog->lines().first()->itemId().has_value());
            click(dialog, QStringLiteral("saveExitButton"));
        });
        click(screen, QStringLiteral("newPurchaseButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QTRY_COMPARE(payments->model()->rowCount(), 1);
        screen->findChild<QTabBar*>(QStringLiteral("appBarTabs"))->setCurrentIndex(0);
        QTRY_COMPARE(purchases->model()->rowCount(), 2);
    }

    // Escape with nothing typed (a blank line added is nothing) closes the editor at once. With a
    // line typed it asks first: "إلغاء" keeps the editor and what was typed, "إغلاق دون حفظ"
    // closes it, and nothing is posted.
    void escapeAsksBeforeThrowingLinesAway()
    {
        TestClinic clinic;
        fillCatalogue(clinic);
        LaptopWindow window;
        {
            PurchaseDialog untouched(clinic.repo(), &window);
            showActiveLoaded(untouched);
            click(&untouched, QStringLiteral("addLineButton"));
            QTest::keyClick(keyTarget(&untouched), Qt::Key_Escape);
            QVERIFY(!untouched.isVisible());
            QCOMPARE(untouched.result(), int(QDialog::Rejected));
        }

        PurchaseDialog dialog(clinic.repo(), &window);
        showActiveLoaded(dialog);
        test::screenshot(&dialog, QStringLiteral("purchase_editor"));
        type(dialog.lines().first(), QStringLiteral("lineCostField"), QStringLiteral("12.5"));
        QString question;
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("confirmDialog"), [&](QDialog* confirm) {
            question = child<QLabel>(confirm, QStringLiteral("confirmText"))->text();
            test::screenshotOfScreen(QStringLiteral("purchase_escape_question"));
            click(confirm, QStringLiteral("cancelButton"));
        });
        QTest::keyClick(keyTarget(&dialog), Qt::Key_Escape);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(question, QStringLiteral("لم تُحفظ هذه الفاتورة. هل تريد إغلاقها وترك ما كُتب فيها؟"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.lines().first()->unitCost(), 12.5);

        driver.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* confirm) { click(confirm, QStringLiteral("confirmButton")); });
        QTest::keyClick(keyTarget(&dialog), Qt::Key_Escape);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(count(clinic, QStringLiteral("purchase_invoices")), 0);
    }

    // Tab follows the editor as it reads, right to left and top to bottom, through every line
    // however many were added. Enter in "سعر الشراء" moves on: to the next line's item, and from
    // the last line to "مدفوع الآن", posting nothing.
    void keysFollowTheScreen()
    {
        TestClinic clinic;
        fillCatalogue(clinic);
        LaptopWindow window;
        PurchaseDialog dialog(clinic.repo(), &window);
        showActiveLoaded(dialog);
        click(&dialog, QStringLiteral("addLineButton"));
        click(&dialog, QStringLiteral("addLineButton"));
        QCOMPARE(dialog.lines().size(), 3);
        QTest::qWait(50);   // the new lines laid out

        const QList<QWidget*> stops = tabStops(dialog);
        QCOMPARE(stops.last(), child<QWidget>(&dialog, QStringLiteral("noteField")));
        for (const PurchaseLineCard* line : dialog.lines())
            QVERIFY(stops.contains(child<QLineEdit>(line, QStringLiteral("lineCostField"))));
        for (qsizetype i = 1; i < stops.size(); ++i)
            QVERIFY2(readsBefore(dialog, stops[i - 1], stops[i]),
                     qPrintable(stops[i - 1]->objectName() + QStringLiteral(" → ") + stops[i]->objectName()));

        const struct {
            int line;
            QWidget* next;
        } moves[] = {
            {0, child<QWidget>(dialog.lines().at(1), QStringLiteral("lineItemCombo"))},
            {2, child<QWidget>(&dialog, QStringLiteral("paidField"))},
        };
        for (const auto& move : moves) {
            type(dialog.lines().at(move.line), QStringLiteral("lineCostField"), QStringLiteral("3"));
            QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
            QVERIFY2(holdsFocus(move.next), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(count(clinic, QStringLiteral("purchase_invoices")), 0);
    }

    // Part of an item's name (or code) typed in a line's "الصنف" and Enter: the one match is
    // chosen, of several the first the list of matches shows; a text that matches nothing gives
    // way to the item the line had.
    void enterChoosesTheTypedItem()
    {
        TestClinic clinic;
        const Catalogue c = fillCatalogue(clinic);
        const qint64 gauze = clinic.repo().createItem({{QStringLiteral("name"), QStringLiteral("Gauze pads")}});
        LaptopWindow window;
        PurchaseDialog dialog(clinic.repo(), &window);
        showActiveLoaded(dialog);
        PurchaseLineCard* line = dialog.lines().first();
        auto* item = child<SearchableComboBox>(line, QStringLiteral("lineItemCombo"));
        QCOMPARE(line->itemId(), std::optional<qint64>(gauze));

        const auto typeAndEnter = [&](const QString& typed) {
            test::typeInto(item->lineEdit(), typed);
            QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
        };
        typeAndEnter(QStringLiteral("قفاز"));
        QCOMPARE(line->itemId(), std::optional<qint64>(c.oldItem));
        QCOMPARE(item->lineEdit()->text(), QStringLiteral("ITM-0001 • قفازات"));
        typeAndEnter(QStringLiteral("إب"));
        QCOMPARE(line->itemId(), std::optional<qint64>(c.newItem));

        test::typeInto(item->lineEdit(), QString());
        QTest::keyClicks(item->lineEdit(), QStringLiteral("gauze"));
        QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
        QCOMPARE(line->itemId(), std::optional<qint64>(gauze));
        QCOMPARE(item->lineEdit()->text(), QStringLiteral("ITM-0003 • Gauze pads"));

        // "ITM-000" is in every item's code: the first match the list shows is taken.
        typeAndEnter(QStringLiteral("قفاز"));
        test::typeInto(item->lineEdit(), QString());
        QTest::keyClicks(item->lineEdit(), QStringLiteral("ITM-000"));
        QCOMPARE(item->completer()->completionCount(), 3);
        const QString firstShown = item->completer()->completionModel()->index(0, 0).data().toString();
        QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
        QCOMPARE(item->currentText(), firstShown);
        QCOMPARE(line->itemId(), std::optional<qint64>(gauze));

        typeAndEnter(QStringLiteral("لا يوجد"));
        QCOMPARE(line->itemId(), std::optional<qint64>(gauze));
        QCOMPARE(item->lineEdit()->text(), item->itemText(item->currentIndex()));
        QVERIFY(dialog.isVisible());
    }

    // An item created from a line card is chosen on that line, and the other lines list it;
    // a blank name creates nothing, and a refused insert says "فشل إضافة الصنف".
    void itemCreatedFromALine()
    {
        TestClinic clinic;
        const Catalogue c = fillCatalogue(clinic);
        PurchaseDialog dialog(clinic.repo());
        waitUntilLoaded(dialog);
        click(&dialog, QStringLiteral("addLineButton"));
        PurchaseLineCard* first = dialog.lines().at(0);
        PurchaseLineCard* second = dialog.lines().at(1);

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("newItemDialog"), [](QDialog* item) {
            QCOMPARE(item->windowTitle(), QStringLiteral("إضافة صنف"));
            click(item, QStringLiteral("saveButton"));
            QVERIFY(item->isVisible());
            QCOMPARE(Snackbar::currentMessage(item), QStringLiteral("اسم الصنف مطلوب"));
            type(item, QStringLiteral("itemNameField"), QStringLiteral("مادة طبعة"));
            type(item, QStringLiteral("minQtyField"), QStringLiteral("2"));
            click(item, QStringLiteral("saveButton"));
        });
        click(second, QStringLiteral("newItemButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        const Row created = clinic.sql().row(QStringLiteral("SELECT * FROM items ORDER BY id DESC LIMIT 1"));
        QCOMPARE(text(created, QStringLiteral("sku")), QStringLiteral("ITM-0003"));
        QCOMPARE(number(created, QStringLiteral("min_qty")), 2.0);
        QCOMPARE(second->itemId(), std::optional<qint64>(integer(created, QStringLiteral("id"))));
        QCOMPARE(first->itemId(), std::optional<qint64>(c.newItem));
        QCOMPARE(child<SearchableComboBox>(first, QStringLiteral("lineItemCombo"))->count(), 3);

        clinic.sql().exec(QStringLiteral("CREATE TRIGGER refuse_items BEFORE INSERT ON items BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        driver.whenOpens(QStringLiteral("newItemDialog"), [](QDialog* item) {
            type(item, QStringLiteral("itemNameField"), QStringLiteral("آخر"));
            click(item, QStringLiteral("saveButton"));
            QVERIFY(item->isVisible());
            QVERIFY(Snackbar::currentMessage(item).startsWith(QStringLiteral("فشل إضافة الصنف")));
            QCOMPARE(child<QLineEdit>(item, QStringLiteral("itemNameField"))->text(), QStringLiteral("آخر"));
            click(item, QStringLiteral("cancelButton"));
        });
        click(first, QStringLiteral("newItemButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(first->itemId(), std::optional<qint64>(c.newItem));
    }
};

QTEST_MAIN(TestPurchasesScreen)
#include "tst_purchases_screen.moc"
