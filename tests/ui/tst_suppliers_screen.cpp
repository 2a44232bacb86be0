// The suppliers section driven offscreen: the next code in the add dialog (a preview), the search that runs
// only on Enter or "بحث", editing that keeps the code, and deleting with and without purchases.

#include "support/second_workstation.h"
#include "support/test_clinic.h"
#include "modal_driver.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/supplier_dialog.h"
#include "ui/screens/suppliers_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/code_field.h"
#include "ui/widgets/card_list_host.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

// Saves through the repo without a dialog, so the repo gives the code: in a new clinic the first
// call gets SUP-0001, the second SUP-0002. The tests rely on that order of calls.
qint64 addSupplier(ClinicRepo& repo, const QString& name, const QString& phone = QString())
{
    return repo.createSupplier({{QStringLiteral("name"), name}, {QStringLiteral("phone"), phone}});
}

// Titles in row order, read from the model and not from painted cards, so a comparison checks the
// sorting as well as the texts.
QStringList titles(const CardListView* list)
{
    QStringList all;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        all << list->model()->index(row).data(CardListModel::CardRole).value<CardText>().title;
    return all;
}

// The table name is joined into the SQL because a bound parameter can stand for a value, not for a
// table; callers pass fixed names.
int count(TestClinic& clinic, const QString& table)
{
    return clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace

// Each test builds its own TestClinic, so codes start again from SUP-0001 and no test depends on
// another's rows.
class TestSuppliersScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        // A failure here stops the whole run, as Qt Test runs no test function after a failed
        // initTestCase.
        QVERIFY(AppTheme::installFonts());
    }

    // The add dialog shows the next "SUP" code read-only, a preview: a blank name saves nothing;
    // another workstation saving a supplier meanwhile takes the code, and the supplier is saved
    // with the next free one, which the window under the dialog is told, and the trimmed texts.
    void addDialogSavesTheNextFreeCode()
    {
        TestClinic clinic;
        clinic.signInAsAdmin();
        SecondWorkstation second(clinic);
        // Takes SUP-0001, so the preview has to come from the stored suppliers: an empty table
        // could not lead to SUP-0002.
        addSupplier(clinic.repo(), QStringLiteral("الأول"));
        QWidget window;
        window.resize(1000, 700);
        window.show();
        // The empty Row opens the dialog for adding; a filled one, as in the delete test, opens it
        // for editing. The parent matters too, since the message after the save is looked up on
        // this window.
        SupplierDialog dialog(clinic.repo(), Row(), &window);
        dialog.show();
        auto* code = child<QLineEdit>(&dialog, QStringLiteral("codeField"));
        QTRY_COMPARE(code->text(), QStringLiteral("SUP-0002"));
        QVERIFY(code->isReadOnly());
        QVERIFY(!dialog.findChild<QWidget*>(QStringLiteral("deleteButton")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("مورد جديد"));

        // Spaces instead of an empty text: a check for emptiness without trimming would let this
        // name through.
        type(&dialog, QStringLiteral("nameField"), QStringLiteral("   "));
        click(&dialog, QStringLiteral("saveButton"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(count(clinic, QStringLiteral("suppliers")), 1);

        // Takes SUP-0002 while the open dialog still previews it, so the save below must end up
        // with SUP-0003.
        addSupplier(second.repo(), QStringLiteral("من الجهاز الآخر"));
        type(&dialog, QStringLiteral("nameField"), QStringLiteral(" مؤسسة النور "));
        type(&dialog, QStringLiteral("ibanField"), QStringLiteral("SA03 8000"));
        test::typeInto(child<QPlainTextEdit>(&dialog, QStringLiteral("notesField")), QStringLiteral(" توريد شهري\n"));
        click(&dialog, QStringLiteral("saveButton"));
        // A QDialog's result starts as Rejected, so Accepted shows that this second save closed
        // the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The highest id is the dialog's row: the first supplier and the other workstation's were
        // stored before it.
        const Row saved = clinic.sql().row(QStringLiteral("SELECT * FROM suppliers ORDER BY id DESC LIMIT 1"));
        QCOMPARE(text(saved, QStringLiteral("code")), QStringLiteral("SUP-0003"));
        QCOMPARE(text(saved, QStringLiteral("name")), QStringLiteral("مؤسسة النور"));
        QCOMPARE(text(saved, QStringLiteral("iban")), QStringLiteral("SA03 8000"));
        QCOMPARE(text(saved, QStringLiteral("notes")), QStringLiteral("توريد شهري"));
        // The message is compared whole, so the expected code must pass through isolatedLtr as
        // well.
        QCOMPARE(Snackbar::currentMessage(&window), QStringLiteral("تم حفظ المورد بالكود ") + isolatedLtr(QStringLiteral("SUP-0003")));
    }

    // Typing alone leaves the list as it was; Enter or "بحث" reads it with the text, and an
    // empty search lists every supplier. A card opens the edit dialog; a save reads the list
    // again with the search kept.
    void searchRunsOnEnterOrButton()
    {
        TestClinic clinic;
        addSupplier(clinic.repo(), QStringLiteral("مؤسسة النور"), QStringLiteral("0551"));
        addSupplier(clinic.repo(), QStringLiteral("شركة الأمل"), QStringLiteral("0562"));
        NavigationStack stack;
        stack.resize(1000, 700);
        auto* screen = new SuppliersScreen(clinic.repo());
        stack.push(screen);
        stack.show();
        CardListView* list = screen->listTab()->list();
        QTRY_COMPARE(list->state(), CardListView::State::List);
        // The newest supplier comes first, so SUP-0001 is at row 1, where the card below is read.
        QCOMPARE(titles(list), (QStringList{QStringLiteral("SUP-0002 • شركة الأمل"), QStringLiteral("SUP-0001 • مؤسسة النور")}));
        const CardText card = list->model()->index(1).data(CardListModel::CardRole).value<CardText>();
        // Only the phone was given; the separator stays though nothing follows it.
        QCOMPARE(card.subtitle, QStringLiteral("0551  •  "));
        QVERIFY(card.chevron);
        QVERIFY(AppTheme::hasIcon(card.leadingIcon));

        type(screen, QStringLiteral("searchField"), QStringLiteral("0551"));
        // Two rows are already there, so a comparison made at once would pass even if typing
        // started a search. The wait gives such a search time to show itself.
        QTest::qWait(50);
        QCOMPARE(list->model()->rowCount(), 2);
        QTest::keyClick(child<QLineEdit>(screen, QStringLiteral("searchField")), Qt::Key_Return);
        QTRY_COMPARE(titles(list), QStringList{QStringLiteral("SUP-0001 • مؤسسة النور")});

        ModalDriver driver;
        // Set before the click, because the checks right after it expect the dialog to have been
        // handled. A failed QCOMPARE in here marks the test as failed but leaves only this lambda.
        driver.whenOpens(QStringLiteral("supplierDialog"), [](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("تعديل مورد"));
            QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("phoneField"))->text(), QStringLiteral("0551"));
            type(dialog, QStringLiteral("nameField"), QStringLiteral("مؤسسة النور الجديدة"));
            click(dialog, QStringLiteral("saveButton"));
        });
        // Row 0 is SUP-0001 only because the search narrowed the list; in the full list it would
        // be SUP-0002.
        clickCard(list, 0);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        // The phone 0551 still matches after the renaming. One row instead of two shows that the
        // search was kept, and the unchanged SUP-0001 that editing keeps the code.
        QTRY_COMPARE(titles(list), QStringList{QStringLiteral("SUP-0001 • مؤسسة النور الجديدة")});

        child<QLineEdit>(screen, QStringLiteral("searchField"))->clear();
        click(screen, QStringLiteral("searchButton"));
        QTRY_COMPARE(list->model()->rowCount(), 2);

        type(screen, QStringLiteral("searchField"), QStringLiteral("لا أحد"));
        click(screen, QStringLiteral("searchButton"));
        QTRY_COMPARE(list->state(), CardListView::State::Empty);
        QCOMPARE(child<QLabel>(list, QStringLiteral("cardListEmpty"))->text(), QStringLiteral("لا يوجد موردون"));
    }

    // A supplier without purchases goes at once; one with a purchase stays, the dialog stays
    // open and says why.
    void deleteFromTheEditDialog()
    {
        TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 unused = addSupplier(repo, QStringLiteral("بلا فواتير"));
        const qint64 used = addSupplier(repo, QStringLiteral("له فاتورة"));
        const qint64 item = repo.createItem({{QStringLiteral("name"), QStringLiteral("قفازات")}});
        // Relies on a new clinic already having a warehouse.
        const qint64 warehouse = integer(repo.listWarehouses().first(), QStringLiteral("id"));
        // This invoice names the supplier `used`, and it is the one difference that matters
        // between the two suppliers when they are deleted.
        repo.createPurchaseInvoice({{{QStringLiteral("item_id"), item}, {QStringLiteral("qty"), 1}}}, QString(), QString(),
                                   used, warehouse, 0);

        SupplierDialog refused(repo, clinic.sql().row(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {used}));
        refused.show();
        QCOMPARE(child<QLineEdit>(&refused, QStringLiteral("codeField"))->text(), QStringLiteral("SUP-0002"));
        ModalDriver driver;
        // The question is answered with yes, so the supplier stays because of its purchase and not
        // because the user backed out.
        driver.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* question) { click(question, QStringLiteral("confirmButton")); });
        click(&refused, QStringLiteral("deleteButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QVERIFY(refused.isVisible());
        // The message is looked up on the dialog itself, which stays open, whereas after a save it
        // appears on the window beneath.
        QCOMPARE(Snackbar::currentMessage(&refused), QStringLiteral("لا يمكن حذف مورد له فواتير شراء أو سندات صرف"));
        QVERIFY(child<QPushButton>(&refused, QStringLiteral("deleteButton"))->isEnabled());

        SupplierDialog removed(repo, clinic.sql().row(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {unused}));
        removed.show();
        driver.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* question) { click(question, QStringLiteral("confirmButton")); });
        click(&removed, QStringLiteral("deleteButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        // Deleting ends with Accepted just as saving does, so the result alone does not tell the
        // two apart.
        QCOMPARE(removed.result(), int(QDialog::Accepted));
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE id = ?"), {unused}).toInt(), 0);
        // Two suppliers were created and one removed; the one left is the supplier with the
        // invoice.
        QCOMPARE(count(clinic, QStringLiteral("suppliers")), 1);
    }
};

// Supplies the main that creates the QApplication, which initTestCase needs through qApp. The moc
// include has to follow the class, as its Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestSuppliersScreen)
#include "tst_suppliers_screen.moc"
