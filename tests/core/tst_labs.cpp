// Laboratories, lab orders with their statuses and plan effects, and payments to laboratories.

#include "support/billing_fixture.h"

#include <QtTest>

using namespace clinic;
using namespace Qt::StringLiterals;

namespace {

// The status texts as lab_orders stores them. Some tests write them straight into the table with
// SQL and others pass them to the repository, so both ways must agree on the exact spelling.
const QString kSent = u"مرسل"_s;
const QString kReceived = u"مستلم"_s;
const QString kCancelled = u"ملغى"_s;

} // namespace

// Each test body starts from its own BillingFixture, which brings a patient, a doctor, a case and
// one laboratory, so the first numbers such as LABO-000001 and INV-000001 can be expected
// literally. Orders are placed by hand or from a visit, then change status, and the tests follow
// what that does to invoices, plan items, balances and the log. Failures are provoked with failOn,
// which makes a chosen insert fail until stopFailing is called.
class TestLabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labBalances()
    {
        test::BillingFixture f;
        const qint64 idle = f.addLab(u"معمل هادئ"_s);
        // Inserts the row directly, which allows a NULL status. The order number is made from the
        // cost, so the order costing 40 becomes O-40 and can be recognised in the overview below.
        auto order = [&](const QVariant& status, double cost) {
            f.sql().exec(u"INSERT INTO lab_orders (order_no, patient_id, lab_id, status, cost) VALUES (?, ?, ?, ?, ?)"_s,
                         {u"O-%1"_s.arg(cost), f.patientId, f.labId, status, cost});
        };
        order(kSent, 100);
        order(kCancelled, 1000);
        order(QVariant(), 40);        // no status counts as not cancelled
        order(kReceived, 60);
        f.repo().createLabPayment(f.labId, 70, QString(), QString());
        f.repo().createLabPayment(f.labId, 5.5, QString(), QString());

        const Rows labs = f.repo().listLabs();
        QCOMPARE(labs.size(), 2);
        // The idle laboratory was added after the fixture's own and comes first, so the list runs
        // from newest to oldest. It also shows that a laboratory without orders or payments is
        // listed, with zeros.
        QCOMPARE(integer(labs[0], u"id"_s), idle);
        QCOMPARE(number(labs[0], u"total_cost"_s), 0.0);
        QCOMPARE(number(labs[0], u"total_paid"_s), 0.0);
        // 100 + 40 + 60 = 200: the cancelled 1000 is left out, the order without a status is not.
        // With 70 + 5.5 = 75.5 paid, 124.5 remains owed.
        QCOMPARE(number(labs[1], u"total_cost"_s), 200.0);
        QCOMPARE(number(labs[1], u"total_paid"_s), 75.5);
        QCOMPARE(text(labs[1], u"name"_s), u"معمل النور"_s);
        // The balance every screen shows: what the clinic still owes the laboratory.
        QCOMPARE(number(labs[0], u"balance"_s), 0.0);
        QCOMPARE(number(labs[1], u"balance"_s), 124.5);

        // The assistant's overview awaits the orders that can still be received: the sent one and
        // the one without a status, never the cancelled or the received one.
        const Row overview = f.repo().labOrdersOverview();
        QCOMPARE(integer(overview, u"orders"_s), 4);
        QCOMPARE(integer(overview, u"unreceived"_s), 2);
        // The overview names an order that is still awaited. O-40 was inserted after O-100, the
        // other awaited one, while O-60 is newer still but already received.
        QCOMPARE(text(overview, u"order_no"_s), u"O-40"_s);
    }

    // A payment beyond the cost leaves the clinic owed: a negative balance, rounded to cents.
    void labBalanceRoundsAndGoesNegative()
    {
        test::BillingFixture f;
        // Two small costs make 0.1 + 0.2 = 0.3 owed, and a payment of 1 then turns that into 0.3 -
        // 1 = -0.7.
        for (double cost : {0.1, 0.2})
            f.sql().exec(u"INSERT INTO lab_orders (order_no, patient_id, lab_id, status, cost) VALUES (?, ?, ?, ?, ?)"_s,
                         {u"O-%1"_s.arg(cost), f.patientId, f.labId, kSent, cost});
        QCOMPARE(number(f.repo().listLabs().first(), u"balance"_s), 0.3);
        f.repo().createLabPayment(f.labId, 1, QString(), QString());
        QCOMPARE(number(f.repo().listLabs().first(), u"balance"_s), -0.7);
    }

    void labSearch_data()
    {
        // The expected names are in list order, newest first, since comparing string lists checks
        // the order too. The query is trimmed and may match part of the name, the phone or the
        // code: "555" lies inside 0115552 and "ZX-9" inside LAB-ZX-9.
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("blank") << u"   "_s << QStringList{u"ب"_s, u"معمل الشفاء"_s, u"معمل النور"_s};
        QTest::newRow("name") << u" الشفاء "_s << QStringList{u"معمل الشفاء"_s};
        QTest::newRow("phone") << u"555"_s << QStringList{u"معمل الشفاء"_s};
        QTest::newRow("code") << u"ZX-9"_s << QStringList{u"ب"_s};
        QTest::newRow("none") << u"لا شيء"_s << QStringList{};
    }

    void labSearch()
    {
        QFETCH(QString, q);
        QFETCH(QStringList, names);
        test::BillingFixture f;
        // Together with the fixture's laboratory there are three. This one alone has the searched
        // phone number, and the next one alone the searched code, so each of those rows can match
        // through one column only.
        f.addLab(u"معمل الشفاء"_s, u"0115552"_s);
        f.addLab(u"ب"_s, QString(), u"LAB-ZX-9"_s);
        QStringList got;
        for (const Row& lab : f.repo().listLabs(q))
            got << text(lab, u"name"_s);
        QCOMPARE(got, names);
    }

    void createAndUpdateLab()
    {
        test::BillingFixture f;
        ClinicRepo& repo = f.repo();
        // A code of blanks is treated like a missing one and replaced by the next free number, so
        // this laboratory and the following one get LAB-0001 and LAB-0002. A typed code is kept,
        // without its outer blanks.
        const qint64 first = repo.createLab({{u"name"_s, u"معمل أ"_s}, {u"code"_s, u"  "_s}, {u"iban"_s, QString()}});
        const qint64 second = repo.createLab({{u"name"_s, u"معمل ب"_s}});
        const qint64 typed = repo.createLab({{u"name"_s, u"معمل ج"_s}, {u"code"_s, u" M-7 "_s}, {u"phone"_s, u"011"_s}});
        QCOMPARE(text(f.rowOf(u"labs"_s, first), u"code"_s), u"LAB-0001"_s);
        QCOMPARE(text(f.rowOf(u"labs"_s, second), u"code"_s), u"LAB-0002"_s);
        const Row stored = f.rowOf(u"labs"_s, typed);
        QCOMPARE(text(stored, u"code"_s), u"M-7"_s);
        QCOMPARE(text(stored, u"phone"_s), u"011"_s);
        QVERIFY(!text(stored, u"created_at"_s).isEmpty());
        QCOMPARE(stored.value(u"created_by"_s), f.userId());
        QCOMPARE(text(f.lastLog(), u"details"_s), u"معمل ج"_s);
        QCOMPARE(integer(f.lastLog(), u"entity_id"_s), typed);

        // The code, the creation time and the id are known columns that an update may not change.
        // They are passed over without an error while the new name is stored, and the row is still
        // found under its old id, not under 77.
        repo.updateLab(typed, {{u"name"_s, u"معمل جديد"_s}, {u"code"_s, u"LAB-9999"_s},
                               {u"created_at"_s, u"1999-01-01 00:00:00"_s}, {u"id"_s, 77}});
        const Row updated = f.rowOf(u"labs"_s, typed);
        QCOMPARE(text(updated, u"name"_s), u"معمل جديد"_s);
        QCOMPARE(text(updated, u"code"_s), u"M-7"_s);
        QCOMPARE(text(updated, u"created_at"_s), text(stored, u"created_at"_s));
        QCOMPARE(updated.value(u"updated_by"_s), f.userId());
        // The log entry of an update carries the new name, not the one the laboratory had before.
        const Row entry = f.lastLog();
        QCOMPARE(text(entry, u"action"_s), u"update"_s);
        QCOMPARE(text(entry, u"entity"_s), u"labs"_s);
        QCOMPARE(text(entry, u"details"_s), u"معمل جديد"_s);
    }

    void unknownLabColumnsAreRefused_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("create") << false;
        QTest::newRow("update") << true;
    }

    void unknownLabColumnsAreRefused()
    {
        QFETCH(bool, update);
        test::BillingFixture f;
        const int labs = f.count(u"labs"_s);
        const int entries = f.count(u"activity_log"_s);
        // A valid name stands beside the unknown column, so a write that went part of the way
        // would show in the name or in the row count.
        const Row values{{u"name"_s, u"x"_s}, {u"name = 'hacked' --"_s, 1}};
        // QFAIL leaves the test function, so the checks below run only once a StoreError was
        // caught. An exception of an unrelated type would not be caught here.
        try {
            if (update)
                f.repo().updateLab(f.labId, values);
            else
                f.repo().createLab(values);
            QFAIL("an unknown column was accepted");
        } catch (const StoreError&) {
        }
        QCOMPARE(f.count(u"labs"_s), labs);
        QCOMPARE(text(f.rowOf(u"labs"_s, f.labId), u"name"_s), u"معمل النور"_s);
        QCOMPARE(f.count(u"activity_log"_s), entries);
        // The next code is still the first one, so the refused create used up no number.
        QCOMPARE(f.repo().nextLabCode(), u"LAB-0001"_s);
    }

    void deleteLab()
    {
        test::BillingFixture f;
        const qint64 unused = f.addLab(u"معمل قديم"_s);
        f.repo().deleteLab(unused);
        QCOMPARE(f.count(u"labs"_s, u"id = ?"_s, {unused}), 0);
        QCOMPARE(text(f.lastLog(), u"action"_s), u"delete"_s);
        // The row is gone by now, but the log entry still holds its id.
        QCOMPARE(integer(f.lastLog(), u"entity_id"_s), unused);

        // A laboratory with orders is kept, and the refused delete is not logged.
        f.repo().createLabOrder(f.patientId, f.labId, u"تاج"_s, 100, true, QString(), QString());
        // Counted after the order was placed, because placing it writes a log entry of its own.
        const int entries = f.count(u"activity_log"_s);
        try {
            f.repo().deleteLab(f.labId);
            QFAIL("a laboratory with orders was deleted");
        } catch (const DbError& e) {
            // The refusal comes from the database's foreign key from lab_orders to labs, so this
            // test depends on foreign keys being enforced on the connection.
            QVERIFY(e.isForeignKey());
        }
        QCOMPARE(f.count(u"labs"_s, u"id = ?"_s, {f.labId}), 1);
        QCOMPARE(f.count(u"activity_log"_s), entries);
    }

    void orderPlacedByHand_data()
    {
        QTest::addColumn<bool>("withCase");
        QTest::newRow("with a case") << true;
        QTest::newRow("without a case") << false;
    }

    void orderPlacedByHand()
    {
        QFETCH(bool, withCase);
        test::BillingFixture f;
        // The doctor typed here counts only when there is no case. With a case, the doctor's name
        // and id are taken from the case and the typed name is dropped; without one, the trimmed
        // text is stored and doctor_id stays NULL.
        const qint64 id = f.repo().createLabOrder(f.patientId, f.labId, u" تاج "_s, 250.5, false, u" د. مكتوب "_s,
                                                  u" ملاحظة "_s, withCase ? std::optional<qint64>(f.caseId) : std::nullopt);
        const Row order = f.rowOf(u"lab_orders"_s, id);
        QCOMPARE(text(order, u"order_no"_s), u"LABO-000001"_s);
        QCOMPARE(text(order, u"doctor"_s), withCase ? u"د. سامي"_s : u"د. مكتوب"_s);
        QCOMPARE(order.value(u"doctor_id"_s).isNull(), !withCase);
        QCOMPARE(order.value(u"case_id"_s).isNull(), !withCase);
        if (withCase)
            QCOMPARE(integer(order, u"doctor_id"_s), f.doctorId);
        QCOMPARE(text(order, u"work_type"_s), u"تاج"_s);
        QCOMPARE(text(order, u"note"_s), u"ملاحظة"_s);
        QCOMPARE(text(order, u"status"_s), kSent);
        // An order placed by hand counts as sent at once: its status is sent, and the time of
        // sending equals the time of the order.
        QCOMPARE(text(order, u"sent_dt"_s), text(order, u"dt"_s));
        QVERIFY(order.value(u"received_dt"_s).isNull());
        QVERIFY(order.value(u"invoice_id"_s).isNull());
        QVERIFY(order.value(u"visit_id"_s).isNull());
        QCOMPARE(integer(order, u"bill_to_patient"_s), 0);
        QCOMPARE(number(order, u"cost"_s), 250.5);
        // No invoice and no plan item until the work is received.
        QCOMPARE(f.count(u"invoices"_s), 0);
        QCOMPARE(f.count(u"treatment_plan_items"_s), 0);
        QCOMPARE(text(f.lastLog(), u"details"_s), u"LABO-000001"_s);
    }

    void orderFromVisitCreatesThenExtendsItsInvoice()
    {
        test::BillingFixture f;
        // With false as the last argument the visit gets no invoice, so the lab order has to
        // create one. The visit's own line of 100 does not appear on it: the subtotal checked
        // below is 300, the cost of the lab work alone.
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(),
                                                    {test::line(u"كشف"_s, 1, 100)}, false);
        const qint64 first = f.repo().createLabOrderForVisit(visitId, f.labId, u" تاج "_s, 300, u" عاجل "_s);

        const Row visit = f.rowOf(u"visits"_s, visitId);
        const qint64 invoiceId = integer(visit, u"invoice_id"_s);
        QVERIFY(invoiceId > 0);
        // The order also writes to the visit, to link the new invoice, and that change is recorded
        // under the current user.
        QCOMPARE(visit.value(u"updated_by"_s), f.userId());
        Row invoice = f.rowOf(u"invoices"_s, invoiceId);
        QCOMPARE(text(invoice, u"inv_no"_s), u"INV-000001"_s);
        QCOMPARE(number(invoice, u"subtotal"_s), 300.0);
        QCOMPARE(number(invoice, u"total"_s), 300.0);
        QCOMPARE(number(invoice, u"discount"_s), 0.0);
        QCOMPARE(number(invoice, u"tax"_s), 0.0);
        QCOMPARE(text(invoice, u"note"_s), u"فاتورة تلقائية من طلب معمل داخل جلسة VIS-000001"_s);
        // The order call names no doctor. The invoice takes the one of the visit's case, both as
        // an id and as text.
        QCOMPARE(integer(invoice, u"doctor_id"_s), f.doctorId);
        QCOMPARE(text(invoice, u"doctor"_s), u"د. سامي"_s);

        const Row order = f.rowOf(u"lab_orders"_s, first);
        QCOMPARE(integer(order, u"invoice_id"_s), invoiceId);
        QCOMPARE(integer(order, u"visit_id"_s), visitId);
        QCOMPARE(integer(order, u"case_id"_s), f.caseId);
        QCOMPARE(text(order, u"work_type"_s), u"تاج"_s);
        QCOMPARE(text(order, u"note"_s), u"عاجل"_s);
        QCOMPARE(integer(order, u"bill_to_patient"_s), 1);
        QCOMPARE(text(f.lastLog(), u"details"_s), u"LABO-000001 من جلسة VIS-000001"_s);
        // The invoice made along the way gets no log entry of its own. The single entry for the
        // order names both the order and the visit.
        QCOMPARE(f.count(u"activity_log"_s, u"entity = 'invoices'"_s), 0);

        // The plan item, like the invoice line, is named after the trimmed work type with a fixed
        // prefix, so a change of that prefix shows here.
        const Rows planItems = f.rowsOf(u"treatment_plan_items"_s, u"procedure_name = ?"_s, {u"طلب معمل: تاج"_s});
        QCOMPARE(planItems.size(), 1);
        QCOMPARE(text(planItems[0], u"status"_s), u"مرسل للمعمل ومفوتر"_s);
        QCOMPARE(text(planItems[0], u"note"_s), u"طلب معمل من جلسة VIS-000001 / فاتورة INV-000001"_s);

        // A second order adds its cost to the same invoice; discount and tax stay.
        f.sql().exec(u"UPDATE invoices SET discount = 5, tax = 2 WHERE id = ?"_s, {invoiceId});
        f.repo().createLabOrderForVisit(visitId, f.labId, u"جسر"_s, 0.2, QString());
        invoice = f.rowOf(u"invoices"_s, invoiceId);
        QCOMPARE(f.count(u"invoices"_s), 1);
        QCOMPARE(number(invoice, u"subtotal"_s), 300.2);
        QCOMPARE(number(invoice, u"total"_s), 300.2);
        QCOMPARE(number(invoice, u"discount"_s), 5.0);
        QCOMPARE(number(invoice, u"tax"_s), 2.0);
        const Rows lines = f.repo().invoiceItems(invoiceId);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(text(lines[1], u"procedure_name"_s), u"طلب معمل: جسر"_s);
        QCOMPARE(number(lines[1], u"qty"_s), 1.0);
        QCOMPARE(number(lines[1], u"price"_s), 0.2);
        QCOMPARE(number(lines[1], u"line_total"_s), 0.2);
        QCOMPARE(text(f.rowsOf(u"lab_orders"_s)[1], u"order_no"_s), u"LABO-000002"_s);
    }

    void orderFromVisitWithoutCaseOrVisit()
    {
        test::BillingFixture f;
        // Inserted directly to get a visit with neither a case nor a doctor id, only a doctor's
        // name with blanks around it. The order must take over that name trimmed.
        f.sql().exec(u"INSERT INTO visits (visit_no, dt, patient_id, doctor) VALUES ('VIS-000001', '2025-01-01 10:00:00', ?, ' د. قديم ')"_s,
                     {f.patientId});
        // The count doubles as the id: this is the only visit in a fresh database, so it has id 1
        // and the count is 1. With another visit added or deleted earlier this would no longer be
        // reliable.
        const qint64 visitId = f.count(u"visits"_s);
        f.repo().createLabOrderForVisit(visitId, f.labId, u"تاج"_s, 100, QString());
        // Plan items belong to a case, so without one the order is stored and billed, but no plan
        // item is made.
        QCOMPARE(f.count(u"treatment_plan_items"_s), 0);
        const Row order = f.rowsOf(u"lab_orders"_s)[0];
        QVERIFY(order.value(u"case_id"_s).isNull());
        QCOMPARE(text(order, u"doctor"_s), u"د. قديم"_s);

        const int entries = f.count(u"activity_log"_s);
        try {
            f.repo().createLabOrderForVisit(9999, f.labId, u"تاج"_s, 100, QString());
            QFAIL("no error for a missing visit");
        } catch (const StoreError& e) {
            QCOMPARE(e.message(), u"visit not found"_s);
        }
        // One order and one invoice remain from the successful call above. The call for the
        // missing visit must add nothing to them, nor to the log.
        QCOMPARE(f.count(u"lab_orders"_s), 1);
        QCOMPARE(f.count(u"invoices"_s), 1);
        QCOMPARE(f.count(u"activity_log"_s), entries);
    }

    void failedOrderFromVisitLeavesNothing_data()
    {
        // Each row names the insert that is made to fail. Whichever of them it is, the invoice,
        // its line, the order, the plan item and the visit's link to the invoice must all be
        // undone together.
        QTest::addColumn<QString>("event");
        QTest::newRow("lab order") << u"BEFORE INSERT ON lab_orders"_s;
        QTest::newRow("log entry") << u"BEFORE INSERT ON activity_log"_s;
    }

    void failedOrderFromVisitLeavesNothing()
    {
        QFETCH(QString, event);
        test::BillingFixture f;
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), {}, false);
        // Creating the visit has already written to the log, so the comparison needs this starting
        // value and not 0.
        const int entries = f.count(u"activity_log"_s);
        f.failOn(event);
        test::expectDbError([&] { f.repo().createLabOrderForVisit(visitId, f.labId, u"تاج"_s, 300, QString()); });
        // The visit existed before the failed call, so it is not enough that no rows were added:
        // its link to the invoice must be empty again as well.
        QVERIFY(f.rowOf(u"visits"_s, visitId).value(u"invoice_id"_s).isNull());
        for (const QString& table : {u"invoices"_s, u"invoice_items"_s, u"lab_orders"_s, u"treatment_plan_items"_s})
            QCOMPARE(f.count(table), 0);
        QCOMPARE(f.count(u"activity_log"_s), entries);

        // The same call now succeeds and gets the first order number and the first invoice number,
        // so the failed attempt used up neither.
        f.stopFailing();
        const qint64 id = f.repo().createLabOrderForVisit(visitId, f.labId, u"تاج"_s, 300, QString());
        QCOMPARE(text(f.rowOf(u"lab_orders"_s, id), u"order_no"_s), u"LABO-000001"_s);
        QCOMPARE(text(f.rowsOf(u"invoices"_s)[0], u"inv_no"_s), u"INV-000001"_s);
    }

    void statusChanges()
    {
        test::BillingFixture f;
        ClinicRepo& repo = f.repo();
        const qint64 id = repo.createLabOrder(f.patientId, f.labId, u"تاج"_s, 300, true, QString(), QString(), f.caseId);

        // Receiving work that belongs to a case adds a plan item to it, priced at the order's cost
        // of 300. Placing the order by hand had added none.
        repo.setLabOrderStatus(id, kReceived);
        Row order = f.rowOf(u"lab_orders"_s, id);
        QCOMPARE(text(order, u"status"_s), kReceived);
        QVERIFY(!text(order, u"received_dt"_s).isEmpty());
        QCOMPARE(order.value(u"updated_by"_s), f.userId());
        QCOMPARE(text(f.lastLog(), u"details"_s), kReceived);
        Rows items = f.rowsOf(u"treatment_plan_items"_s);
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items[0], u"procedure_name"_s), u"طلب معمل: تاج"_s);
        QCOMPARE(number(items[0], u"price"_s), 300.0);
        QCOMPARE(text(items[0], u"status"_s), u"مستلم من المعمل"_s);
        QCOMPARE(text(items[0], u"note"_s), u"تم استلام طلب المعمل LABO-000001"_s);

        // Received again: a new time stamp, the same plan item and note.
        f.sql().exec(u"UPDATE lab_orders SET received_dt = '2000-01-01 00:00:00' WHERE id = ?"_s, {id});
        repo.setLabOrderStatus(id, kReceived);
        QVERIFY(text(f.rowOf(u"lab_orders"_s, id), u"received_dt"_s) > u"2000-01-01 00:00:00"_s);
        items = f.rowsOf(u"treatment_plan_items"_s);
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items[0], u"note"_s), u"تم استلام طلب المعمل LABO-000001"_s);

        // Back to sent keeps the time of receipt; cancelling takes the cost off the balance.
        const QString receivedAt = text(f.rowOf(u"lab_orders"_s, id), u"received_dt"_s);
        repo.setLabOrderStatus(id, kSent);
        QCOMPARE(text(f.rowOf(u"lab_orders"_s, id), u"received_dt"_s), receivedAt);
        // The order is back at sent and counts with its full 300. After the cancellation below the
        // same figure drops to 0.
        QCOMPARE(number(repo.listLabs()[0], u"total_cost"_s), 300.0);
        repo.setLabOrderStatus(id, kCancelled);
        order = f.rowOf(u"lab_orders"_s, id);
        QCOMPARE(text(order, u"status"_s), kCancelled);
        QCOMPARE(text(order, u"received_dt"_s), receivedAt);
        QCOMPARE(number(repo.listLabs()[0], u"total_cost"_s), 0.0);
        QCOMPARE(text(f.lastLog(), u"details"_s), kCancelled);
        // Cancelling does not take back the plan item that the earlier receipt created.
        QCOMPARE(f.count(u"treatment_plan_items"_s), 1);
    }

    void receivingWithoutCaseChangesOnlyTheOrder()
    {
        test::BillingFixture f;
        // No case is passed, so there is no plan the receipt could write to. The status change
        // must still succeed and not fail over the missing case.
        const qint64 id = f.repo().createLabOrder(f.patientId, f.labId, u"تاج"_s, 300, true, QString(), QString());
        f.repo().setLabOrderStatus(id, kReceived);
        QCOMPARE(text(f.rowOf(u"lab_orders"_s, id), u"status"_s), kReceived);
        QCOMPARE(f.count(u"treatment_plan_items"_s), 0);
    }

    // receivedAt is the time stored before the call, and keepsReceivedAt says whether it must
    // survive. An order that was received once, then set back to sent, keeps its first time here,
    // whereas setLabOrderStatus puts in a new one. Orders already received or cancelled are left
    // as they are, including their plan.
    void markReceived_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("receivedAt");
        QTest::addColumn<QString>("finalStatus");
        QTest::addColumn<bool>("keepsReceivedAt");
        QTest::addColumn<bool>("planChanged");
        QTest::newRow("sent") << QVariant(kSent) << QVariant() << kReceived << false << true;
        QTest::newRow("no status") << QVariant() << QVariant() << kReceived << false << true;
        QTest::newRow("sent, received once before") << QVariant(kSent) << QVariant(u"2024-05-05 10:00:00"_s) << kReceived
                                                     << true << true;
        QTest::newRow("already received") << QVariant(kReceived) << QVariant(u"2024-05-05 10:00:00"_s) << kReceived << true
                                          << false;
        QTest::newRow("cancelled") << QVariant(kCancelled) << QVariant() << kCancelled << true << false;
    }

    void markReceived()
    {
        QFETCH(QVariant, status);
        QFETCH(QVariant, receivedAt);
        QFETCH(QString, finalStatus);
        QFETCH(bool, keepsReceivedAt);
        QFETCH(bool, planChanged);
        test::BillingFixture f;
        const qint64 id = f.repo().createLabOrder(f.patientId, f.labId, u"تاج"_s, 300, true, QString(), QString(), f.caseId);
        // Puts the order into its starting state directly. Going through setLabOrderStatus would
        // set the time of receipt and add a plan item itself, which would spoil the checks below.
        f.sql().exec(u"UPDATE lab_orders SET status = ?, received_dt = ? WHERE id = ?"_s, {status, receivedAt, id});

        f.repo().markLabOrderReceived(id);
        const Row order = f.rowOf(u"lab_orders"_s, id);
        QCOMPARE(text(order, u"status"_s), finalStatus);
        if (keepsReceivedAt)
            QCOMPARE(text(order, u"received_dt"_s), receivedAt.toString());
        else
            QVERIFY(!text(order, u"received_dt"_s).isEmpty());
        // An order placed by hand adds no plan item, so an item found here can only come from the
        // receipt.
        QCOMPARE(f.count(u"treatment_plan_items"_s), planChanged ? 1 : 0);
        // The screens' "استلام" follows the same rule as the store: offered exactly when it receives.
        QCOMPARE(words::labOrderCanBeReceived(status.toString()), planChanged);
        // The entry is written in every row, even when the order was already received or is
        // cancelled. Its details hold the status asked for, not the one the order ended up with.
        const Row entry = f.lastLog();
        QCOMPARE(text(entry, u"action"_s), u"update"_s);
        QCOMPARE(integer(entry, u"entity_id"_s), id);
        QCOMPARE(text(entry, u"details"_s), kReceived);
    }

    // A status change, its plan update and its log entry are one write.
    void failedReceiptOfWorkLeavesTheOrder()
    {
        test::BillingFixture f;
        const qint64 id = f.repo().createLabOrder(f.patientId, f.labId, u"تاج"_s, 300, true, QString(), QString(), f.caseId);
        // Set after the order exists, so placing it succeeds and only the plan update during the
        // receipt fails.
        f.failOn(u"BEFORE INSERT ON treatment_plan_items"_s);
        test::expectDbError([&] { f.repo().setLabOrderStatus(id, kReceived); });
        // Both ways of receiving are tried on the same order. The second attempt only means
        // something if the first left the order at sent, since an order already received would not
        // touch the plan.
        test::expectDbError([&] { f.repo().markLabOrderReceived(id); });
        const Row order = f.rowOf(u"lab_orders"_s, id);
        QCOMPARE(text(order, u"status"_s), kSent);
        QVERIFY(order.value(u"received_dt"_s).isNull());
        QCOMPARE(f.count(u"activity_log"_s, u"action = 'update'"_s), 0);
    }

    void payments()
    {
        test::BillingFixture f;
        const qint64 other = f.addLab(u"معمل الشفاء"_s);
        // A method of blanks is replaced by cash, while the bank typed for the second payment is
        // kept without its outer blanks.
        const qint64 first = f.repo().createLabPayment(f.labId, 100, u"  "_s, u" دفعة "_s);
        const qint64 second = f.repo().createLabPayment(other, 50, u" بنك "_s, QString());
        const Row voucher = f.rowOf(u"lab_payments"_s, first);
        QCOMPARE(text(voucher, u"voucher_no"_s), u"LABP-000001"_s);
        QCOMPARE(text(voucher, u"method"_s), u"كاش"_s);
        QCOMPARE(text(voucher, u"note"_s), u"دفعة"_s);
        QCOMPARE(voucher.value(u"created_by"_s), f.userId());
        QCOMPARE(text(f.rowOf(u"lab_payments"_s, second), u"method"_s), u"بنك"_s);
        // Voucher numbers run on across laboratories: the first payment to the other laboratory
        // gets LABP-000002, not a new number 1.
        QCOMPARE(text(f.lastLog(), u"details"_s), u"LABP-000002"_s);

        const Rows listed = f.repo().listLabPaymentsDetailed();
        QCOMPARE(listed.size(), 2);
        // The payments of all laboratories come in one list, newest first, each with the name of
        // its laboratory.
        QCOMPARE(integer(listed[0], u"id"_s), second);
        QCOMPARE(text(listed[0], u"lab_name"_s), u"معمل الشفاء"_s);
        QCOMPARE(f.repo().nextLabPaymentNo(), u"LABP-000003"_s);
    }

    void failedSingleWritesLeaveNothing()
    {
        test::BillingFixture f;
        // Each of the four calls below also writes a log entry, so this one failing insert is
        // enough to make all of them fail and to show that the payment, the laboratory, the new
        // name and the order are undone with it.
        f.failOn(u"BEFORE INSERT ON activity_log"_s);
        test::expectDbError([&] { f.repo().createLabPayment(f.labId, 10, QString(), QString()); });
        test::expectDbError([&] { f.repo().createLab({{u"name"_s, u"معمل"_s}}); });
        test::expectDbError([&] { f.repo().updateLab(f.labId, {{u"name"_s, u"اسم آخر"_s}}); });
        test::expectDbError([&] { f.repo().createLabOrder(f.patientId, f.labId, u"تاج"_s, 1, true, QString(), QString()); });
        QCOMPARE(f.count(u"lab_payments"_s), 0);
        // The one laboratory left is the fixture's own, still under its old name.
        QCOMPARE(f.count(u"labs"_s), 1);
        QCOMPARE(text(f.rowOf(u"labs"_s, f.labId), u"name"_s), u"معمل النور"_s);
        QCOMPARE(f.count(u"lab_orders"_s), 0);
    }

    void orderLists()
    {
        test::BillingFixture f;
        // Three orders tell the filters apart: one from a visit in the first case, one by hand in
        // this second case of the same patient, and one for another patient without a case.
        const qint64 otherCase = f.addCase(f.patientId, f.doctorId, u"خطة ثانية"_s);
        const qint64 otherPatient = f.addPatient(u"سلمى"_s);
        // The visit is billed at once here, so the lab order placed from it joins the existing
        // INV-000001. No choice of invoice is needed, because nothing has been paid on it and it
        // was not printed.
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), {test::line(u"كشف"_s, 1, 100)}, true);
        const qint64 invoiceId = integer(f.rowOf(u"visits"_s, visitId), u"invoice_id"_s);
        const qint64 fromVisit = f.repo().createLabOrderForVisit(visitId, f.labId, u"تاج"_s, 300, QString());
        const qint64 byHand = f.repo().createLabOrder(f.patientId, f.labId, u"جسر"_s, 50, true, QString(), QString(), otherCase);
        const qint64 foreign = f.repo().createLabOrder(otherPatient, f.labId, u"طقم"_s, 70, true, QString(), QString());

        const Rows all = f.repo().listLabOrders();
        QCOMPARE(all.size(), 3);
        QCOMPARE(integer(all[0], u"id"_s), foreign);
        const Rows mine = f.repo().listLabOrders(f.patientId);
        QCOMPARE(mine.size(), 2);
        QCOMPARE(integer(mine[0], u"id"_s), byHand);
        const Row& placed = mine[1];
        QCOMPARE(text(placed, u"patient_name"_s), u"مريم"_s);
        QCOMPARE(text(placed, u"lab_name"_s), u"معمل النور"_s);
        QCOMPARE(text(placed, u"invoice_no"_s), u"INV-000001"_s);
        QCOMPARE(text(placed, u"visit_no"_s), u"VIS-000001"_s);
        QCOMPARE(text(placed, u"case_title"_s), u"خطة تقويم"_s);
        QCOMPARE(text(placed, u"doctor_name"_s), u"د. سامي"_s);
        // Patient and second case together leave only the order placed by hand. The next line
        // filters by case without a patient and finds only the one from the visit.
        QCOMPARE(f.repo().listLabOrders(f.patientId, otherCase).size(), 1);
        QCOMPARE(f.repo().listLabOrders(std::nullopt, f.caseId).size(), 1);

        const Rows ofVisit = f.repo().listLabOrdersForVisit(visitId);
        QCOMPARE(ofVisit.size(), 1);
        QCOMPARE(integer(ofVisit[0], u"id"_s), fromVisit);
        QCOMPARE(text(ofVisit[0], u"lab_name"_s), u"معمل النور"_s);
        QCOMPARE(text(ofVisit[0], u"invoice_no"_s), u"INV-000001"_s);
        QCOMPARE(text(ofVisit[0], u"visit_no"_s), u"VIS-000001"_s);
        // The order placed by hand for the same patient is linked to no invoice, so only the one
        // from the visit may appear here.
        const Rows ofInvoice = f.repo().listLabOrdersForInvoice(invoiceId);
        QCOMPARE(ofInvoice.size(), 1);
        QCOMPARE(text(ofInvoice[0], u"case_title"_s), u"خطة تقويم"_s);
        QCOMPARE(text(ofInvoice[0], u"visit_no"_s), u"VIS-000001"_s);
    }

    // "طلب معمل من الجلسة" on a visit whose invoice has a receipt against it, or was printed:
    // without a choice the store refuses and writes nothing; a new invoice leaves the held one as
    // it is; "إضافة إلى الفاتورة" adds the line to it. Either way the plan keeps one line for the
    // crown, the planned one, which the lab line lands on.
    void orderFromVisitOnAHeldInvoice_data()
    {
        // heldTotal is what the held invoice must show afterwards: 1500 for the crown, or 1500 +
        // 600 = 2100 when the lab line is added to it. invoices is the number of invoices in the
        // end. The charge travels as an int and is cast back where the order is placed.
        QTest::addColumn<bool>("paid");
        QTest::addColumn<int>("charge");
        QTest::addColumn<double>("heldTotal");
        QTest::addColumn<int>("invoices");
        using Charge = ClinicRepo::LabCharge;
        QTest::newRow("paid, no choice") << true << int(Charge::Unchosen) << 1500.0 << 1;
        QTest::newRow("printed, no choice") << false << int(Charge::Unchosen) << 1500.0 << 1;
        QTest::newRow("paid, new invoice") << true << int(Charge::OnNewInvoice) << 1500.0 << 2;
        QTest::newRow("printed, new invoice") << false << int(Charge::OnNewInvoice) << 1500.0 << 2;
        QTest::newRow("paid, added") << true << int(Charge::OnVisitInvoice) << 2100.0 << 1;
    }
    void orderFromVisitOnAHeldInvoice()
    {
        QFETCH(bool, paid);
        QFETCH(int, charge);
        QFETCH(double, heldTotal);
        QFETCH(int, invoices);
        test::BillingFixture f;
        ClinicRepo& repo = f.repo();
        const qint64 crown = f.addPlanItem(f.caseId, u"تاج زيركون"_s, 1, 1500);
        f.sql().exec(u"UPDATE treatment_plan_items SET tooth_no = '11' WHERE id = ?"_s, {crown});
        // The visit takes its lines from the plan's open items, here just the crown, and is billed
        // at once. That gives the invoice of 1500 and ties the planned crown to it.
        const qint64 visitId = repo.createVisit(f.patientId, f.caseId, QString(), QString(),
                                                repo.treatmentPlanItemsStillOpen(f.caseId, ClinicRepo::PlanDocument::Visit), true);
        const qint64 held = integer(f.rowOf(u"visits"_s, visitId), u"invoice_id"_s);
        // Being billed does not hold an invoice yet. Checking this first makes sure that the
        // receipt or the printing below is what holds it.
        QVERIFY(!repo.invoiceStanding(held).held());
        if (paid)
            repo.createReceipt(f.patientId, 1000, QString(), QString(), std::nullopt, held);
        else
            repo.markInvoicePrinted(held);
        const ClinicRepo::InvoiceStanding standing = repo.invoiceStanding(held);
        QCOMPARE(standing.invNo, u"INV-000001"_s);
        QCOMPARE(standing.paid, paid ? 1000.0 : 0.0);
        QCOMPARE(standing.printed, !paid);
        QVERIFY(standing.held());

        // The work names both the procedure and tooth 11 of the planned crown, so the lab line
        // belongs to that item and must not become a second one.
        const auto order = [&] {
            return repo.createLabOrderForVisit(visitId, f.labId, u"تاج زيركون للسن 11"_s, 600, QString(),
                                               ClinicRepo::LabCharge(charge));
        };
        if (ClinicRepo::LabCharge(charge) == ClinicRepo::LabCharge::Unchosen) {
            const int entries = f.count(u"activity_log"_s);
            try {
                order();
                QFAIL("a held invoice was changed without a choice");
            } catch (const StoreError& e) {
                QCOMPARE(e.kind(), FailureKind::InvoiceHeld);
            }
            QCOMPARE(f.count(u"lab_orders"_s), 0);
            // The single line left is the crown's, so the refusal came without a lab line being
            // added.
            QCOMPARE(f.count(u"invoice_items"_s), 1);
            QCOMPARE(f.count(u"activity_log"_s), entries);
        } else {
            const qint64 orderId = order();
            const qint64 billedOn = integer(f.rowOf(u"lab_orders"_s, orderId), u"invoice_id"_s);
            // The order is billed on the held invoice exactly when no second invoice was made. A
            // new one carries only the lab cost of 600.
            QCOMPARE(billedOn == held, invoices == 1);
            QCOMPARE(number(f.rowOf(u"invoices"_s, billedOn), u"total"_s), invoices == 1 ? 2100.0 : 600.0);
            // The patient is charged 1500 + 600 = 2100 whether that is on one invoice or two. With
            // the receipt of 1000 taken off, 1100 remains.
            QCOMPARE(repo.patientBalance(f.patientId), paid ? 1100.0 : 2100.0);
        }
        // Even when the lab work went onto a new invoice, the visit stays linked to the one it
        // had.
        QCOMPARE(integer(f.rowOf(u"visits"_s, visitId), u"invoice_id"_s), held);
        QCOMPARE(number(f.rowOf(u"invoices"_s, held), u"total"_s), heldTotal);
        QCOMPARE(f.count(u"invoices"_s), invoices);
        const Rows plan = f.rowsOf(u"treatment_plan_items"_s);
        QCOMPARE(plan.size(), 1);
        // The lab cost is not added to the plan: the item keeps the crown's own 1500 and its
        // status of done and billed.
        QCOMPARE(number(plan[0], u"line_total"_s), 1500.0);
        QCOMPARE(text(plan[0], u"status"_s), u"منفذ ومفوتر"_s);
    }

    // A lab line lands on the plan item whose work it is: the work names the item's procedure
    // and, when the item has a tooth, that tooth (in either digits). Otherwise it is a line of its
    // own. Its receipt from the laboratory lands on the same item.
    void labLineLandsOnTheItemItServes_data()
    {
        // The item's tooth, the work as written on the order, and whether that work serves the
        // item. An item without a tooth matches by procedure alone. One with a tooth needs it
        // named too, so leaving it out, naming another tooth or naming another procedure makes a
        // separate line.
        QTest::addColumn<QString>("tooth");
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("served");
        QTest::newRow("same tooth") << u"11"_s << u"تاج زيركون للسن 11"_s << true;
        QTest::newRow("arabic digits") << u"11"_s << u"تاج زيركون للسن ١١"_s << true;
        QTest::newRow("no tooth on the item") << QString() << u"تاج زيركون"_s << true;
        QTest::newRow("another tooth") << u"21"_s << u"تاج زيركون للسن 11"_s << false;
        QTest::newRow("no tooth named") << u"11"_s << u"تاج زيركون"_s << false;
        QTest::newRow("other work") << u"11"_s << u"جسر للسن 11"_s << false;
    }
    void labLineLandsOnTheItemItServes()
    {
        QFETCH(QString, tooth);
        QFETCH(QString, work);
        QFETCH(bool, served);
        test::BillingFixture f;
        const qint64 crown = f.addPlanItem(f.caseId, u"تاج زيركون"_s, 1, 1500);
        f.sql().exec(u"UPDATE treatment_plan_items SET tooth_no = ? WHERE id = ?"_s, {tooth, crown});
        // The visit has no lines and no invoice, so the crown is neither done nor billed when the
        // order arrives. Whatever status it gains comes from the lab order.
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), {}, false);
        const qint64 orderId = f.repo().createLabOrderForVisit(visitId, f.labId, work, 600, QString());
        f.repo().markLabOrderReceived(orderId);
        f.repo().listTreatmentPlanItems(f.caseId);   // brought up to date from the documents again

        const Row item = f.rowOf(u"treatment_plan_items"_s, crown);
        // Placing the order and receiving it must land on the same item. Served, the crown stays
        // alone; otherwise there is the crown and one line for the lab work, not a third for the
        // receipt.
        QCOMPARE(f.count(u"treatment_plan_items"_s), served ? 1 : 2);
        QCOMPARE(number(item, u"line_total"_s), 1500.0);
        // The lab's cost is billed, the crown itself not yet: it stays to bill from the plan.
        QCOMPARE(text(item, u"status"_s), served ? u"مرسل للمعمل / مستلم من المعمل"_s : u"مخطط"_s);
        if (served) {
            // The crown is still open for invoicing at its own price of 1500, neither lowered by
            // the 600 already billed for the lab work nor raised to 2100.
            const ClinicRepo::LineItems toBill = f.repo().treatmentPlanItemsStillOpen(f.caseId, ClinicRepo::PlanDocument::Invoice);
            QCOMPARE(toBill.size(), 1);
            QCOMPARE(toBill[0].price, 1500.0);
        }
    }
};

QTEST_GUILESS_MAIN(TestLabs)
#include "tst_labs.moc"
