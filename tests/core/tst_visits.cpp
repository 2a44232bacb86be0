// Visits store: a visit with its lines, automatic invoice, lab orders and plan synchronisation
// written as one, and the visit lists.

#include "support/billing_fixture.h"

#include <QtTest>

using namespace clinic;
using LineItem = ClinicRepo::LineItem;
using LineItems = ClinicRepo::LineItems;

namespace {

// Builds a line that also asks for laboratory work: quantity 1, with the laboratory's cost as the
// price. The line's name uses the trimmed work type, while the request keeps it as given, so tests
// can check that createVisit trims it. A labId of 0 or a blank work type makes an incomplete
// request.
LineItem labLine(qint64 labId, const QString& workType, double cost, const QString& note = QString())
{
    LineItem item = test::line(QStringLiteral("طلب معمل: ") + workType.trimmed(), 1, cost);
    item.labOrder = test::labRequest(labId, workType, cost, note);
    return item;
}

} // namespace

// Each test function starts from its own BillingFixture, whose patient, case, doctor and
// laboratory it uses by id. The usual path is to prepare plan items, call createVisit and read the
// affected tables back, since that one call can write the visit, its lines, an invoice, lab
// orders, plan items and a log entry.
class TestVisits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follows one billed visit through the tables it touches. The last argument of createVisit
    // here turns the automatic invoice on.
    void billedVisitWritesVisitInvoiceAndPlan()
    {
        test::BillingFixture f;
        // Matches the first line below once its spaces are trimmed, so this item is to be updated.
        // The filling has no plan item, so one is to be added for it.
        const qint64 planned = f.addPlanItem(f.caseId, QStringLiteral("كشف"), 1, 100);
        // The blank line would be worth 2 x 40 = 80. Were it kept, the invoice would come to 180.3
        // instead of 100.3, so the totals below would show it too.
        const LineItems items{test::line(QStringLiteral(" كشف "), 1, 100), test::line(QStringLiteral("   "), 2, 40),
                              test::line(QStringLiteral("حشوة"), 3, 0.1)};
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QStringLiteral("طبيب مكتوب"),
                                                    QStringLiteral(" أول جلسة "), items, true);

        const Row visit = f.rowOf(QStringLiteral("visits"), visitId);
        QCOMPARE(text(visit, QStringLiteral("visit_no")), QStringLiteral("VIS-000001"));
        // The case's doctor stands in for the typed one.
        QCOMPARE(text(visit, QStringLiteral("doctor")), QStringLiteral("د. سامي"));
        QCOMPARE(integer(visit, QStringLiteral("doctor_id")), f.doctorId);
        QCOMPARE(integer(visit, QStringLiteral("case_id")), f.caseId);
        QCOMPARE(text(visit, QStringLiteral("note")), QStringLiteral("أول جلسة"));
        // Both columns hold one and the same time, and the invoice's dt further down is compared
        // with it as well.
        QCOMPARE(text(visit, QStringLiteral("created_at")), text(visit, QStringLiteral("dt")));
        QCOMPARE(visit.value(QStringLiteral("created_by")), f.userId());
        QCOMPARE(visit.value(QStringLiteral("updated_by")), f.userId());

        // The blank line is dropped; 3 x 0.1 is stored as 0.3, not 0.30000000000000004.
        for (const QString& table : {QStringLiteral("visit_items"), QStringLiteral("invoice_items")}) {
            // The invoice gets its own copy of the visit's lines, so both tables must pass the
            // same checks.
            const Rows lines = f.rowsOf(table);
            QCOMPARE(lines.size(), 2);
            QCOMPARE(text(lines[0], QStringLiteral("procedure_name")), QStringLiteral("كشف"));
            QCOMPARE(number(lines[0], QStringLiteral("line_total")), 100.0);
            QCOMPARE(number(lines[1], QStringLiteral("line_total")), 0.3);
            QCOMPARE(lines[1].value(QStringLiteral("created_by")), f.userId());
        }
        QCOMPARE(integer(f.rowsOf(QStringLiteral("visit_items"))[0], QStringLiteral("visit_id")), visitId);

        const qint64 invoiceId = integer(visit, QStringLiteral("invoice_id"));
        const Row invoice = f.rowOf(QStringLiteral("invoices"), invoiceId);
        QCOMPARE(text(invoice, QStringLiteral("inv_no")), QStringLiteral("INV-000001"));
        QCOMPARE(text(invoice, QStringLiteral("dt")), text(visit, QStringLiteral("dt")));
        // 1 x 100 + 3 x 0.1 = 100.3. Discount and tax are 0 on an automatic invoice, so the total
        // equals the subtotal.
        QCOMPARE(number(invoice, QStringLiteral("subtotal")), 100.3);
        QCOMPARE(number(invoice, QStringLiteral("total")), 100.3);
        QCOMPARE(number(invoice, QStringLiteral("discount")), 0.0);
        QCOMPARE(number(invoice, QStringLiteral("tax")), 0.0);
        QCOMPARE(integer(invoice, QStringLiteral("doctor_id")), f.doctorId);
        // The visit's trimmed note comes first, then a line naming the visit the invoice came
        // from.
        QCOMPARE(text(invoice, QStringLiteral("note")), QStringLiteral("أول جلسة\nفاتورة تلقائية من جلسة VIS-000001"));
        QCOMPARE(f.count(QStringLiteral("invoice_items"), QStringLiteral("invoice_id = ?"), {invoiceId}), 2);

        // The note carries both numbers, so the plan can be updated only after the visit and the
        // invoice have been given theirs.
        const QString planNote = QStringLiteral("منفذ ومفوتر تلقائياً من جلسة VIS-000001 / فاتورة INV-000001");
        const Row matched = f.rowOf(QStringLiteral("treatment_plan_items"), planned);
        QCOMPARE(text(matched, QStringLiteral("status")), QStringLiteral("منفذ ومفوتر"));
        QCOMPARE(text(matched, QStringLiteral("note")), planNote);
        // The line without a plan item gets exactly one, which starts out as done and billed and
        // not as planned.
        const Rows added = f.rowsOf(QStringLiteral("treatment_plan_items"), QStringLiteral("procedure_name = 'حشوة'"));
        QCOMPARE(added.size(), 1);
        QCOMPARE(text(added[0], QStringLiteral("status")), QStringLiteral("منفذ ومفوتر"));

        const Row entry = f.lastLog();
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("create"));
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("visits"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), visitId);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("VIS-000001 / INV-000001"));
        // One call makes one create entry, although it wrote to several tables. The invoice, lines
        // and plan items get none of their own.
        QCOMPARE(f.count(QStringLiteral("activity_log"), QStringLiteral("action = 'create'")), 1);
    }

    // A visit written for the doctor who did the work, not the plan's: the visit, its invoice, its
    // lab order and a receipt against that invoice all carry that doctor, so the doctors' figures
    // credit the work to them. A doctor that does not exist is refused with nothing written.
    void visitWrittenForTheDoctorGiven()
    {
        test::BillingFixture f;
        // A second doctor, different from the one on the case, so the checks can tell whose id was
        // written.
        const qint64 worker = f.addDoctor(QStringLiteral("د. كريم"));
        const LineItems items{test::line(QStringLiteral("خلع"), 1, 200), labLine(f.labId, QStringLiteral("تاج"), 300)};
        // Taken after the fixture and the second doctor are in place, so only the refused visit
        // could add to it.
        const int logEntries = f.count(QStringLiteral("activity_log"));
        // No doctor has the id worker + 100. The call must fail as a whole; falling back to the
        // case's doctor would credit the work to the wrong person.
        QCOMPARE(test::failureOf([&] { f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), items, true, worker + 100); }),
                 FailureKind::NotFound);
        for (const QString& table : {QStringLiteral("visits"), QStringLiteral("invoices"), QStringLiteral("lab_orders")})
            QCOMPARE(f.count(table), 0);
        QCOMPARE(f.count(QStringLiteral("activity_log")), logEntries);

        // The last argument takes precedence over the case's doctor, while the visit stays linked
        // to the case.
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), items, true, worker);
        const Row visit = f.rowOf(QStringLiteral("visits"), visitId);
        const qint64 invoiceId = integer(visit, QStringLiteral("invoice_id"));
        // value(0) gives an empty row when no lab order was written, so a missing order fails the
        // comparisons below instead of being read out of range.
        for (const Row& written : {visit, f.rowOf(QStringLiteral("invoices"), invoiceId), f.rowsOf(QStringLiteral("lab_orders")).value(0)}) {
            QCOMPARE(integer(written, QStringLiteral("doctor_id")), worker);
            QCOMPARE(text(written, QStringLiteral("doctor")), QStringLiteral("د. كريم"));
        }
        QCOMPARE(integer(visit, QStringLiteral("case_id")), f.caseId);
        QCOMPARE(text(f.repo().getVisit(visitId), QStringLiteral("doctor_name")), QStringLiteral("د. كريم"));

        // The receipt is given an invoice but no doctor, and takes the doctor from that invoice.
        // Its 500 pays the 200 and the 300 in full.
        const qint64 receiptId = f.repo().createReceipt(f.patientId, 500, QString(), QString(), std::nullopt, invoiceId);
        QCOMPARE(integer(f.rowOf(QStringLiteral("receipts"), receiptId), QStringLiteral("doctor_id")), worker);
        for (const Row& doctor : f.repo().listDoctors()) {
            // The whole 200 + 300 = 500 goes to the doctor who did the work. Any other doctor
            // listed, the case's own included, must stay at 0, so nothing is counted twice.
            const bool isWorker = integer(doctor, QStringLiteral("id")) == worker;
            QCOMPARE(number(doctor, QStringLiteral("total_billed")), isWorker ? 500.0 : 0.0);
            QCOMPARE(number(doctor, QStringLiteral("total_collected")), isWorker ? 500.0 : 0.0);
        }
    }

    void unbilledVisit()
    {
        test::BillingFixture f;
        const qint64 planned = f.addPlanItem(f.caseId, QStringLiteral("كشف"), 1, 100);
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(),
                                                    {test::line(QStringLiteral("كشف"), 1, 100)}, false);
        QVERIFY(f.rowOf(QStringLiteral("visits"), visitId).value(QStringLiteral("invoice_id")).isNull());
        QCOMPARE(f.count(QStringLiteral("invoices")), 0);
        // A visit without an invoice uses up no invoice number, so the next one is still the
        // first.
        QCOMPARE(f.repo().nextInvNo(), QStringLiteral("INV-000001"));
        const Row item = f.rowOf(QStringLiteral("treatment_plan_items"), planned);
        // Without an invoice the item is marked as done but not as billed, and its note names only
        // the visit.
        QCOMPARE(text(item, QStringLiteral("status")), QStringLiteral("منفذ"));
        QCOMPARE(text(item, QStringLiteral("note")), QStringLiteral("مضاف تلقائياً من جلسة VIS-000001"));
        QCOMPARE(text(f.lastLog(), QStringLiteral("details")), QStringLiteral("VIS-000001"));
    }

    void visitWithEveryLineBlank_data()
    {
        QTest::addColumn<bool>("autoInvoice");
        QTest::newRow("auto-invoice on") << true;
        QTest::newRow("auto-invoice off") << false;
    }

    void visitWithEveryLineBlank()
    {
        QFETCH(bool, autoInvoice);
        test::BillingFixture f;
        f.addPlanItem(f.caseId, QStringLiteral("كشف"), 1, 100);
        // A complete lab request on a line whose name is then blanked: dropping the line has to
        // drop its request too, so no lab order is expected.
        LineItem blankLab = labLine(f.labId, QStringLiteral("تاج"), 300);
        blankLab.procedureName = QStringLiteral(" ");
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(),
                                                    {test::line(QString(), 1, 10), blankLab}, autoInvoice);
        // The visit itself is kept although it has no lines left.
        QCOMPARE(f.count(QStringLiteral("visits")), 1);
        // Holds with the automatic invoice on as well: with nothing to bill, no empty invoice is
        // written.
        QVERIFY(f.rowOf(QStringLiteral("visits"), visitId).value(QStringLiteral("invoice_id")).isNull());
        QCOMPARE(f.count(QStringLiteral("visit_items")), 0);
        QCOMPARE(f.count(QStringLiteral("invoices")), 0);
        QCOMPARE(f.count(QStringLiteral("lab_orders")), 0);
        QCOMPARE(f.count(QStringLiteral("treatment_plan_items")), 1);
        // The planned item keeps its status, because no line was left to match it.
        QCOMPARE(f.count(QStringLiteral("treatment_plan_items"), QStringLiteral("status = 'مخطط'")), 1);
        QCOMPARE(text(f.lastLog(), QStringLiteral("details")), QStringLiteral("VIS-000001"));
    }

    void labOrdersOfAVisit_data()
    {
        QTest::addColumn<bool>("autoInvoice");
        QTest::newRow("billed") << true;
        QTest::newRow("not billed") << false;
    }

    void labOrdersOfAVisit()
    {
        QFETCH(bool, autoInvoice);
        test::BillingFixture f;
        // Two complete requests surround two incomplete ones. The last line shows that a skipped
        // request neither stops the ones after it nor uses up an order number.
        const LineItems items{labLine(f.labId, QStringLiteral(" تاج زيركون "), 300, QStringLiteral(" لون A2 ")),
                              labLine(0, QStringLiteral("جسر"), 50),             // no laboratory
                              labLine(f.labId, QStringLiteral("  "), 70),        // no work type
                              labLine(f.labId, QStringLiteral("طقم"), 450)};
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), items, autoInvoice);

        // Every line is written; only complete requests become orders, numbered in turn.
        QCOMPARE(f.count(QStringLiteral("visit_items")), 4);
        QCOMPARE(f.count(QStringLiteral("invoice_items")), autoInvoice ? 4 : 0);
        const Rows orders = f.rowsOf(QStringLiteral("lab_orders"));
        QCOMPARE(orders.size(), 2);
        QCOMPARE(text(orders[0], QStringLiteral("order_no")), QStringLiteral("LABO-000001"));
        QCOMPARE(text(orders[1], QStringLiteral("order_no")), QStringLiteral("LABO-000002"));
        const Row visit = f.rowOf(QStringLiteral("visits"), visitId);
        const Row& order = orders[0];
        QCOMPARE(text(order, QStringLiteral("work_type")), QStringLiteral("تاج زيركون"));
        QCOMPARE(text(order, QStringLiteral("note")), QStringLiteral("لون A2"));
        QCOMPARE(text(order, QStringLiteral("status")), QStringLiteral("مرسل"));
        // An order counts as sent at the moment of the visit, and its received date stays null.
        QCOMPARE(text(order, QStringLiteral("sent_dt")), text(visit, QStringLiteral("dt")));
        QCOMPARE(text(order, QStringLiteral("dt")), text(visit, QStringLiteral("dt")));
        QVERIFY(order.value(QStringLiteral("received_dt")).isNull());
        QCOMPARE(number(order, QStringLiteral("cost")), 300.0);
        // The flag is set whether or not the visit is billed at once; it does not follow
        // autoInvoice.
        QCOMPARE(integer(order, QStringLiteral("bill_to_patient")), 1);
        QCOMPARE(integer(order, QStringLiteral("visit_id")), visitId);
        QCOMPARE(integer(order, QStringLiteral("lab_id")), f.labId);
        QCOMPARE(integer(order, QStringLiteral("case_id")), f.caseId);
        QCOMPARE(integer(order, QStringLiteral("doctor_id")), f.doctorId);
        QCOMPARE(text(order, QStringLiteral("doctor")), QStringLiteral("د. سامي"));
        // Equality alone would also hold if both were null in a billed visit, so the next line
        // checks that they are null exactly when no invoice was asked for.
        QCOMPARE(order.value(QStringLiteral("invoice_id")), visit.value(QStringLiteral("invoice_id")));
        QCOMPARE(order.value(QStringLiteral("invoice_id")).isNull(), !autoInvoice);
        // The lab lines pass through the plan like any other line.
        QCOMPARE(f.count(QStringLiteral("treatment_plan_items"), QStringLiteral("status = ?"),
                         {autoInvoice ? QStringLiteral("منفذ ومفوتر") : QStringLiteral("منفذ")}),
                 4);
    }

    void listsAndReads()
    {
        test::BillingFixture f;
        const qint64 otherCase = f.addCase(f.patientId, f.doctorId, QStringLiteral("خطة ثانية"));
        const qint64 otherPatient = f.addPatient(QStringLiteral("سلمى"));
        const qint64 first = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(),
                                                  {test::line(QStringLiteral("كشف"), 1, 100)}, true);
        // A visit may be written with no lines at all. This one has no invoice either, which the
        // list has to cope with.
        const qint64 second = f.repo().createVisit(f.patientId, otherCase, QString(), QString(), {}, false);
        // Another patient's visit under the same case id: a list filtered by case alone would let
        // it in, so listVisits must go by patient as well.
        f.repo().createVisit(otherPatient, f.caseId, QString(), QString(), {}, false);

        const Rows all = f.repo().listVisits(f.patientId);
        QCOMPARE(all.size(), 2);
        // The newest visit comes first.
        QCOMPARE(integer(all[0], QStringLiteral("id")), second);
        QCOMPARE(integer(all[1], QStringLiteral("id")), first);
        QCOMPARE(text(all[1], QStringLiteral("case_title")), QStringLiteral("خطة تقويم"));
        QCOMPARE(text(all[1], QStringLiteral("doctor_name")), QStringLiteral("د. سامي"));
        QCOMPARE(text(all[1], QStringLiteral("patient_name")), QStringLiteral("مريم"));
        QCOMPARE(text(all[1], QStringLiteral("invoice_no")), QStringLiteral("INV-000001"));
        QCOMPARE(number(all[1], QStringLiteral("invoice_total")), 100.0);
        // A visit without an invoice still appears in the list, with null in the invoice's
        // columns.
        QVERIFY(all[0].value(QStringLiteral("invoice_no")).isNull());

        const Rows ofCase = f.repo().listVisits(f.patientId, f.caseId);
        QCOMPARE(ofCase.size(), 1);
        QCOMPARE(integer(ofCase[0], QStringLiteral("id")), first);

        QCOMPARE(text(f.repo().getVisit(first), QStringLiteral("visit_no")), QStringLiteral("VIS-000001"));
        // An unknown id gives an empty row and no exception, so callers have to check for that.
        QVERIFY(f.repo().getVisit(9999).isEmpty());
        QCOMPARE(f.repo().visitItems(first).size(), 1);
        // Three visits were written, one of them for the other patient, so the numbering runs
        // across patients.
        QCOMPARE(f.repo().nextVisitNo(), QStringLiteral("VIS-000004"));
    }

    // A failure anywhere inside createVisit leaves nothing of the call behind, and the next
    // call draws the same numbers again.
    void failedVisitLeavesNothing_data()
    {
        // `event` says on which table and operation the failure is set off, and `when` narrows it
        // to certain rows; an empty `when` sets no condition.
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("when");
        QTest::newRow("invoice line") << QStringLiteral("BEFORE INSERT ON invoice_items") << QString();
        // Only the second order fails, so the first has already been inserted and has to be taken
        // back.
        QTest::newRow("second lab order") << QStringLiteral("BEFORE INSERT ON lab_orders")
                                          << QStringLiteral("NEW.order_no = 'LABO-000002'");
        QTest::newRow("plan item update") << QStringLiteral("BEFORE UPDATE ON treatment_plan_items") << QString();
        // Limited to the visit's own entry, so that a log entry for anything else would still go
        // through.
        QTest::newRow("log entry") << QStringLiteral("BEFORE INSERT ON activity_log")
                                   << QStringLiteral("NEW.entity = 'visits'");
    }

    void failedVisitLeavesNothing()
    {
        QFETCH(QString, event);
        QFETCH(QString, when);
        test::BillingFixture f;
        // Needed for the row that fails on a plan item update: the first line matches this item,
        // so createVisit has something to update.
        const qint64 planned = f.addPlanItem(f.caseId, QStringLiteral("كشف"), 1, 100);
        // Two lab lines are needed, since one of the cases fails only at order LABO-000002.
        const LineItems items{test::line(QStringLiteral("كشف"), 1, 100), labLine(f.labId, QStringLiteral("تاج"), 300),
                              labLine(f.labId, QStringLiteral("جسر"), 200)};
        const int logEntries = f.count(QStringLiteral("activity_log"));

        f.failOn(event, when);
        test::expectDbError([&] { f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), items, true); });
        // Checked before the counts: if a transaction were still open, they would be read inside
        // it and would not show what is really stored.
        QVERIFY(!Transaction::isOpen(f.sql().database()));
        for (const QString& table : {QStringLiteral("visits"), QStringLiteral("visit_items"), QStringLiteral("invoices"),
                                     QStringLiteral("invoice_items"), QStringLiteral("lab_orders")})
            QCOMPARE(f.count(table), 0);
        // Only the item planned beforehand remains; those added for the two lab lines are gone,
        // and the checks below show that its status and note are unchanged.
        QCOMPARE(f.count(QStringLiteral("treatment_plan_items")), 1);
        const Row item = f.rowOf(QStringLiteral("treatment_plan_items"), planned);
        QCOMPARE(text(item, QStringLiteral("status")), QStringLiteral("مخطط"));
        QCOMPARE(text(item, QStringLiteral("note")), QString());
        QCOMPARE(f.count(QStringLiteral("activity_log")), logEntries);

        f.stopFailing();
        // The same call with the same lines now succeeds, so the earlier failure came from the
        // trigger and left nothing that blocks a retry.
        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), items, true);
        QCOMPARE(text(f.rowOf(QStringLiteral("visits"), visitId), QStringLiteral("visit_no")), QStringLiteral("VIS-000001"));
        QCOMPARE(text(f.lastLog(), QStringLiteral("details")), QStringLiteral("VIS-000001 / INV-000001"));
        const Rows orders = f.rowsOf(QStringLiteral("lab_orders"));
        QCOMPARE(orders.size(), 2);
        // The failed attempt may already have drawn this number, so getting it again shows that
        // numbers are given back together with the rows.
        QCOMPARE(text(orders[0], QStringLiteral("order_no")), QStringLiteral("LABO-000001"));
    }
};

// Defines a main() of its own, so these tests build into a separate program from the account
// tests.
QTEST_GUILESS_MAIN(TestVisits)
#include "tst_visits.moc"
