// The inventory section driven offscreen: the item cards and their low-stock colour, the item
// search, the new-item dialog, and stock moves recorded by hand through the move dialog.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/inventory/inventory_screen.h"
#include "ui/screens/inventory/item_dialog.h"
#include "ui/screens/inventory/items_tab.h"
#include "ui/screens/inventory/move_dialog.h"
#include "ui/screens/inventory/moves_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/searchable_combo.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

// Runs the inventory section against a TestClinic that each test builds for itself, and compares
// what the widgets show with what the tables hold. Some tests call the static card builders or
// open a dialog directly. The others put the whole screen in a Section and reach its controls by
// object name. Where a button opens a dialog, a ModalDriver handler is registered before the click
// and plays the user inside it, so the checks after the click see the state once it has closed.
// List contents are awaited with QTRY_COMPARE because they may arrive only after the event loop
// has run.
const QString kLrm = QString(QChar(0x200E));

// Returns the id that createStockMove and selectId take. The default minimum of 0 keeps the
// low-stock colour off, whatever the stock.
qint64 addItem(ClinicRepo& repo, const QString& name, double minimum = 0, const QString& sku = QString())
{
    return repo.createItem({{QStringLiteral("name"), name}, {QStringLiteral("min_qty"), minimum}, {QStringLiteral("sku"), sku}});
}

qint64 mainWarehouse(ClinicRepo& repo)
{
    // first() needs a list that is not empty, so this relies on a new clinic already holding a
    // warehouse; the tests below see it as "المستودع الرئيسي".
    return integer(repo.listWarehouses().first(), QStringLiteral("id"));
}

// Counts in the table itself, so a move that was stored shows here even if no list displays it.
int moveCount(TestClinic& clinic)
{
    return clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM stock_moves")).toInt();
}

// The section in a window, as the shell shows it.
struct Section {
    // The screen is built on the repo reference, so the clinic must outlive the section. Tests
    // declare the TestClinic first, and locals are destroyed in reverse order.
    explicit Section(ClinicRepo& repo) : screen(new InventoryScreen(repo))
    {
        // A real size gives the tabs and buttons a geometry, which the mouse click at the centre
        // of a tab needs.
        stack.resize(1000, 700);
        stack.push(screen);
        stack.show();
    }
    CardListView* items() const { return screen->itemsTab()->list(); }
    CardListView* moves() const { return screen->movesTab()->list(); }

    NavigationStack stack;
    InventoryScreen* screen;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data is not a test but fills the rows
// for the slot of the same name.
class TestInventoryScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the tests. If the fonts fail to install, Qt Test runs none of them.
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    // Orange when a minimum is set and the stock is at or below it; never with minimum 0.
    void itemCardMarksLowStock_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("onHand");
        QTest::addColumn<bool>("low");
        QTest::newRow("at its minimum") << 5.0 << 5.0 << true;
        // Together with the row above this pins the limit: 5.00 against 5 is low, 5.01 is not.
        QTest::newRow("just above") << 5.0 << 5.01 << false;
        QTest::newRow("below") << 5.0 << 1.0 << true;
        // -3 is below 0, so comparing stock with minimum alone would colour this card; the row
        // proves that a minimum of 0 switches the colour off.
        QTest::newRow("no minimum, negative stock") << 0.0 << -3.0 << false;
    }

    void itemCardMarksLowStock()
    {
        QFETCH(double, minimum);
        QFETCH(double, onHand);
        QFETCH(bool, low);
        TestClinic clinic;
        const qint64 item = addItem(clinic.repo(), QStringLiteral("قفازات"), minimum, QStringLiteral("ITM-0042"));
        // The item is new, so this single move makes its stock exactly onHand, negative values
        // included.
        clinic.repo().createStockMove(item, mainWarehouse(clinic.repo()), onHand, QString(), QString(), QString());
        const CardText card = ItemsTab::cardOf(clinic.repo().listItems().first());
        QCOMPARE(card.title, QStringLiteral("قفازات"));
        // addItem passes no unit, so "قطعة" here is the default the item gets without one.
        QCOMPARE(card.subtitle, QStringLiteral("ITM-0042  •  وحدة: قطعة  •  حد أدنى: ") + moneyText(minimum));
        // A negative amount is expected with a left-to-right mark in front, which keeps the minus
        // sign before the digits in right-to-left text.
        QCOMPARE(card.trailing, (onHand < 0 ? kLrm : QString()) + moneyText(onHand));
        // Comparing the match with the flag checks both ways: a row that is not low fails if the
        // card is orange, and any other colour passes.
        QCOMPARE(card.trailingColor == QColor(colors::orange), low);
        QVERIFY(!card.chevron);
        QVERIFY(AppTheme::hasIcon(card.leadingIcon));
    }

    // The search follows the text as it is typed, over name and code.
    void itemSearchFollowsTyping()
    {
        TestClinic clinic;
        addItem(clinic.repo(), QStringLiteral("قفازات طبية"), 0, QStringLiteral("GLV-1"));
        addItem(clinic.repo(), QStringLiteral("إبر تخدير"), 0, QStringLiteral("NDL-7"));
        Section section(clinic.repo());
        QTRY_COMPARE(section.items()->model()->rowCount(), 2);
        // Lower case "ndl" has to find the code NDL-7, so the match ignores case; the Arabic names
        // cannot match it.
        type(section.screen, QStringLiteral("itemSearchField"), QStringLiteral("ndl"));
        QTRY_COMPARE(section.items()->model()->rowCount(), 1);
        QCOMPARE(cardAt(section.items(), 0).title, QStringLiteral("إبر تخدير"));
        type(section.screen, QStringLiteral("itemSearchField"), QStringLiteral("لا شيء"));
        QTRY_COMPARE(section.items()->state(), CardListView::State::Empty);
        QCOMPARE(child<QLabel>(section.items(), QStringLiteral("cardListEmpty"))->text(), QStringLiteral("لا يوجد أصناف"));
    }

    // Without a code or a name nothing happens; a saved item takes the typed code, "قطعة" for
    // a blank unit and 0 for a minimum that is no number, and the list shows it with the search
    // cleared.
    void itemDialogFromTheSection()
    {
        TestClinic clinic;
        addItem(clinic.repo(), QStringLiteral("قديم"));
        Section section(clinic.repo());
        QTRY_COMPARE(section.items()->model()->rowCount(), 1);
        type(section.screen, QStringLiteral("itemSearchField"), QStringLiteral("قديم"));

        ModalDriver driver;
        // A failing check in here returns from the handler only, not from the test, which goes on
        // after the click below.
        driver.whenOpens(QStringLiteral("itemDialog"), [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("صنف جديد"));
            QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("unitField"))->text(), QStringLiteral("قطعة"));
            type(dialog, QStringLiteral("itemNameField"), QStringLiteral("مادة حشو"));
            click(dialog, QStringLiteral("saveButton"));   // no code
            QVERIFY(dialog->isVisible());
            type(dialog, QStringLiteral("skuField"), QStringLiteral(" FIL-01 "));
            type(dialog, QStringLiteral("itemNameField"), QStringLiteral("  "));
            click(dialog, QStringLiteral("saveButton"));   // no name
            QVERIFY(dialog->isVisible());
            // The one row is the item added at the start, so neither refused save wrote anything.
            QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM items")).toInt(), 1);
            type(dialog, QStringLiteral("itemNameField"), QStringLiteral("مادة حشو"));
            // Replaces the prefilled unit with a blank, so the "قطعة" read back later comes from
            // saving and not from the untouched field.
            type(dialog, QStringLiteral("unitField"), QStringLiteral(" "));
            type(dialog, QStringLiteral("minQtyField"), QStringLiteral("خمسة"));
            click(dialog, QStringLiteral("saveButton"));
        });
        click(section.screen, QStringLiteral("newItemButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        // The highest id is the row just saved. Reading it from the table shows the stored values:
        // the code has lost the spaces typed around it.
        const Row item = clinic.sql().row(QStringLiteral("SELECT * FROM items ORDER BY id DESC LIMIT 1"));
        QCOMPARE(text(item, QStringLiteral("sku")), QStringLiteral("FIL-01"));
        QCOMPARE(text(item, QStringLiteral("unit")), QStringLiteral("قطعة"));
        QCOMPARE(number(item, QStringLiteral("min_qty")), 0.0);
        // The old search text would match only the first item, so two rows appear only if the
        // search no longer filters.
        QTRY_COMPARE(section.items()->model()->rowCount(), 2);
        QCOMPARE(child<QLineEdit>(section.screen, QStringLiteral("itemSearchField"))->text(), QString());

        // A code that another item has is refused with the reason; the dialog keeps its entries.
        ItemDialog duplicate(clinic.repo(), ItemDialog::Use::Inventory);
        // show() returns at once, unlike a modal run, so the test can work on this dialog without
        // a ModalDriver.
        duplicate.show();
        type(&duplicate, QStringLiteral("skuField"), QStringLiteral("FIL-01"));
        type(&duplicate, QStringLiteral("itemNameField"), QStringLiteral("آخر"));
        click(&duplicate, QStringLiteral("saveButton"));
        QVERIFY(duplicate.isVisible());
        QCOMPARE(Snackbar::currentMessage(&duplicate), QStringLiteral("الرمز موجود من قبل"));
        QCOMPARE(child<QLineEdit>(&duplicate, QStringLiteral("itemNameField"))->text(), QStringLiteral("آخر"));
    }

    // A dialog closed with "إلغاء" still builds its tab afresh: the item search is cleared and
    // the list read again (a move written meanwhile shows).
    void cancelledDialogRebuildsItsTab()
    {
        TestClinic clinic;
        const qint64 gloves = addItem(clinic.repo(), QStringLiteral("قفازات"), 0, QStringLiteral("GLV-1"));
        addItem(clinic.repo(), QStringLiteral("إبر"), 0, QStringLiteral("NDL-1"));
        Section section(clinic.repo());
        QTRY_COMPARE(section.items()->model()->rowCount(), 2);
        type(section.screen, QStringLiteral("itemSearchField"), QStringLiteral("إبر"));
        QTRY_COMPARE(section.items()->model()->rowCount(), 1);

        ModalDriver items;
        items.whenOpens(QStringLiteral("itemDialog"), [](QDialog* dialog) { click(dialog, QStringLiteral("cancelButton")); });
        click(section.screen, QStringLiteral("newItemButton"));
        QVERIFY(items.dialogSeen() && !items.timedOut());
        // The search is cleared although nothing was saved, so the reset does not depend on how
        // the dialog was closed.
        QCOMPARE(child<QLineEdit>(section.screen, QStringLiteral("itemSearchField"))->text(), QString());
        QTRY_COMPARE(section.items()->model()->rowCount(), 2);

        auto* tabs = section.screen->findChild<QTabBar*>(QStringLiteral("appBarTabs"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        // Waits until the moves list has been read as empty; the row that appears later can then
        // come only from a second read.
        QTRY_COMPARE(section.moves()->state(), CardListView::State::Empty);
        ModalDriver moves;
        moves.whenOpens(QStringLiteral("moveDialog"), [&](QDialog* dialog) {
            // Written through the repo while the dialog is open, so the dialog itself has no part
            // in this move.
            clinic.repo().createStockMove(gloves, mainWarehouse(clinic.repo()), 5, QString(), QString(), QString());
            click(dialog, QStringLiteral("cancelButton"));
        });
        click(section.screen, QStringLiteral("newMoveButton"));
        QVERIFY(moves.dialogSeen() && !moves.timedOut());
        QTRY_COMPARE(section.moves()->model()->rowCount(), 1);
    }

    // Saving needs a warehouse and an item; a move of -3 shows -3.00 in red on the moves tab
    // and lowers the item's stock on the items tab.
    void moveOfMinusThree()
    {
        TestClinic clinic;
        const qint64 item = addItem(clinic.repo(), QStringLiteral("قفازات"), 0, QStringLiteral("GLV-1"));
        addItem(clinic.repo(), QStringLiteral("إبر"), 0, QStringLiteral("NDL-1"));
        // Opening stock of 10, so that the move of -3 leaves 10 - 3 = 7, the figure checked at the
        // end.
        clinic.repo().createStockMove(item, mainWarehouse(clinic.repo()), 10, QString(), QString(), QString());
        Section section(clinic.repo());
        section.screen->findChild<QTabBar*>(QStringLiteral("appBarTabs"))->setCurrentIndex(1);
        QTRY_COMPARE(section.moves()->model()->rowCount(), 1);

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("moveDialog"), [&](QDialog* dialog) {
            auto* warehouses = child<QComboBox>(dialog, QStringLiteral("warehouseCombo"));
            auto* items = child<SearchableComboBox>(dialog, QStringLiteral("itemCombo"));
            auto* save = child<QPushButton>(dialog, QStringLiteral("saveButton"));
            // The items may fill in after the dialog opens, so their texts and ids are used only
            // once both are there.
            QTRY_COMPARE(items->count(), 2);
            QCOMPARE(warehouses->itemText(0), QStringLiteral("المستودع الرئيسي (WH-01)"));
            QCOMPARE(items->itemText(1), QStringLiteral("قفازات (GLV-1)"));
            QVERIFY(!save->isEnabled());
            warehouses->setCurrentIndex(0);
            QVERIFY(!save->isEnabled());
            // Chosen by id, so the choice does not hang on the order of the list. With the
            // warehouse already set, this is the step that enables saving.
            items->selectId(item);
            QVERIFY(save->isEnabled());
            // The spaces around -3 and around the reference kind must not reach the stored move:
            // the card later shows "-3.00" and "جرد J-1".
            type(dialog, QStringLiteral("qtyField"), QStringLiteral(" -3 "));
            type(dialog, QStringLiteral("refTypeField"), QStringLiteral(" جرد "));
            type(dialog, QStringLiteral("refNoField"), QStringLiteral("J-1"));
            click(dialog, QStringLiteral("saveButton"));
        });
        click(section.screen, QStringLiteral("newMoveButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());

        QTRY_COMPARE(section.moves()->model()->rowCount(), 2);
        // The newest move comes first: card 0 is the -3 just saved and card 1 the opening 10,
        // expected in green.
        const CardText move = cardAt(section.moves(), 0);
        QCOMPARE(move.trailing, kLrm + QStringLiteral("-3.00"));
        QCOMPARE(move.trailingColor, QColor(colors::red));
        QVERIFY(move.title.endsWith(QStringLiteral("  •  قفازات")));
        QCOMPARE(move.subtitle, QStringLiteral("المخزن: المستودع الرئيسي  •  مرجع: جرد J-1"));
        QCOMPARE(cardAt(section.moves(), 1).trailingColor, QColor(colors::green));
        for (const CardText& card : {move, cardAt(section.moves(), 1)})
            QVERIFY2(AppTheme::hasIcon(card.leadingIcon), qPrintable(card.leadingIcon));

        section.screen->findChild<QTabBar*>(QStringLiteral("appBarTabs"))->setCurrentIndex(0);
        QTRY_COMPARE(section.items()->model()->rowCount(), 2);
        // The row count is 2 before and after the move, so it cannot show that the stock was read
        // again; this second wait is for the new figure.
        QTRY_COMPARE(cardAt(section.items(), 1).trailing, QStringLiteral("7.00"));
    }

    // A quantity of 0 or a text that is no number records nothing and keeps the dialog open.
    void moveWithoutQuantityRecordsNothing_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("text") << QStringLiteral("ثلاثة");
        // A null string leaves the quantity field empty, as if the user had never typed in it.
        QTest::newRow("empty") << QString();
    }

    void moveWithoutQuantityRecordsNothing()
    {
        QFETCH(QString, qty);
        TestClinic clinic;
        addItem(clinic.repo(), QStringLiteral("قفازات"));
        MoveDialog dialog(clinic.repo());
        dialog.show();
        auto* items = child<SearchableComboBox>(&dialog, QStringLiteral("itemCombo"));
        QTRY_COMPARE(items->count(), 1);
        // Warehouse and item are both chosen so that saving is enabled and the click is turned
        // down for the quantity alone.
        child<QComboBox>(&dialog, QStringLiteral("warehouseCombo"))->setCurrentIndex(0);
        items->setCurrentIndex(0);
        type(&dialog, QStringLiteral("qtyField"), qty);
        click(&dialog, QStringLiteral("saveButton"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(moveCount(clinic), 0);
    }

    // Moves a purchase wrote show its kind and number as their reference.
    void purchaseMovesNameThePurchase()
    {
        TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 item = addItem(repo, QStringLiteral("قفازات"));
        const qint64 supplier = repo.createSupplier({{QStringLiteral("name"), QStringLiteral("مورد")}});
        // Buying 4 pieces into the warehouse also writes the stock move read below, with no call
        // to createStockMove.
        repo.createPurchaseInvoice({{{QStringLiteral("item_id"), item}, {QStringLiteral("qty"), 4}}}, QString(), QString(),
                                   supplier, mainWarehouse(repo), 0);
        const CardText card = MovesTab::cardOf(repo.listStockMoves().first());
        // The clinic is new, so its first purchase invoice carries number 000001.
        QCOMPARE(card.subtitle, QStringLiteral("المخزن: المستودع الرئيسي  •  مرجع: فاتورة شراء PINV-000001"));
        QCOMPARE(card.trailing, QStringLiteral("4.00"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestInventoryScreen)
#include "tst_inventory_screen.moc"
