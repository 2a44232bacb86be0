// The day's work in a patient's file: the item and lab-order item dialogs, the invoice and visit
// editors, and the tabs of invoices, receipts, visits, lab orders and the statement, driven
// offscreen and checked in the database.

#include "support/billing_fixture.h"
#include "modal_driver.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/patient_detail/create_procedure_dialog.h"
#include "ui/screens/patient_detail/invoice_create_screen.h"
#include "ui/screens/patient_detail/invoice_item_dialog.h"
#include "ui/screens/patient_detail/lab_order_item_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

// A window with a navigation stack whose top page opens the full-page editors.
struct PageHost {
    PageHost()
    {
        stack.resize(1280, 800);
        stack.push(new QWidget);
        opener = stack.top();
        stack.show();
    }
    NavigationStack stack;
    QWidget* opener;
    QList<bool> results;   // what the editors closed with
    auto onClosed() { return [this](bool saved) { results << saved; }; }
};

QString sumText(const QWidget* page, const QString& name)
{
    return child<QLabel>(child<QWidget>(page, name), QStringLiteral("sumValue"))->text();
}

} // namespace

class TestPatientFileWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // With no procedures "إضافة" does nothing; a procedure made through "إجراء جديد" becomes the
    // choice with its default price; an empty quantity reads 1 and an unreadable price 0.
    void itemDialog()
    {
        BillingFixture clinic;
        clinic.sql().exec(QStringLiteral("DELETE FROM procedures"));   // the seed's catalogue
        InvoiceItemDialog dialog(clinic.repo());
        dialog.show();
        auto* procedures = child<QComboBox>(&dialog, QStringLiteral("procedureCombo"));
        auto* add = child<QPushButton>(&dialog, QStringLiteral("addButton"));
        QTRY_VERIFY(add->isEnabled());
        click(&dialog, QStringLiteral("addButton"));
        QVERIFY(dialog.isVisible() && !dialog.item());

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("createProcedureDialog"), [](QDialog* create) {
            type(create, QStringLiteral("procedureNameField"), QStringLiteral("  حشوة  "));
            type(create, QStringLiteral("procedurePriceField"), QStringLiteral("75.5"));
            click(create, QStringLiteral("saveButton"));
        });
        click(&dialog, QStringLiteral("newProcedureButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(clinic.count(QStringLiteral("procedures")), 1);
        QCOMPARE(procedures->currentText(), QStringLiteral("حشوة"));
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("priceField"))->text(), QStringLiteral("75.50"));

        // A second procedure made later leaves the choice where it was.
        clinic.repo().createProcedure(QStringLiteral("تبييض"), 300);
        dialog.load();
        QCOMPARE(procedures->count(), 2);
        QCOMPARE(procedures->currentText(), QStringLiteral("حشوة"));

        type(&dialog, QStringLiteral("qtyField"), QString());
        type(&dialog, QStringLiteral("priceField"), QStringLiteral("abc"));
        click(&dialog, QStringLiteral("addButton"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.item()->procedureName, QStringLiteral("حشوة"));
        QCOMPARE(dialog.item()->qty, 1.0);
        QCOMPARE(dialog.item()->price, 0.0);
        QVERIFY(!dialog.item()->labOrder);
    }

    // A refused procedure keeps the new-procedure dialog open with its reason.
    void newProcedureRefused()
    {
        BillingFixture clinic;
        clinic.failOn(QStringLiteral("BEFORE INSERT ON procedures"));
        CreateProcedureDialog dialog(clinic.repo());
        dialog.show();
        type(&dialog, QStringLiteral("procedureNameField"), QStringLiteral("حشوة"));
        click(&dialog, QStringLiteral("saveButton"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!Snackbar::currentMessage(&dialog).isEmpty());
        QVERIFY(child<QPushButton>(&dialog, QStringLiteral("saveButton"))->isEnabled());
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("procedureNameField"))->text(), QStringLiteral("حشوة"));
    }

    // Without a laboratory, a work type or a cost above 0 "إضافة" does nothing; with all three
    // it gives a line of quantity 1 priced at the cost, named after the work and the laboratory.
    void labOrderItemDialog()
    {
        BillingFixture clinic;
        {
            clinic.sql().exec(QStringLiteral("DELETE FROM labs"));
            LabOrderFromInvoiceDialog empty(clinic.repo());
            empty.show();
            QTRY_VERIFY(child<QPushButton>(&empty, QStringLiteral("addButton"))->isEnabled());
            QCOMPARE(child<QComboBox>(&empty, QStringLiteral("labCombo"))->count(), 0);
            type(&empty, QStringLiteral("workTypeField"), QStringLiteral("زركونيوم"));
            type(&empty, QStringLiteral("costField"), QStringLiteral("400"));
            click(&empty, QStringLiteral("addButton"));
            QVERIFY(empty.isVisible() && !empty.item());
        }
        const qint64 labId = clinic.addLab(QStringLiteral("معمل الأمل"), QString(), QStringLiteral("LAB-0007"));
        LabOrderFromInvoiceDialog dialog(clinic.repo());
        dialog.show();
        QTRY_VERIFY(child<QPushButton>(&dialog, QStringLiteral("addButton"))->isEnabled());
        QCOMPARE(child<QComboBox>(&dialog, QStringLiteral("labCombo"))->currentText(), QStringLiteral("LAB-0007 • معمل الأمل"));
        for (const auto& [work, cost] : {std::pair{QStringLiteral(" زركونيوم "), QStringLiteral("0")},
                                         std::pair{QStringLiteral("  "), QStringLiteral("400")},
                                         std::pair{QStringLiteral("زركونيوم"), QStringLiteral("abc")}}) {
            type(&dialog, QStringLiteral("workTypeField"), work);
            type(&dialog, QStringLiteral("costField"), cost);
            click(&dialog, QStringLiteral("addButton"));
            QVERIFY(dialog.isVisible() && !dialog.item());
        }
        type(&dialog, QStringLiteral("workTypeField"), QStringLiteral(" زركونيوم "));
        type(&dialog, QStringLiteral("costField"), QStringLiteral("400"));
        child<QPlainTextEdit>(&dialog, QStringLiteral("noteField"))->setPlainText(QStringLiteral(" لون A2 "));
        click(&dialog, QStringLiteral("addButton"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const ClinicRepo::LineItem item = *dialog.item();
        QCOMPARE(item.procedureName, QStringLiteral("طلب معمل: زركونيوم - معمل الأمل"));
        QCOMPARE(item.qty, 1.0);
        QCOMPARE(item.price, 400.0);
        QCOMPARE(item.labOrder->labId, labId);
        QCOMPARE(item.labOrder->workType, QStringLiteral("زركونيوم"));
        QCOMPARE(item.labOrder->cost, 400.0);
        QCOMPARE(item.labOrder->note, QStringLiteral("لون A2"));
    }

    // The summary follows the lines, the discount and the tax rate; a discount above the subtotal
    // shows and saves a total of 0.00; "حفظ الفاتورة" needs a line; lines added through both
    // dialogs are written with the lab order the second one carries.
    void invoiceEditor()
    {
        BillingFixture clinic;
        PageHost host;
        QVERIFY(InvoiceCreateScreen::open(host.opener, clinic.repo(), clinic.patientId, clinic.caseId,
                                          QStringLiteral(" د. سامي "), {line(QStringLiteral("كشف"), 1, 100)}, host.onClosed()));
        QWidget* page = host.stack.top();
        QCOMPARE(page->objectName(), QStringLiteral("invoiceCreateScreen"));
        QCOMPARE(child<QLineEdit>(page, QStringLiteral("doctorField"))->text(), QStringLiteral("د. سامي"));
        auto* save = child<QToolButton>(page, QStringLiteral("saveInvoiceAction"));
        QVERIFY(save->isEnabled());

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("invoiceItemDialog"), [](QDialog* dialog) {
            QTRY_VERIFY(child<QPushButton>(dialog, QStringLiteral("addButton"))->isEnabled());
            type(dialog, QStringLiteral("qtyField"), QStringLiteral("2"));
            type(dialog, QStringLiteral("priceField"), QStringLiteral("50"));
            click(dialog, QStringLiteral("addButton"));
        });
        click(page, QStringLiteral("addItemButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        driver.whenOpens(QStringLiteral("labOrderItemDialog"), [](QDialog* dialog) {
            QTRY_VERIFY(child<QPushButton>(dialog, QStringLiteral("addButton"))->isEnabled());
            type(dialog, QStringLiteral("workTypeField"), QStringLiteral("تاج"));
            type(dialog, QStringLiteral("costField"), QStringLiteral("300"));
            click(dialog, QStringLiteral("addButton"));
        });
        click(page, QStringLiteral("addLabOrderButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(child<QLabel>(page, QStringLiteral("itemCount"))->text(), QStringLiteral("عدد البنود: 3"));
        QCOMPARE(sumText(page, QStringLiteral("subtotalSum")), QStringLiteral("500.00"));

        type(page, QStringLiteral("taxRateField"), QStringLiteral("15"));
        QCOMPARE(sumText(page, QStringLiteral("taxSum")), QStringLiteral("75.00"));
        QCOMPARE(sumText(page, QStringLiteral("totalSum")), QStringLiteral("575.00"));
        type(page, QStringLiteral("discountField"), QStringLiteral("600"));
        QCOMPARE(sumText(page, QStringLiteral("discountSum")), QStringLiteral("600.00"));
        QCOMPARE(sumText(page, QStringLiteral("taxSum")), QStringLiteral("0.00"));
        QCOMPARE(sumText(page, QStringLiteral("totalSum")), QStringLiteral("0.00"));

        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(host.results, QList<bool>{true});
        QCOMPARE(host.stack.top(), host.opener);
        const Row invoice = clinic.sql().row(QStringLiteral("SELECT * FROM invoices"));
        QCOMPARE(number(invoice, QStringLiteral("subtotal")), 500.0);
        QCOMPARE(number(invoice, QStringLiteral("discount")), 600.0);
        QCOMPARE(number(invoice, QStringLiteral("total")), 0.0);
        QCOMPARE(clinic.count(QStringLiteral("invoice_items")), 3);
        const Row order = clinic.sql().row(QStringLiteral("SELECT * FROM lab_orders"));
        QCOMPARE(text(order, QStringLiteral("work_type")), QStringLiteral("تاج"));
        QCOMPARE(integer(order, QStringLiteral("invoice_id")), integer(invoice, QStringLiteral("id")));
    }

    // Removing the last line disables the save; a refused write keeps the page as typed with
    // its reason shown; the back action closes with false.
    void invoiceEditorRefusedAndLeft()
    {
        BillingFixture clinic;
        PageHost host;
        InvoiceCreateScreen::open(host.opener, clinic.repo(), clinic.patientId, clinic.caseId, QString(),
                                  {line(QStringLiteral("كشف"), 1, 100)}, host.onClosed());
        QWidget* page = host.stack.top();
        auto* save = child<QToolButton>(page, QStringLiteral("saveInvoiceAction"));
        click(page, QStringLiteral("lineAction0"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(child<QLabel>(page, QStringLiteral("itemCount"))->text(), QStringLiteral("عدد البنود: 0"));

        InvoiceCreateScreen::open(host.opener, clinic.repo(), clinic.patientId, clinic.caseId, QString(),
                                  {line(QStringLiteral("كشف"), 1, 100)}, host.onClosed());
        page = host.stack.top();
        type(page, QStringLiteral("discountField"), QStringLiteral("10"));
        clinic.failOn(QStringLiteral("BEFORE INSERT ON invoice_items"));
        click(page, QStringLiteral("saveInvoiceAction"));
        QCOMPARE(host.stack.top(), page);
        QVERIFY(!Snackbar::currentMessage(page).isEmpty());
        QVERIFY(child<QToolButton>(page, QStringLiteral("saveInvoiceAction"))->isEnabled());
        QCOMPARE(child<QLineEdit>(page, QStringLiteral("discountField"))->text(), QStringLiteral("10"));
        QCOMPARE(clinic.count(QStringLiteral("invoices")), 0);
        QVERIFY(host.results.isEmpty());

        click(page, QStringLiteral("backButton"));
        QCOMPARE(host.results, QList<bool>{false});
    }
};

QTEST_MAIN(TestPatientFileWork)
#include "tst_patient_file_work.moc"
