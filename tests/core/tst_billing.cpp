// Invoices, receipts and the patient statement.

#include "support/billing_fixture.h"

#include "core/format/format.h"

#include <QtTest>

#include <cmath>

using namespace clinic;
using namespace Qt::StringLiterals;
using LineItem = ClinicRepo::LineItem;
using LineItems = ClinicRepo::LineItems;

// QTest carries the values of a data row through the meta-type system; this lets LineItems be a
// column that QFETCH can read back. The macro has to stand outside any namespace or class.
Q_DECLARE_METATYPE(ClinicRepo::LineItems)

class TestBilling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void invoiceMoney_data()
    {
        QTest::addColumn<LineItems>("items");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("taxRate");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        // 1 * 100 + 2 * 50 = 200; less the discount of 20 leaves 180; 15 % of that is 27, and 180
        // + 27 = 207. Taxing before the discount would give 30 instead.
        QTest::newRow("discount then tax") << LineItems{test::line(QStringLiteral("أ"), 1, 100), test::line(QStringLiteral("ب"), 2, 50)}
                                           << 20.0 << 15.0 << 200.0 << 27.0 << 207.0;
        // A discount of 80 on 50 takes the taxable amount to 0, not to -30, so tax and total are
        // 0. The discount itself is still stored as 80.
        QTest::newRow("discount above subtotal") << LineItems{test::line(QStringLiteral("أ"), 1, 50)} << 80.0 << 15.0 << 50.0
                                                 << 0.0 << 0.0;
        // The subtotal keeps the raw sum; the total is rounded.
        QTest::newRow("raw subtotal") << LineItems{test::line(QStringLiteral("أ"), 1, 0.1), test::line(QStringLiteral("ب"), 1, 0.1),
                                                   test::line(QStringLiteral("ج"), 1, 0.1)}
                                      << 0.0 << 0.0 << 0.1 + 0.1 + 0.1 << 0.0 << 0.3;
        // 5 % of 10.01 is 0.5005, which is stored as 0.50; the total is then 10.01 + 0.50 = 10.51.
        QTest::newRow("tax rounded") << LineItems{test::line(QStringLiteral("أ"), 1, 10.01)} << 0.0 << 5.0 << 10.01 << 0.5
                                     << 10.51;
    }

    // Creates the invoice and checks the stored row, so the amounts are those that later reads
    // will see.
    void invoiceMoney()
    {
        QFETCH(LineItems, items);
        QFETCH(double, discount);
        QFETCH(double, taxRate);
        QFETCH(double, subtotal);
        QFETCH(double, tax);
        QFETCH(double, total);
        test::BillingFixture f;
        const qint64 id = f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(), items, discount, taxRate);
        const Row invoice = f.rowOf(QStringLiteral("invoices"), id);
        QCOMPARE(number(invoice, QStringLiteral("subtotal")), subtotal);
        QCOMPARE(number(invoice, QStringLiteral("discount")), discount);
        QCOMPARE(number(invoice, QStringLiteral("tax")), tax);
        QCOMPARE(number(invoice, QStringLiteral("total")), total);
        const Rows lines = f.repo().invoiceItems(id);
        QCOMPARE(lines.size(), items.size());
        // Line totals are rounded to cents one by one, unlike the subtotal, which keeps the raw
        // sum.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(number(lines[i], QStringLiteral("line_total")), round2(items[i].qty * items[i].price));
    }

    // One invoice with three lines drives all the side effects of createInvoice: numbering, lab
    // orders, the treatment plan and the log. The crown is already planned, the bridge is new to
    // the plan, and the unnamed line has a lab request without a lab.
    void invoiceWithLabOrdersAndPlan()
    {
        test::BillingFixture f;
        const qint64 planned = f.addPlanItem(f.caseId, QStringLiteral("تاج"), 1, 300);
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), {}, false);
        // The crown repeats the planned item's name, quantity and price, so billing it should
        // settle that item and not add a second one.
        LineItem crown = test::line(QStringLiteral("تاج"), 1, 300);
        crown.labOrder = test::labRequest(f.labId, QStringLiteral(" زيركون "), 300, QStringLiteral(" عاجل "), visitId);
        LineItem bridge = test::line(QStringLiteral("جسر"), 1, 200);
        bridge.labOrder = test::labRequest(f.labId, QStringLiteral("جسر"), 200);
        LineItem unnamed = test::line(QString(), 1, 5);
        // Lab id 0 means no lab was chosen: the line is billed, but no lab order comes of it. That
        // is why two orders are expected below for three requests.
        unnamed.labOrder = test::labRequest(0, QStringLiteral("x"), 5);

        // The doctor's name passed here differs from the case's doctor on purpose, and the note
        // has blanks around it. The unnamed line stands in the middle to show that it does not
        // upset the numbering of the orders.
        const qint64 id = f.repo().createInvoice(f.patientId, f.caseId, QStringLiteral("غيره"), QStringLiteral(" ملاحظة "),
                                                 {crown, unnamed, bridge}, 0, 0);
        const Row invoice = f.rowOf(QStringLiteral("invoices"), id);
        QCOMPARE(text(invoice, QStringLiteral("inv_no")), QStringLiteral("INV-000001"));
        // The case's doctor wins over the name that was passed in, for both the name and the id.
        QCOMPARE(text(invoice, QStringLiteral("doctor")), QStringLiteral("د. سامي"));
        QCOMPARE(integer(invoice, QStringLiteral("doctor_id")), f.doctorId);
        QCOMPARE(integer(invoice, QStringLiteral("case_id")), f.caseId);
        // The note is stored without its outer blanks.
        QCOMPARE(text(invoice, QStringLiteral("note")), QStringLiteral("ملاحظة"));
        QCOMPARE(invoice.value(QStringLiteral("created_by")), f.userId());

        // A line without a name is still an invoice line.
        const Rows lines = f.repo().invoiceItems(id);
        // Lines come back in the order they were given, so the unnamed one is at index 1.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(text(lines[1], QStringLiteral("procedure_name")), QString());

        const Rows orders = f.rowsOf(QStringLiteral("lab_orders"));
        // The crown and the bridge have a lab; the request with lab id 0 is left out and uses up
        // no order number.
        QCOMPARE(orders.size(), 2);
        QCOMPARE(text(orders[0], QStringLiteral("order_no")), QStringLiteral("LABO-000001"));
        QCOMPARE(text(orders[1], QStringLiteral("order_no")), QStringLiteral("LABO-000002"));
        QCOMPARE(text(orders[0], QStringLiteral("work_type")), QStringLiteral("زيركون"));
        QCOMPARE(text(orders[0], QStringLiteral("note")), QStringLiteral("عاجل"));
        QCOMPARE(integer(orders[0], QStringLiteral("visit_id")), visitId);
        // A request made without a visit stores null, not 0.
        QVERIFY(orders[1].value(QStringLiteral("visit_id")).isNull());
        for (const Row& order : orders) {
            QCOMPARE(integer(order, QStringLiteral("invoice_id")), id);
            QCOMPARE(text(order, QStringLiteral("status")), QStringLiteral("مرسل"));
            // The orders carry the invoice's own time as the time they were sent, not one read
            // separately.
            QCOMPARE(text(order, QStringLiteral("sent_dt")), text(invoice, QStringLiteral("dt")));
        }

        // Named lines reach the plan as billed; the unnamed one does not.
        const Row item = f.rowOf(QStringLiteral("treatment_plan_items"), planned);
        // The planned item was updated in place: its status is now billed and its note names the
        // invoice.
        QCOMPARE(text(item, QStringLiteral("status")), QStringLiteral("مفوتر"));
        QCOMPARE(text(item, QStringLiteral("note")), QStringLiteral("مضاف تلقائياً من فاتورة INV-000001"));
        // One item was there before; the crown reuses it and the bridge adds one, so 1 + 1 = 2.
        QCOMPARE(f.count(QStringLiteral("treatment_plan_items")), 2);

        // The newest log entry is the invoice's, although lab orders and plan items were written
        // in the same call.
        const Row entry = f.lastLog();
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("invoices"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("INV-000001"));
    }

    // Each row names a write inside createInvoice that is made to fail. The three lie in different
    // steps, so the invoice has to be undone from more than one point.
    void failedInvoiceLeavesNothing_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("when");
        QTest::newRow("lab order") << QStringLiteral("BEFORE INSERT ON lab_orders") << QString();
        // This event is an update, so it needs a plan item that the invoice will touch; the test
        // adds one before it bills.
        QTest::newRow("plan item") << QStringLiteral("BEFORE UPDATE ON treatment_plan_items") << QString();
        QTest::newRow("log entry") << QStringLiteral("BEFORE INSERT ON activity_log") << QString();
    }

    // Makes one step of createInvoice fail, checks that the tables are as they were, then repeats
    // the same call without the fault. The retry shows that the failed attempt left neither rows
    // nor used-up numbers behind.
    void failedInvoiceLeavesNothing()
    {
        QFETCH(QString, event);
        QFETCH(QString, when);
        test::BillingFixture f;
        const qint64 planned = f.addPlanItem(f.caseId, QStringLiteral("كشف"), 1, 100);
        LineItem crown = test::line(QStringLiteral("تاج"), 1, 300);
        crown.labOrder = test::labRequest(f.labId, QStringLiteral("زيركون"), 300);
        const LineItems items{test::line(QStringLiteral("كشف"), 1, 100), crown};
        // Counted after the setup, so that log entries made by the setup are not taken for
        // leftovers of the failed invoice.
        const int logEntries = f.count(QStringLiteral("activity_log"));

        // The fault is set up after the plan item exists; placed earlier, it could hit the setup's
        // own writes.
        f.failOn(event, when);
        test::expectDbError([&] { f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(), items, 0, 0); });
        for (const QString& table : {QStringLiteral("invoices"), QStringLiteral("invoice_items"), QStringLiteral("lab_orders")})
            QCOMPARE(f.count(table), 0);
        // The count alone would miss an item already marked as billed, so its status is checked as
        // well and must still be planned.
        QCOMPARE(f.count(QStringLiteral("treatment_plan_items")), 1);
        QCOMPARE(text(f.rowOf(QStringLiteral("treatment_plan_items"), planned), QStringLiteral("status")), QStringLiteral("مخطط"));
        QCOMPARE(f.count(QStringLiteral("activity_log")), logEntries);

        f.stopFailing();
        // The same items now go through and get the first numbers, INV-000001 and LABO-000001.
        const qint64 id = f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(), items, 0, 0);
        QCOMPARE(text(f.rowOf(QStringLiteral("invoices"), id), QStringLiteral("inv_no")), QStringLiteral("INV-000001"));
        QCOMPARE(text(f.rowsOf(QStringLiteral("lab_orders"))[0], QStringLiteral("order_no")), QStringLiteral("LABO-000001"));
    }

    void receiptCaseAndDoctor_data()
    {
        QTest::addColumn<QString>("invoiceOf");   // "own case", "other case", "missing" or "none"
        QTest::addColumn<bool>("givenCase");
        QTest::addColumn<QString>("storedCase");  // "own", "other" or "null"
        // The given case is the patient's first and the invoice belongs to the second; the receipt
        // must follow its invoice.
        QTest::newRow("invoice's case wins over the given one") << u"other case"_s << true << u"other"_s;
        QTest::newRow("invoice of the given case") << u"own case"_s << true << u"own"_s;
        // With an invoice that does not exist, the given case is not used as a substitute: case
        // and doctor both stay null.
        QTest::newRow("invoice not found") << u"missing"_s << true << u"null"_s;
        QTest::newRow("no invoice, given case") << u"none"_s << true << u"own"_s;
        QTest::newRow("no invoice, no case") << u"none"_s << false << u"null"_s;
    }

    // Builds the invoice named by the data row, takes a receipt for it and checks which case and
    // doctor were stored. The two cases have different doctors, so a doctor taken from the wrong
    // case shows.
    void receiptCaseAndDoctor()
    {
        QFETCH(QString, invoiceOf);
        QFETCH(bool, givenCase);
        QFETCH(QString, storedCase);
        test::BillingFixture f;
        const qint64 otherDoctor = f.addDoctor(QStringLiteral("د. ليلى"));
        const qint64 otherCase = f.addCase(f.patientId, otherDoctor, QStringLiteral("خطة ثانية"));
        std::optional<qint64> invoiceId;
        // The fixture is new and this row creates no invoice, so 999 matches none.
        if (invoiceOf == QLatin1String("missing"))
            invoiceId = 999;
        else if (invoiceOf != QLatin1String("none"))
            invoiceId = f.repo().createInvoice(f.patientId, invoiceOf == QLatin1String("own case") ? f.caseId : otherCase,
                                               QString(), QString(), {test::line(QStringLiteral("كشف"), 1, 100)}, 0, 0);

        const qint64 id = f.repo().createReceipt(f.patientId, 40, QStringLiteral(" بنك "), QStringLiteral(" دفعة "),
                                                 givenCase ? std::optional<qint64>(f.caseId) : std::nullopt, invoiceId);
        const Row receipt = f.rowOf(QStringLiteral("receipts"), id);
        const QVariant expectedCase = storedCase == QLatin1String("own") ? QVariant(f.caseId)
                                      : storedCase == QLatin1String("other") ? QVariant(otherCase) : QVariant();
        QCOMPARE(receipt.value(QStringLiteral("case_id")).isNull(), expectedCase.isNull());
        if (!expectedCase.isNull()) {
            QCOMPARE(integer(receipt, QStringLiteral("case_id")), expectedCase.toLongLong());
            // The invoice's doctor, here its case's; without an invoice, the case's.
            QCOMPARE(integer(receipt, QStringLiteral("doctor_id")), expectedCase == f.caseId ? f.doctorId : otherDoctor);
        } else {
            QVERIFY(receipt.value(QStringLiteral("doctor_id")).isNull());
        }
        // The id is stored as given, even for the missing invoice: that receipt has invoice_id set
        // while its case and doctor are null.
        QCOMPARE(receipt.value(QStringLiteral("invoice_id")).isNull(), !invoiceId.has_value());
        QCOMPARE(text(receipt, QStringLiteral("receipt_no")), QStringLiteral("RCPT-000001"));
        QCOMPARE(number(receipt, QStringLiteral("amount")), 40.0);
        // Method and note were passed with outer blanks and are stored without them.
        QCOMPARE(text(receipt, QStringLiteral("method")), QStringLiteral("بنك"));
        QCOMPARE(text(receipt, QStringLiteral("note")), QStringLiteral("دفعة"));
        const Row entry = f.lastLog();
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("receipts"));
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("RCPT-000001"));
    }

    // Covers the default payment method and the sum paid on one invoice, which counts the receipts
    // linked to it and no others.
    void receiptMethodAndPaid()
    {
        test::BillingFixture f;
        const qint64 invoice = f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(),
                                                      {test::line(QStringLiteral("كشف"), 1, 100)}, 0, 0);
        QCOMPARE(f.repo().invoicePaid(invoice), 0.0);
        // A method of blanks alone counts as not given, so the default for cash is stored.
        const qint64 first = f.repo().createReceipt(f.patientId, 0.1, QStringLiteral("  "), QString(), {}, invoice);
        f.repo().createReceipt(f.patientId, 0.2, QString(), QString(), {}, invoice);
        f.repo().createReceipt(f.patientId, 500, QString(), QString());   // not against this invoice
        QCOMPARE(text(f.rowOf(QStringLiteral("receipts"), first), QStringLiteral("method")), QStringLiteral("كاش"));
        // 0.1 + 0.2 gives 0.3; the 500 paid without an invoice is left out.
        QCOMPARE(f.repo().invoicePaid(invoice), 0.3);
        // Three receipts were made above, so the next number is 4.
        QCOMPARE(f.repo().nextReceiptNo(), QStringLiteral("RCPT-000004"));
    }

    // A receipt and its log entry are one write.
    void failedReceiptLeavesNothing()
    {
        test::BillingFixture f;
        // The log entry is refused, so the receipt must go with it; a receipt left behind would
        // have no trace in the log.
        f.failOn(QStringLiteral("BEFORE INSERT ON activity_log"));
        test::expectDbError([&] { f.repo().createReceipt(f.patientId, 10, QString(), QString()); });
        QCOMPARE(f.count(QStringLiteral("receipts")), 0);
    }

    // Sets up three invoices and two receipts that differ in patient, case and origin, so that
    // each filter gives its own result. The lists put the newest first, which the index checks
    // rely on.
    void invoiceAndReceiptLists()
    {
        test::BillingFixture f;
        const qint64 otherCase = f.addCase(f.patientId, f.doctorId, QStringLiteral("خطة ثانية"));
        const qint64 otherPatient = f.addPatient(QStringLiteral("سلمى"));
        // The last argument has the visit bill its items at once; the invoice's id is then read
        // from the visit's row.
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(),
                                                    {test::line(QStringLiteral("كشف"), 1, 100)}, true);
        const qint64 fromVisit = integer(f.rowOf(QStringLiteral("visits"), visitId), QStringLiteral("invoice_id"));
        const qint64 standalone = f.repo().createInvoice(f.patientId, otherCase, QString(), QString(),
                                                         {test::line(QStringLiteral("أشعة"), 1, 80)}, 0, 0);
        // This invoice pairs another patient with the first patient's case. Filtering by patient
        // and filtering by case thus give different sets, which would not show if patient and case
        // always went together.
        const qint64 foreign = f.repo().createInvoice(otherPatient, f.caseId, QString(), QString(), {}, 0, 0);
        // No case is given here, so the receipt takes the invoice's; the case title checked at the
        // end depends on it.
        const qint64 paidVisit = f.repo().createReceipt(f.patientId, 60, QString(), QString(), {}, fromVisit);
        const qint64 onAccount = f.repo().createReceipt(f.patientId, 20, QString(), QString(), otherCase);

        const Rows all = f.repo().listInvoices();
        QCOMPARE(all.size(), 3);
        QCOMPARE(integer(all[0], QStringLiteral("id")), foreign);
        const Rows mine = f.repo().listInvoices(f.patientId);
        QCOMPARE(mine.size(), 2);
        QCOMPARE(integer(mine[0], QStringLiteral("id")), standalone);
        // This invoice did not come from a visit. It must still be listed, with a null visit
        // number.
        QVERIFY(mine[0].value(QStringLiteral("visit_no")).isNull());
        QCOMPARE(text(mine[1], QStringLiteral("visit_no")), QStringLiteral("VIS-000001"));
        QCOMPARE(text(mine[1], QStringLiteral("case_no")), QStringLiteral("CASE-1"));
        QCOMPARE(text(mine[1], QStringLiteral("case_title")), QStringLiteral("خطة تقويم"));
        QCOMPARE(text(mine[1], QStringLiteral("patient_name")), QStringLiteral("مريم"));
        QCOMPARE(text(mine[1], QStringLiteral("doctor_name")), QStringLiteral("د. سامي"));
        QCOMPARE(f.repo().listInvoices(f.patientId, otherCase).size(), 1);
        // The case alone matches two: the visit's invoice and the other patient's.
        QCOMPARE(f.repo().listInvoices(std::nullopt, f.caseId).size(), 2);

        const Row read = f.repo().getInvoice(fromVisit);
        QCOMPARE(text(read, QStringLiteral("visit_no")), QStringLiteral("VIS-000001"));
        // Reading one invoice gives the visit number but not the case number that the list has;
        // code that needs the case number cannot swap one for the other.
        QVERIFY(!read.contains(QStringLiteral("case_no")));
        // An unknown id gives an empty row, not an error.
        QVERIFY(f.repo().getInvoice(9999).isEmpty());

        const Rows receipts = f.repo().listReceipts(f.patientId);
        QCOMPARE(receipts.size(), 2);
        QCOMPARE(integer(receipts[0], QStringLiteral("id")), onAccount);
        // A receipt on account has no invoice; it stays in the list with a null invoice number.
        QVERIFY(receipts[0].value(QStringLiteral("inv_no")).isNull());
        QCOMPARE(text(receipts[1], QStringLiteral("inv_no")), QStringLiteral("INV-000001"));
        QCOMPARE(text(receipts[1], QStringLiteral("doctor_name")), QStringLiteral("د. سامي"));
        QCOMPARE(text(receipts[0], QStringLiteral("case_title")), QStringLiteral("خطة ثانية"));
        // Just the receipt on account belongs to the second case; the other took the case of the
        // visit's invoice.
        QCOMPARE(f.repo().listReceipts(std::nullopt, otherCase).size(), 1);

        const Rows ofInvoice = f.repo().listInvoiceReceipts(fromVisit);
        QCOMPARE(ofInvoice.size(), 1);
        QCOMPARE(integer(ofInvoice[0], QStringLiteral("id")), paidVisit);
        QCOMPARE(text(ofInvoice[0], QStringLiteral("patient_name")), QStringLiteral("مريم"));
        QCOMPARE(text(ofInvoice[0], QStringLiteral("case_title")), QStringLiteral("خطة تقويم"));
    }

    // Plan items become invoice lines unless they were cancelled.
    void planItemsForInvoice()
    {
        test::BillingFixture f;
        f.addPlanItem(f.caseId, QStringLiteral("كشف"), 1, 100);
        // The status has blanks around it and must still count as cancelled; an exact comparison
        // would bill this item.
        f.addPlanItem(f.caseId, QStringLiteral("حشوة"), 2, 350, QStringLiteral(" ملغى "));
        // An item already carried out is still offered for billing.
        f.addPlanItem(f.caseId, QStringLiteral("تاج"), 1, 1500, QStringLiteral("منفذ"));
        const LineItems lines = f.repo().treatmentPlanItemsForInvoice(f.caseId);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].procedureName, QStringLiteral("كشف"));
        QCOMPARE(lines[1].procedureName, QStringLiteral("تاج"));
        QCOMPARE(lines[1].qty, 1.0);
        QCOMPARE(lines[1].price, 1500.0);
        // Lines taken from the plan carry no lab request, so billing them unchanged sends nothing
        // to a lab.
        QVERIFY(!lines[1].labOrder);

        // If everything was cancelled the list is empty; it does not fall back to the cancelled
        // items.
        const qint64 cancelledOnly = f.addCase(f.patientId, f.doctorId, QStringLiteral("ملغاة"));
        f.addPlanItem(cancelledOnly, QStringLiteral("خلع"), 1, 200, QStringLiteral("ملغى"));
        QVERIFY(f.repo().treatmentPlanItemsForInvoice(cancelledOnly).isEmpty());
    }

    // What remains on an invoice, as the invoice view, its receipt dialog and the paper show it.
    void invoiceRemaining_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<bool>("paidUp");
        QTest::newRow("part paid") << 207.0 << 100.5 << 106.5 << false;
        // In binary, 100 - 99.99 is not exactly 0.01; rounded to cents it is, and one cent is
        // enough to keep the invoice open.
        QTest::newRow("one cent left") << 100.0 << 99.99 << 0.01 << false;
        QTest::newRow("paid exactly") << 100.0 << 100.0 << 0.0 << true;
        // 100 - 150 is -50, which is shown as 0: an overpayment is not a negative remainder.
        QTest::newRow("paid beyond the total") << 100.0 << 150.0 << 0.0 << true;
        // As doubles, 0.1 + 0.2 is slightly more than 0.3, so the difference is a tiny negative
        // number. It must count as fully paid.
        QTest::newRow("floating-point crumb") << 0.3 << 0.1 + 0.2 << 0.0 << true;
        // The same crumb the other way round: about 0.00000000000000006 is left over, which must
        // not keep the invoice open.
        QTest::newRow("a crumb above the total") << 0.1 + 0.2 << 0.3 << 0.0 << true;
        QTest::newRow("nothing paid") << 50.0 << 0.0 << 50.0 << false;
    }

    void invoiceRemaining()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(double, remaining);
        QFETCH(bool, paidUp);
        const double got = ClinicRepo::invoiceRemaining(total, paid);
        QCOMPARE(got, remaining);
        // QCOMPARE takes -0.0 and 0.0 as equal, so the sign needs its own check. Rounding a tiny
        // negative difference is one way to get a negative zero.
        QVERIFY(!std::signbit(got));   // never "-0.00"
        // Whether the invoice is paid up is decided from the computed remainder, not from total
        // and paid again, so both answers rest on the same rounding.
        QCOMPARE(ClinicRepo::invoicePaidUp(got), paidUp);
    }

    // Visits, invoices and lab orders show one doctor: the linked doctor's name, or the name
    // written on the document when it has no doctor (or one without a name).
    void documentsShowOneDoctor()
    {
        test::BillingFixture f;
        const qint64 nameless = f.addDoctor(QStringLiteral(""));
        // Inserts straight into the table, because createInvoice takes the doctor from the case
        // and could not produce these pairs of written name and linked doctor. The three "?" are
        // filled in order by number, patient and doctor id; time and written name are literals.
        const auto document = [&](const QString& table, const QString& numberColumn, const QString& number,
                                  const QVariant& doctorId) {
            QString columns = numberColumn + QStringLiteral(", dt, patient_id, doctor, doctor_id");
            QString values = QStringLiteral("?, '2025-01-01 10:00:00', ?, 'د. زائر', ?");
            // Lab orders get a lab as well. Its id is written into the statement as a number, so
            // the list of bound values stays the same for the three tables.
            if (table == QLatin1String("lab_orders")) {
                columns += QStringLiteral(", lab_id");
                values += QStringLiteral(", %1").arg(f.labId);
            }
            return f.sql().insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, values),
                                  {number, f.patientId, doctorId});
        };
        for (const auto& [doctorId, shown] : {std::pair{QVariant(f.doctorId), QStringLiteral("د. سامي")},
                                              std::pair{QVariant(), QStringLiteral("د. زائر")},
                                              std::pair{QVariant(nameless), QStringLiteral("د. زائر")}}) {
            // The doctor's id keeps the document numbers of the passes apart; without a doctor the
            // tag is empty and the number is just "INV-".
            const QString tag = doctorId.toString();
            const qint64 invoice = document(QStringLiteral("invoices"), QStringLiteral("inv_no"), u"INV-"_s + tag, doctorId);
            const qint64 visit = document(QStringLiteral("visits"), QStringLiteral("visit_no"), u"VIS-"_s + tag, doctorId);
            document(QStringLiteral("lab_orders"), QStringLiteral("order_no"), u"LABO-"_s + tag, doctorId);
            // The documents share one time, so first() has to be the one inserted last. Otherwise
            // the second pass would see the first pass's document, which shows the linked doctor.
            QCOMPARE(text(f.repo().listInvoices(f.patientId).first(), u"doctor_name"_s), shown);
            // The paged list is a separate reader and must choose the name in the same way as the
            // full one.
            QCOMPARE(text(f.repo().listInvoicesPage(std::nullopt, 1).row(0), u"doctor_name"_s), shown);
            QCOMPARE(text(f.repo().getInvoice(invoice), u"doctor_name"_s), shown);
            QCOMPARE(text(f.repo().listVisits(f.patientId).first(), u"doctor_name"_s), shown);
            QCOMPARE(text(f.repo().getVisit(visit), u"doctor_name"_s), shown);
            QCOMPARE(text(f.repo().listLabOrders(f.patientId).first(), u"doctor_name"_s), shown);
        }
    }

    // ---- Patient statement ---------------------------------------------------------------

    // The totals above or under every statement: sums rounded to cents, the last row's balance.
    void statementSummary_data()
    {
        // Rows "debit|credit|balance", an empty balance for a row without one.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("debit");
        QTest::addColumn<double>("credit");
        QTest::addColumn<double>("balance");
        QTest::newRow("empty") << QStringList{} << 0.0 << 0.0 << 0.0;
        // Debit is 100, credit 40 + 80 = 120; the balance of -20 comes from the last row and keeps
        // its sign.
        QTest::newRow("credit balance") << QStringList{u"100|0|100"_s, u"0|40|60"_s, u"0|80|-20"_s} << 100.0 << 120.0 << -20.0;
        // Adding 0.1 ten times as doubles ends just below 1, so the debit total must be rounded to
        // give 1.00.
        QStringList tenths;
        for (int i = 1; i <= 10; ++i)
            tenths << QStringLiteral("0.1|0|%1").arg(i / 10.0);
        QTest::newRow("ten tenths") << tenths << 1.0 << 0.0 << 1.0;
        // 100 - 30 would be 70, but the last row says 55. The summary has to repeat the row's
        // balance and not work it out again, or the totals would contradict the table above them.
        QTest::newRow("the last balance stands") << QStringList{u"100|0|100"_s, u"0|30|55"_s} << 100.0 << 30.0 << 55.0;
        // With no balance in the rows it is debit less credit: 0.1 + 0.2 = 0.3, less 0.05 is 0.25.
        QTest::newRow("no balance: debit less credit") << QStringList{u"0.1|0|"_s, u"0.2|0.05|"_s} << 0.3 << 0.05 << 0.25;
    }

    void statementSummary()
    {
        QFETCH(QStringList, rows);
        QFETCH(double, debit);
        QFETCH(double, credit);
        QFETCH(double, balance);
        Rows statement;
        for (const QString& row : rows) {
            // split() keeps empty parts, so "0.1|0|" still gives three and p[2] can be read.
            const QStringList p = row.split(QLatin1Char('|'));
            Row r{{u"debit"_s, p[0].toDouble()}, {u"credit"_s, p[1].toDouble()}};
            // The key is left out altogether when there is no balance; a stored 0 would be a
            // balance of its own and not lead to debit less credit.
            if (!p[2].isEmpty())
                r.insert(u"balance"_s, p[2].toDouble());
            statement.append(r);
        }
        const ClinicRepo::StatementSummary summary = ClinicRepo::statementSummary(statement);
        QCOMPARE(summary.debit, debit);
        QCOMPARE(summary.credit, credit);
        QCOMPARE(summary.balance, balance);
    }

    void statement_data()
    {
        // Documents "kind|time|amount|case": kind I invoice or R receipt; case A, B or none.
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("filterCase");
        QTest::addColumn<QStringList>("expected");   // ref:balance in order
        // 100, then 100 - 40 = 60, then 60 - 80 = -20. The references count invoices and receipts
        // separately, in the order the documents are listed.
        QTest::newRow("invoice then receipts") << QStringList{u"I|2025-01-01 10:00:00|100|A"_s, u"R|2025-01-02 10:00:00|40|A"_s,
                                                              u"R|2025-01-03 10:00:00|80|A"_s}
                                               << QString() << QStringList{u"I1:100.00"_s, u"R1:60.00"_s, u"R2:-20.00"_s};
        // The receipt is listed second but dated a day earlier, so it comes first and the balance
        // starts at -30; the invoice brings it to 70.
        QTest::newRow("receipt before invoice") << QStringList{u"I|2025-01-05 09:00:00|100|A"_s, u"R|2025-01-04 09:00:00|30|A"_s}
                                                << QString() << QStringList{u"R1:-30.00"_s, u"I1:70.00"_s};
        // At equal times the receipt comes last although it was inserted first: 5, then 5 + 7 =
        // 12, then 12 - 10 = 2.
        QTest::newRow("equal times: invoices first, in id order")
            << QStringList{u"R|2025-01-01 10:00:00|10|A"_s, u"I|2025-01-01 10:00:00|5|A"_s, u"I|2025-01-01 10:00:00|7|A"_s}
            << QString() << QStringList{u"I1:5.00"_s, u"I2:12.00"_s, u"R1:2.00"_s};
        // For case A the receipt without a case and the invoice of case B drop out. What stays is
        // 100, then 100 - 25 = 75, and R2 keeps its number.
        QTest::newRow("case filter drops receipts without a case")
            << QStringList{u"I|2025-01-01 10:00:00|100|A"_s, u"R|2025-01-02 10:00:00|40|"_s, u"I|2025-01-03 10:00:00|9|B"_s,
                           u"R|2025-01-04 10:00:00|25|A"_s}
            << QStringLiteral("A") << QStringList{u"I1:100.00"_s, u"R2:75.00"_s};
        QStringList tenths;
        QStringList balances;
        for (int i = 1; i <= 10; ++i) {
            // The seconds are padded to two digits, from "01" to "10". Unpadded, "2" would sort
            // after "10" as text.
            tenths << QStringLiteral("I|2025-01-01 10:00:%1|0.1|A").arg(i, 2, 10, QLatin1Char('0'));
            balances << QStringLiteral("I%1:%2").arg(i).arg(moneyText(i / 10.0));
        }
        QTest::newRow("ten invoices of 0.1") << tenths << QString() << balances;
        QTest::newRow("nothing") << QStringList{} << QString() << QStringList{};
    }

    // Writes the documents straight into the tables, since times and cases must be exactly those
    // of the data row, then compares order and running balance as one list.
    void statement()
    {
        QFETCH(QStringList, documents);
        QFETCH(QString, filterCase);
        QFETCH(QStringList, expected);
        test::BillingFixture f;
        const qint64 caseB = f.addCase(f.patientId, f.doctorId, QStringLiteral("ب"));
        const qint64 otherPatient = f.addPatient(QStringLiteral("سلمى"));
        // An empty name gives a null case, "A" the fixture's own case, and another name the second
        // case.
        auto caseOf = [&](const QString& name) {
            return name.isEmpty() ? QVariant() : QVariant(name == QLatin1String("A") ? f.caseId : caseB);
        };
        int invoices = 0, receipts = 0;
        for (const QString& document : documents) {
            const QStringList p = document.split(QLatin1Char('|'));
            if (p[0] == QLatin1String("I"))
                f.sql().exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, case_id, total) VALUES (?, ?, ?, ?, ?)"),
                             {QStringLiteral("I%1").arg(++invoices), p[1], f.patientId, caseOf(p[3]), p[2].toDouble()});
            else
                f.sql().exec(QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, case_id, amount) VALUES (?, ?, ?, ?, ?)"),
                             {QStringLiteral("R%1").arg(++receipts), p[1], f.patientId, caseOf(p[3]), p[2].toDouble()});
        }
        // Another patient's documents never show.
        f.sql().exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, case_id, total) VALUES ('X', '2025-01-01 10:00:00', ?, ?, 999)"),
                     {otherPatient, f.caseId});

        // The other patient's invoice lies in case A, so with that filter it is the patient's id
        // alone that keeps it out.
        const Rows rows = filterCase.isEmpty() ? f.repo().patientStatement(f.patientId)
                                               : f.repo().patientStatement(f.patientId, caseOf(filterCase).toLongLong());
        QStringList got;
        for (const Row& row : rows)
            got << text(row, QStringLiteral("ref")) + QLatin1Char(':') + moneyText(number(row, QStringLiteral("balance")));
        QCOMPARE(got, expected);
        // The last balance must already be in whole cents, since moneyText() above would hide a
        // small remainder.
        if (!rows.isEmpty())
            QCOMPARE(number(rows.last(), QStringLiteral("balance")), round2(number(rows.last(), QStringLiteral("balance"))));
    }

    // Compares whole rows, so a missing or an extra key fails as well as a wrong value. Amounts
    // stand under debit for an invoice and under credit for a receipt, with 0.0 on the other side.
    void statementRowShape()
    {
        test::BillingFixture f;
        // These documents have no case; they belong in a statement that is not filtered by case.
        f.sql().exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, total) VALUES ('INV-7', '2025-02-01 10:00:00', ?, 150)"),
                     {f.patientId});
        f.sql().exec(QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, amount) VALUES ('RCPT-3', '2025-02-02 10:00:00', ?, 50)"),
                     {f.patientId});
        const Rows rows = f.repo().patientStatement(f.patientId);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], (Row{{u"dt"_s, u"2025-02-01 10:00:00"_s}, {u"type"_s, u"فاتورة"_s}, {u"ref"_s, u"INV-7"_s},
                               {u"debit"_s, 150.0}, {u"credit"_s, 0.0}, {u"balance"_s, 150.0}}));
        // 150 - 50 = 100: the balance carries on from the row before.
        QCOMPARE(rows[1], (Row{{u"dt"_s, u"2025-02-02 10:00:00"_s}, {u"type"_s, u"سند قبض"_s}, {u"ref"_s, u"RCPT-3"_s},
                               {u"debit"_s, 0.0}, {u"credit"_s, 50.0}, {u"balance"_s, 100.0}}));
        // Ten invoices of 0.1 end at exactly 1.
        test::BillingFixture g;
        // A second fixture keeps the 100 still open in the first one out of this sum. Here the
        // invoices go through createInvoice, unlike the direct inserts above.
        for (int i = 0; i < 10; ++i)
            g.repo().createInvoice(g.patientId, g.caseId, QString(), QString(), {test::line(QStringLiteral("أ"), 1, 0.1)}, 0, 0);
        QCOMPARE(number(g.repo().patientStatement(g.patientId).last(), QStringLiteral("balance")), 1.0);
    }
};

// Generates a main() without a GUI application. The .moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBilling)
#include "tst_billing.moc"
