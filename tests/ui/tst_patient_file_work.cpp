// The day's work in a patient's file: the item and lab-order item dialogs, the invoice and visit
// editors, and the tabs of invoices, receipts, visits, lab orders and the statement, driven
// offscreen and checked in the database.

#include "support/billing_fixture.h"
#include "modal_driver.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/patient_detail/create_procedure_dialog.h"
#include "ui/screens/patient_detail/invoice_item_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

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
};

QTEST_MAIN(TestPatientFileWork)
#include "tst_patient_file_work.moc"
