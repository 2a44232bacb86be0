// The day's work in a patient's file: the item and lab-order item dialogs, the invoice and visit
// editors, and the tabs of invoices, receipts, visits, lab orders and the statement, driven
// offscreen and checked in the database.

#include "support/billing_fixture.h"
#include "modal_driver.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "core/repo/fixed_words.h"
#include "ui/screens/patient_detail/create_procedure_dialog.h"
#include "ui/screens/patient_detail/document_lines.h"
#include "ui/screens/patient_detail/invoice_create_screen.h"
#include "ui/screens/patient_detail/invoice_view_dialog.h"
#include "ui/screens/patient_detail/lab_order_lines.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_detail/patient_file_tab.h"
#include "ui/screens/patient_detail/visit_view_dialog.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/row_table.h"
#include "ui/screens/patient_detail/invoice_item_dialog.h"
#include "ui/screens/patient_detail/procedure_choice.h"
#include "ui/screens/patient_detail/lab_order_request_dialog.h"
#include "ui/screens/patient_detail/visit_create_screen.h"
#include "ui/widgets/switch_button.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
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

// A patient's file opened over a placeholder page, showing the tab labelled `label`.
struct OpenFile : PageHost {
    OpenFile(ClinicRepo& repo, qint64 patientId, const QString& label)
    {
        PatientDetailScreen::open(opener, repo, patientId);
        screen = qobject_cast<PatientDetailScreen*>(stack.top());
        QTRY_VERIFY(screen->tabs());
        showTab(label);
    }
    void showTab(const QString& label)
    {
        QTabWidget* tabs = screen->tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == label)
                tabs->setCurrentIndex(i);
        }
        QCOMPARE(tabs->tabText(tabs->currentIndex()), label);
    }
    PatientFileTab* tab() const { return qobject_cast<PatientFileTab*>(screen->tabs()->currentWidget()); }
    // The cards of the tab in view, once read.
    CardListView* list() const
    {
        auto* view = tab()->findChild<CardListView*>();
        return QTest::qWaitFor([&] { return view->state() != CardListView::State::Loading; }) ? view : nullptr;
    }
    CardText card(int row) const
    {
        return list()->model()->index(row).data(CardListModel::CardRole).value<CardText>();
    }
    // Clicks the card at `row` of the tab in view.
    void clickCard(int row) const { test::clickCard(list(), row); }
    QString balance() const { return child<QLabel>(screen, QStringLiteral("patientBalance"))->text(); }
    // The file has been built anew (after a change) and shows its patient again.
    bool reloadedSince(int generation) const
    {
        return QTest::qWaitFor([&] { return screen->generation() > generation && screen->tabs(); });
    }
    QPointer<PatientDetailScreen> screen;
};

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
        dialog.findChild<ProcedureChoice*>()->load();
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
            LabOrderRequestDialog empty(clinic.repo());
            empty.show();
            QVERIFY(!child<QPushButton>(&empty, QStringLiteral("addButton"))->isEnabled());
            QCOMPARE(child<QComboBox>(&empty, QStringLiteral("labCombo"))->count(), 0);
            type(&empty, QStringLiteral("workTypeField"), QStringLiteral("زركونيوم"));
            type(&empty, QStringLiteral("costField"), QStringLiteral("400"));
            click(&empty, QStringLiteral("addButton"));
            QVERIFY(empty.isVisible() && !empty.item());
        }
        const qint64 labId = clinic.addLab(QStringLiteral("معمل الأمل"), QString(), QStringLiteral("LAB-0007"));
        LabOrderRequestDialog dialog(clinic.repo());
        dialog.show();
        auto* labs = child<QComboBox>(&dialog, QStringLiteral("labCombo"));
        QCOMPARE(labs->currentIndex(), -1);
        QVERIFY(!child<QPushButton>(&dialog, QStringLiteral("addButton"))->isEnabled());
        QTest::keyClick(labs, Qt::Key_Down);
        QVERIFY(child<QPushButton>(&dialog, QStringLiteral("addButton"))->isEnabled());
        QCOMPARE(labs->currentText(), nameWithCode(QStringLiteral("معمل الأمل"), QStringLiteral("LAB-0007")));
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
        test::typeInto(child<QPlainTextEdit>(&dialog, QStringLiteral("noteField")), QStringLiteral(" لون A2 "));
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
            QTest::keyClick(child<QComboBox>(dialog, QStringLiteral("labCombo")), Qt::Key_Down);   // no laboratory is chosen at first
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

    // Lines seeded from the plan show the quantity in its plain form and the price as an amount,
    // as the invoice editor does, and a lab-order line is marked;
    // with the switch off the visit is recorded without an invoice, its lab order still placed.
    void visitEditor()
    {
        BillingFixture clinic;
        PageHost host;
        ClinicRepo::LineItem crown = line(QStringLiteral("طلب معمل: تاج - معمل النور"), 1, 300);
        crown.labOrder = labRequest(clinic.labId, QStringLiteral("تاج"), 300);
        VisitCreateScreen::open(host.opener, clinic.repo(), clinic.patientId, clinic.caseId, {QStringLiteral("د. سامي"), std::nullopt},
                                {line(QStringLiteral("كشف"), 1, 150), crown}, host.onClosed());
        QWidget* page = host.stack.top();
        auto* lines = child<DocumentLineList>(page, QStringLiteral("draftLines"));
        QCOMPARE(lines->lines().at(0).subtitle, QStringLiteral("الكمية: 1.0  •  السعر: 150.00"));
        QCOMPARE(lines->lines().at(1).subtitle, QStringLiteral("الكمية: 1.0  •  السعر: 300.00 • طلب معمل"));
        auto* autoInvoice = child<SwitchButton>(page, QStringLiteral("autoInvoiceSwitch"));
        QVERIFY(autoInvoice->isChecked());
        QTest::mouseClick(autoInvoice, Qt::LeftButton);
        QVERIFY(!autoInvoice->isChecked());
        test::typeInto(child<QPlainTextEdit>(page, QStringLiteral("noteField")), QStringLiteral(" متابعة "));
        auto* save = child<QPushButton>(page, QStringLiteral("saveButton"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);   // a double press records one visit
        QCOMPARE(host.results, QList<bool>{true});
        QCOMPARE(clinic.count(QStringLiteral("visits")), 1);

        const Row visit = clinic.sql().row(QStringLiteral("SELECT * FROM visits"));
        QVERIFY(visit.value(QStringLiteral("invoice_id")).isNull());
        QCOMPARE(text(visit, QStringLiteral("note")), QStringLiteral("متابعة"));
        QCOMPARE(clinic.count(QStringLiteral("visit_items")), 2);
        QCOMPARE(clinic.count(QStringLiteral("invoices")), 0);
        QCOMPARE(clinic.count(QStringLiteral("lab_orders"), QStringLiteral("visit_id = ?"), {visit.value(QStringLiteral("id"))}), 1);
    }

    // Removing the last line disables "حفظ"; "إلغاء" closes with false and records nothing.
    void visitEditorEmptiedAndCancelled()
    {
        BillingFixture clinic;
        PageHost host;
        VisitCreateScreen::open(host.opener, clinic.repo(), clinic.patientId, clinic.caseId, {},
                                {line(QStringLiteral("كشف"), 1, 150)}, host.onClosed());
        QWidget* page = host.stack.top();
        auto* save = child<QPushButton>(page, QStringLiteral("saveButton"));
        QVERIFY(save->isEnabled());
        click(page, QStringLiteral("lineAction0"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(child<QLabel>(page, QStringLiteral("linesEmpty"))->text(), QStringLiteral("أضف إجراءات للجلسة"));
        click(page, QStringLiteral("cancelButton"));
        QCOMPARE(host.results, QList<bool>{false});
        QCOMPARE(clinic.count(QStringLiteral("visits")), 0);
    }

    // A tab reads its list only once shown; a reload keeps the tabs and the one shown.
    void tabsReadWhenShown()
    {
        BillingFixture clinic;
        OpenFile file(clinic.repo(), clinic.patientId, QStringLiteral("جلسات"));
        QTRY_COMPARE(file.tab()->reads(), 1);
        QTabWidget* tabs = file.screen->tabs();
        const auto reads = [&](const QString& name) { return tabs->findChild<PatientFileTab*>(name)->reads(); };
        QCOMPARE(reads(QStringLiteral("invoicesTab")), 0);
        QCOMPARE(reads(QStringLiteral("statementTab")), 0);
        file.showTab(QStringLiteral("كشف حساب"));
        QTRY_COMPARE(reads(QStringLiteral("statementTab")), 1);
        QCOMPARE(reads(QStringLiteral("visitsTab")), 1);

        const int generation = file.screen->generation();
        file.screen->reload();
        QVERIFY(file.reloadedSince(generation));
        // The same tabs read again: the one in view at once, the others when next shown.
        QCOMPARE(file.screen->tabs(), tabs);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("كشف حساب"));
        QTRY_COMPARE(reads(QStringLiteral("statementTab")), 2);
        QCOMPARE(reads(QStringLiteral("visitsTab")), 1);
        QCOMPARE(reads(QStringLiteral("invoicesTab")), 0);
        file.showTab(QStringLiteral("جلسات"));
        QTRY_COMPARE(reads(QStringLiteral("visitsTab")), 2);
    }

    // "إضافة سند قبض" is enabled only while more than 0.0001 remains; an overpaid invoice shows 0.00.
    void invoiceViewRemaining_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<bool>("canAdd");
        QTest::newRow("unpaid") << 0.0 << QStringLiteral("300.00") << true;
        QTest::newRow("part paid") << 299.99 << QStringLiteral("0.01") << true;
        QTest::newRow("paid up") << 300.0 << QStringLiteral("0.00") << false;
        QTest::newRow("overpaid") << 450.0 << QStringLiteral("0.00") << false;
    }

    void invoiceViewRemaining()
    {
        QFETCH(double, paid);
        QFETCH(QString, remaining);
        QFETCH(bool, canAdd);
        BillingFixture clinic;
        const qint64 invoiceId = clinic.repo().createInvoice(clinic.patientId, clinic.caseId, QString(), QString(),
                                                             {line(QStringLiteral("تاج"), 1, 300)}, 0, 0);
        if (paid > 0)
            clinic.repo().createReceipt(clinic.patientId, paid, words::kCash, QString(), std::nullopt, invoiceId);
        InvoiceViewDialog view(clinic.repo(), clinic.repo().getInvoice(invoiceId), clinic.repo().invoiceItems(invoiceId), {});
        QCOMPARE(sumText(&view, QStringLiteral("paidSum")), moneyText(paid));
        QCOMPARE(sumText(&view, QStringLiteral("remainingSum")), remaining);
        QCOMPARE(child<QPushButton>(&view, QStringLiteral("addReceiptButton"))->isEnabled(), canAdd);
    }

    // From the invoices tab: the card, the view with its lines in the plain number form, a
    // payment of what remains recorded against the invoice (the file and its header read again
    // while the view stays open), and "استلام" of the invoice's lab order.
    void invoicesTabPaymentAndOrder()
    {
        BillingFixture clinic;
        ClinicRepo::LineItem crown = line(QStringLiteral("طلب معمل: تاج - معمل النور"), 1, 250);
        crown.labOrder = labRequest(clinic.labId, QStringLiteral("تاج"), 250);
        const qint64 invoiceId = clinic.repo().createInvoice(clinic.patientId, clinic.caseId, QString(), QString(),
                                                             {line(QStringLiteral("كشف"), 2, 25), crown}, 0, 0);
        clinic.repo().createReceipt(clinic.patientId, 100, words::kCash, QString(), std::nullopt, invoiceId);
        const QString invNo = text(clinic.repo().getInvoice(invoiceId), QStringLiteral("inv_no"));

        OpenFile file(clinic.repo(), clinic.patientId, QStringLiteral("فواتير"));
        QCOMPARE(file.list()->model()->rowCount(), 1);
        QCOMPARE(file.card(0).title.left(invNo.size()), invNo);
        QCOMPARE(file.card(0).subtitle, QStringLiteral("خطة العلاج: خطة تقويم • الجلسة: - • الطبيب: د. سامي"));
        QCOMPARE(file.card(0).trailing, QStringLiteral("300.00"));

        const int generation = file.screen->generation();
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("invoiceViewDialog"), [&](QDialog* view) {
            QCOMPARE(child<DocumentLineList>(view, QStringLiteral("invoiceItemLines"))->lines().at(0).subtitle,
                     QStringLiteral("الكمية: 2.0  •  السعر: 25.00"));
            ModalDriver receipt;
            receipt.whenOpens(QStringLiteral("receiptDialog"), [](QDialog* dialog) {
                QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("receiptAmountField"))->text(), QStringLiteral("200.00"));
                click(dialog, QStringLiteral("saveButton"));
            });
            click(view, QStringLiteral("addReceiptButton"));
            QVERIFY(receipt.dialogSeen() && !receipt.timedOut());
            QCOMPARE(sumText(view, QStringLiteral("remainingSum")), QStringLiteral("0.00"));
            QVERIFY(!child<QPushButton>(view, QStringLiteral("addReceiptButton"))->isEnabled());
            QCOMPARE(child<DocumentLineList>(view, QStringLiteral("invoiceReceiptLines"))->lines().size(), 2);
            QVERIFY(file.reloadedSince(generation));

            child<QTabWidget>(view, QStringLiteral("invoiceTabs"))->setCurrentIndex(2);
            auto* orders = child<DocumentLineList>(view, QStringLiteral("labOrderLines"));
            QTRY_COMPARE(orders->lines().size(), 1);
            QVERIFY(child<QPushButton>(orders, QStringLiteral("lineAction0"))->isEnabled());
            click(orders, QStringLiteral("lineAction0"));
            QTRY_VERIFY(orders->lines().size() == 1 && !orders->lines().at(0).actionEnabled);
            click(view, QStringLiteral("closeButton"));
        });
        file.clickCard(0);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(clinic.count(QStringLiteral("receipts"), QStringLiteral("invoice_id = ? AND amount = 200"), {invoiceId}), 1);
        QCOMPARE(text(clinic.sql().row(QStringLiteral("SELECT status FROM lab_orders")), QStringLiteral("status")), words::kOrderReceived);
        QCOMPARE(clinic.repo().patientBalance(clinic.patientId), 0.0);
        // The file outlived the view it opened and shows what was recorded there.
        QVERIFY(file.screen && file.list());
        QTRY_COMPARE(file.balance(), QStringLiteral("0.00"));
        file.showTab(QStringLiteral("قبض"));
        QCOMPARE(file.list()->model()->rowCount(), 2);
    }

    // From a visit card, clicked: an order received with "استلام" and another placed with "طلب
    // معمل من الجلسة" while the view is open, then "إغلاق". The file outlives the view and lists
    // the visit with its grown invoice.
    void visitsTabReceiveAndOrder()
    {
        BillingFixture clinic;
        ClinicRepo::LineItem crown = line(QStringLiteral("طلب معمل: تاج - معمل النور"), 1, 300);
        crown.labOrder = labRequest(clinic.labId, QStringLiteral("تاج"), 300);
        clinic.repo().createVisit(clinic.patientId, clinic.caseId, QString(), QString(), {crown}, true);
        OpenFile file(clinic.repo(), clinic.patientId, QStringLiteral("جلسات"));
        QCOMPARE(file.card(0).trailing, QStringLiteral("300.00"));

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("visitViewDialog"), [&](QDialog* view) {
            auto* orders = child<DocumentLineList>(view, QStringLiteral("labOrderLines"));
            QTRY_COMPARE(orders->lines().size(), 1);
            click(orders, QStringLiteral("lineAction0"));   // "استلام"
            QTRY_VERIFY(orders->lines().size() == 1 && !orders->lines().at(0).actionEnabled);
            ModalDriver order;
            order.whenOpens(QStringLiteral("labOrderItemDialog"), [](QDialog* dialog) {
                auto* labs = child<QComboBox>(dialog, QStringLiteral("labCombo"));
                QTRY_VERIFY(labs->count() > 0);
                labs->setFocus();
                QTest::keyClick(labs, Qt::Key_Down);   // the one laboratory, chosen or not before
                type(dialog, QStringLiteral("workTypeField"), QStringLiteral("جسر"));
                type(dialog, QStringLiteral("costField"), QStringLiteral("500"));
                click(dialog, QStringLiteral("addButton"));
            });
            click(view, QStringLiteral("orderFromVisitButton"));
            QVERIFY(order.dialogSeen() && !order.timedOut());
            QTRY_COMPARE(orders->lines().size(), 2);
            click(view, QStringLiteral("closeButton"));
        });
        file.clickCard(0);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(clinic.count(QStringLiteral("lab_orders")), 2);
        QCOMPARE(clinic.count(QStringLiteral("lab_orders"), QStringLiteral("status = ?"), {words::kOrderReceived}), 1);
        const double invoiced = number(clinic.sql().row(QStringLiteral("SELECT total FROM invoices")), QStringLiteral("total"));
        QVERIFY(invoiced > 300);
        QVERIFY(file.screen && file.list());
        QTRY_COMPARE(file.card(0).trailing, moneyText(invoiced));
        QTRY_COMPARE(file.balance(), moneyText(clinic.repo().patientBalance(clinic.patientId)));
    }

    // "جلسة جديدة" on a plan whose items are all cancelled opens the editor with "حفظ" disabled;
    // a visit recorded there reloads the file, and a visit without an invoice reads "بدون".
    void visitsTab()
    {
        BillingFixture clinic;
        clinic.addPlanItem(clinic.caseId, QStringLiteral("خلع"), 1, 200, words::kCancelled);
        OpenFile file(clinic.repo(), clinic.patientId, QStringLiteral("جلسات"));
        QCOMPARE(file.list()->state(), CardListView::State::Empty);
        click(file.tab(), QStringLiteral("newVisitButton"));
        QWidget* page = file.stack.top();
        QCOMPARE(page->objectName(), QStringLiteral("visitCreateScreen"));
        QCOMPARE(child<QLineEdit>(page, QStringLiteral("doctorField"))->text(), QStringLiteral("د. سامي"));
        QVERIFY(!child<QPushButton>(page, QStringLiteral("saveButton"))->isEnabled());
        click(page, QStringLiteral("cancelButton"));
        QCOMPARE(file.stack.top(), file.screen.data());

        clinic.repo().createVisit(clinic.patientId, clinic.caseId, QString(), QString(), {line(QStringLiteral("كشف"), 1, 80)}, false);
        clinic.addPlanItem(clinic.caseId, QStringLiteral("تنظيف"), 1, 150);
        click(file.tab(), QStringLiteral("newVisitButton"));
        page = file.stack.top();
        const int generation = file.screen->generation();
        click(page, QStringLiteral("saveButton"));
        QVERIFY(file.reloadedSince(generation));
        QCOMPARE(file.list()->model()->rowCount(), 2);
        QVERIFY(file.card(0).subtitle.startsWith(QStringLiteral("خطة العلاج: خطة تقويم • الفاتورة: INV-")));
        // The plan's items not performed yet: the new one only; the earlier visit's line is done
        // and is not performed (nor billed) a second time.
        QCOMPARE(file.card(0).trailing, QStringLiteral("150.00"));
        QVERIFY(file.card(1).subtitle.startsWith(QStringLiteral("خطة العلاج: خطة تقويم • الفاتورة: بدون • الطبيب: ")));
        QCOMPARE(file.card(1).trailing, QString());
        QCOMPARE(clinic.repo().patientBalance(clinic.patientId), 150.0);
    }

    // A lab order from a visit without an invoice makes one: the order is listed with its number
    // and the facts show the new invoice and its value; an order already received cannot be
    // received again.
    void visitViewOrder()
    {
        BillingFixture clinic;
        const qint64 visitId = clinic.repo().createVisit(clinic.patientId, clinic.caseId, QString(), QString(),
                                                         {line(QStringLiteral("كشف"), 1, 80)}, false);
        int fileChanges = 0;
        VisitViewDialog view(clinic.repo(), clinic.repo().getVisit(visitId), clinic.repo().visitItems(visitId),
                             [&] { ++fileChanges; });
        view.show();
        auto* orders = child<DocumentLineList>(&view, QStringLiteral("labOrderLines"));
        QTRY_COMPARE(child<QLabel>(orders, QStringLiteral("linesEmpty"))->isVisible(), true);
        QCOMPARE(child<DocumentLineList>(&view, QStringLiteral("visitItemLines"))->lines().at(0).subtitle,
                 QStringLiteral("الكمية: 1.0  •  السعر: 80.00"));

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("labOrderItemDialog"), [](QDialog* dialog) {
            QTest::keyClick(child<QComboBox>(dialog, QStringLiteral("labCombo")), Qt::Key_Down);   // no laboratory is chosen at first
            type(dialog, QStringLiteral("workTypeField"), QStringLiteral("جسر"));
            type(dialog, QStringLiteral("costField"), QStringLiteral("500"));
            click(dialog, QStringLiteral("addButton"));
        });
        click(&view, QStringLiteral("orderFromVisitButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(fileChanges, 1);
        const Row visit = clinic.repo().getVisit(visitId);
        QVERIFY(!text(visit, QStringLiteral("invoice_no")).isEmpty());
        QTRY_COMPARE(orders->lines().size(), 1);
        QVERIFY(orders->lines().at(0).subtitle.endsWith(QStringLiteral(" • الفاتورة: ") + text(visit, QStringLiteral("invoice_no"))));
        // The view shows the invoice the order made, and its value, at once.
        const QString facts = child<QLabel>(&view, QStringLiteral("visitFacts"))->text();
        QVERIFY2(!facts.contains(QStringLiteral("لم تنشأ فاتورة")) && facts.contains(QStringLiteral("قيمة الفاتورة: 500.00")), qPrintable(facts));

        clinic.sql().exec(QStringLiteral("UPDATE lab_orders SET status = ?"), {words::kOrderReceived});
        view.findChild<LabOrderLines*>()->reload();
        QTRY_VERIFY(orders->lines().size() == 1 && !orders->lines().at(0).actionEnabled);
    }

    // "طلب معمل من الجلسة" on a visit whose invoice has a receipt against it: the dialog says the
    // invoice is paid in part and offers a new invoice (chosen unless told) or adding to it.
    // Left as offered, the held invoice stays as it is; "إضافة إلى الفاتورة" clicked, it grows.
    // The plan keeps its one line for the crown.
    void visitViewOrderOnAPaidInvoice()
    {
        BillingFixture clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 crown = clinic.addPlanItem(clinic.caseId, QStringLiteral("تاج زيركون"), 1, 1410);
        clinic.sql().exec(QStringLiteral("UPDATE treatment_plan_items SET tooth_no = '11' WHERE id = ?"), {crown});
        const qint64 visitId = repo.createVisit(clinic.patientId, clinic.caseId, QString(), QString(),
                                                repo.treatmentPlanItemsStillOpen(clinic.caseId, ClinicRepo::PlanDocument::Visit), true);
        const qint64 held = integer(repo.getVisit(visitId), QStringLiteral("invoice_id"));
        repo.createReceipt(clinic.patientId, 1000, QString(), QString(), std::nullopt, held);
        VisitViewDialog view(repo, repo.getVisit(visitId), repo.visitItems(visitId), [] {});
        view.show();

        const auto orderThrough = [&](bool addToHeld) {
            ModalDriver driver;
            driver.whenOpens(QStringLiteral("labOrderItemDialog"), [addToHeld](QDialog* dialog) {
                const QString notice = child<QLabel>(dialog, QStringLiteral("heldInvoiceNotice"))->text();
                QVERIFY2(notice.contains(QStringLiteral("INV-000001")) && notice.contains(QStringLiteral("مدفوعة جزئياً")),
                         qPrintable(notice));
                QVERIFY(child<QRadioButton>(dialog, QStringLiteral("newInvoiceChoice"))->isChecked());
                auto* labs = child<QComboBox>(dialog, QStringLiteral("labCombo"));
                labs->setFocus();
                QTest::keyClick(labs, Qt::Key_Down);
                type(dialog, QStringLiteral("workTypeField"), QStringLiteral("تاج زيركون للسن 11"));
                type(dialog, QStringLiteral("costField"), QStringLiteral("600"));
                if (addToHeld)
                    click(dialog, QStringLiteral("addToInvoiceChoice"));
                click(dialog, QStringLiteral("addButton"));
            });
            click(&view, QStringLiteral("orderFromVisitButton"));
            QVERIFY(driver.dialogSeen() && !driver.timedOut());
        };

        orderThrough(false);
        QCOMPARE(clinic.count(QStringLiteral("invoices")), 2);
        QCOMPARE(number(clinic.rowOf(QStringLiteral("invoices"), held), QStringLiteral("total")), 1410.0);
        orderThrough(true);
        QCOMPARE(clinic.count(QStringLiteral("invoices")), 2);
        QCOMPARE(number(clinic.rowOf(QStringLiteral("invoices"), held), QStringLiteral("total")), 2010.0);
        QCOMPARE(clinic.count(QStringLiteral("lab_orders")), 2);
        QCOMPARE(repo.patientBalance(clinic.patientId), 1610.0);
        QCOMPARE(repo.listTreatmentPlanItems(clinic.caseId).size(), 1);
    }

    // The lab tab: "-" for an order placed by hand, the visit and invoice numbers for one placed
    // from a visit; the current status in the sheet changes nothing; another one is stored and
    // the file read again; a refused change tells its reason and leaves the tab as it was.
    void labsTabStatus()
    {
        BillingFixture clinic;
        clinic.repo().createLabOrder(clinic.patientId, clinic.labId, QStringLiteral("تقويم"), 120, true, QString(), QString(),
                                     clinic.caseId);
        ClinicRepo::LineItem crown = line(QStringLiteral("طلب معمل: تاج - معمل النور"), 1, 300);
        crown.labOrder = labRequest(clinic.labId, QStringLiteral("تاج"), 300);
        clinic.repo().createVisit(clinic.patientId, clinic.caseId, QString(), QString(), {crown}, true);
        OpenFile file(clinic.repo(), clinic.patientId, QStringLiteral("معمل"));
        QCOMPARE(file.list()->model()->rowCount(), 2);
        QVERIFY(file.card(0).subtitle.contains(QStringLiteral("  •  الجلسة: VIS-000001  •  الفاتورة: INV-000001")));
        QCOMPARE(file.card(1).subtitle, QStringLiteral("المعمل: معمل النور  •  الحالة: مرسل  •  الجلسة: -  •  الفاتورة: -"));

        const auto choose = [&](int choice) {
            ModalDriver driver;
            driver.whenOpens(QStringLiteral("bottomSheet"), [choice](QDialog* sheet) {
                QCOMPARE(child<QLabel>(sheet, QStringLiteral("sheetHeading"))->text(), QStringLiteral("تغيير حالة LABO-000001"));
                click(sheet, QStringLiteral("sheetChoice%1").arg(choice));
            });
            file.clickCard(1);
            QVERIFY(driver.dialogSeen() && !driver.timedOut());
        };
        const int logBefore = clinic.count(QStringLiteral("activity_log"));
        int generation = file.screen->generation();
        choose(0);   // "مرسل", as it is
        QCOMPARE(clinic.count(QStringLiteral("activity_log")), logBefore);
        QCOMPARE(file.screen->generation(), generation);

        clinic.failOn(QStringLiteral("BEFORE UPDATE ON lab_orders"));
        choose(2);   // "ملغى", refused
        QVERIFY(!Snackbar::currentMessage(file.screen).isEmpty());
        QCOMPARE(file.screen->generation(), generation);
        QCOMPARE(file.card(1).subtitle.contains(QStringLiteral("الحالة: مرسل")), true);
        clinic.stopFailing();

        choose(1);   // "مستلم"
        QVERIFY(file.reloadedSince(generation));
        QTRY_COMPARE(file.card(1).subtitle.contains(QStringLiteral("الحالة: مستلم")), true);
    }

    // "طلب معمل" and "سند قبض" ask for the plan first: without one they show the plan message and
    // open nothing; with one the order and the receipt are recorded under it.
    void labAndReceiptUnderPlan()
    {
        BillingFixture clinic;
        const qint64 other = clinic.addPatient(QStringLiteral("بلا خطة"));
        {
            OpenFile file(clinic.repo(), other, QStringLiteral("معمل"));
            click(file.tab(), QStringLiteral("newLabOrderButton"));
            QCOMPARE(Snackbar::currentMessage(file.screen), QStringLiteral("أضف أولاً خطة علاج وحدِّد الطبيب المعالج"));
            QVERIFY(!ModalDriver::visibleDialog());
        }
        OpenFile file(clinic.repo(), clinic.patientId, QStringLiteral("معمل"));
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("planLabOrderDialog"), [](QDialog* dialog) {
            QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("doctorField"))->text(), QStringLiteral("د. سامي"));
            QVERIFY(!child<QPushButton>(dialog, QStringLiteral("saveButton"))->isEnabled());
            QTest::keyClick(child<QComboBox>(dialog, QStringLiteral("labCombo")), Qt::Key_Down);   // no laboratory is chosen at first
            QVERIFY(child<QPushButton>(dialog, QStringLiteral("saveButton"))->isEnabled());
            type(dialog, QStringLiteral("workTypeField"), QStringLiteral(" زركونيوم "));
            type(dialog, QStringLiteral("costField"), QStringLiteral("650"));
            click(dialog, QStringLiteral("billToPatientSwitch"));
            click(dialog, QStringLiteral("saveButton"));
        });
        int generation = file.screen->generation();
        click(file.tab(), QStringLiteral("newLabOrderButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QVERIFY(file.reloadedSince(generation));
        const Row order = clinic.sql().row(QStringLiteral("SELECT * FROM lab_orders"));
        QCOMPARE(integer(order, QStringLiteral("case_id")), clinic.caseId);
        QCOMPARE(integer(order, QStringLiteral("doctor_id")), clinic.doctorId);
        QCOMPARE(integer(order, QStringLiteral("bill_to_patient")), 0);
        QCOMPARE(text(order, QStringLiteral("work_type")), QStringLiteral("زركونيوم"));

        file.showTab(QStringLiteral("قبض"));
        QCOMPARE(file.list()->state(), CardListView::State::Empty);
        driver.whenOpens(QStringLiteral("receiptDialog"), [](QDialog* dialog) {
            type(dialog, QStringLiteral("receiptAmountField"), QStringLiteral("75"));
            click(dialog, QStringLiteral("saveButton"));
        });
        generation = file.screen->generation();
        click(file.tab(), QStringLiteral("newReceiptButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QVERIFY(file.reloadedSince(generation));
        QCOMPARE(file.list()->model()->rowCount(), 1);
        QCOMPARE(file.card(0).subtitle, QStringLiteral("كاش  •  فاتورة: "));
        QCOMPARE(file.card(0).trailing, QStringLiteral("75.00"));
        QCOMPARE(integer(clinic.sql().row(QStringLiteral("SELECT case_id FROM receipts")), QStringLiteral("case_id")), clinic.caseId);
    }

    // The statement as a table: its six columns, the amounts with two decimals, and a credit
    // balance shown negative; a patient without documents reads "لا يوجد حركات".
    void statementTab()
    {
        BillingFixture clinic;
        {
            OpenFile file(clinic.repo(), clinic.patientId, QStringLiteral("كشف حساب"));
            QTRY_VERIFY(child<QLabel>(file.tab(), QStringLiteral("statementEmpty"))->isVisible());
        }
        clinic.repo().createInvoice(clinic.patientId, clinic.caseId, QString(), QString(), {line(QStringLiteral("كشف"), 1, 100)}, 0, 0);
        clinic.repo().createReceipt(clinic.patientId, 40, words::kCash, QString());
        clinic.repo().createReceipt(clinic.patientId, 80, words::kBank, QString());
        clinic.sql().exec(QStringLiteral("UPDATE receipts SET dt = '2999-01-01 00:00:00'"));   // after the invoice
        OpenFile file(clinic.repo(), clinic.patientId, QStringLiteral("كشف حساب"));
        auto* table = child<RowTable>(file.tab(), QStringLiteral("statementTable"));
        QTRY_VERIFY(table->isVisible());
        RowTableModel* model = table->rowModel();
        QStringList headings;
        for (int c = 0; c < model->columnCount(); ++c)
            headings << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{QStringLiteral("تاريخ"), QStringLiteral("نوع"), QStringLiteral("مرجع"),
                                        QStringLiteral("مدين"), QStringLiteral("دائن"), QStringLiteral("رصيد")}));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->cellText(0, 1), QStringLiteral("فاتورة"));
        QCOMPARE(model->cellText(0, 3), QStringLiteral("100.00"));
        QCOMPARE(model->cellText(0, 4), QStringLiteral("0.00"));
        QCOMPARE(model->cellText(1, 5), QStringLiteral("60.00"));
        QVERIFY(model->cellText(2, 5).endsWith(QStringLiteral("-20.00")));
    }
};

QTEST_MAIN(TestPatientFileWork)
#include "tst_patient_file_work.moc"
