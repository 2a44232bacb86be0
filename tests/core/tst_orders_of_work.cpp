// A plan's work billed once whatever the order of the documents that record it: an invoice from
// the plan, the visits that carry the work out, and a lab order placed from a visit. After each
// order the plan's statuses and the patient's balance are what was asked, never a second bill.

#include "support/billing_fixture.h"

#include <QtTest>

using namespace clinic;
using namespace Qt::StringLiterals;
using LineItems = ClinicRepo::LineItems;
using PlanDocument = ClinicRepo::PlanDocument;

namespace {

const QString kBilled = u"مفوتر"_s;
const QString kCarriedOutAndBilled = u"منفذ ومفوتر"_s;

// A plan of 200,100: an orthodontic device and a cleaning.
struct PlanOfWork : test::BillingFixture {
    PlanOfWork()
    {
        device = addPlanItem(caseId, u"جهاز تقويم"_s, 1, 200000);
        cleaning = addPlanItem(caseId, u"تنظيف"_s, 1, 100);
    }

    LineItems offered(PlanDocument document) { return repo().treatmentPlanItemsStillOpen(caseId, document); }
    qint64 invoiceFor(const LineItems& lines) { return repo().createInvoice(patientId, caseId, QString(), QString(), lines, 0, 0); }
    qint64 visitFor(const LineItems& lines, bool autoInvoice = true)
    {
        return repo().createVisit(patientId, caseId, QString(), QString(), lines, autoInvoice);
    }
    QString status(qint64 item) const { return text(rowOf(u"treatment_plan_items"_s, item), u"status"_s); }
    double balance() { return repo().patientBalance(patientId); }

    qint64 device = 0;
    qint64 cleaning = 0;
};

} // namespace

class TestOrdersOfWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Billed from the plan, then carried out by a visit as the editor offers it: the visit
    // records both lines, issues no invoice, and the plan's items are carried out and billed.
    // The visit's lines were prepared before the invoice was issued (another workstation's
    // editor): the store looks again when it records the visit.
    void invoiceThenVisit()
    {
        PlanOfWork f;
        const LineItems visitLines = f.offered(PlanDocument::Visit);
        f.invoiceFor(f.offered(PlanDocument::Invoice));
        QCOMPARE(f.status(f.device), kBilled);
        QCOMPARE(f.repo().visitLinesBilledBefore(f.caseId, f.offered(PlanDocument::Visit)), (QList<bool>{true, true}));

        const qint64 visitId = f.visitFor(visitLines);
        QVERIFY(f.rowOf(u"visits"_s, visitId).value(u"invoice_id"_s).isNull());
        QCOMPARE(f.count(u"visit_items"_s, u"visit_id = ?"_s, {visitId}), 2);
        QCOMPARE(f.count(u"invoices"_s), 1);
        QCOMPARE(f.balance(), 200100.0);
        QCOMPARE(f.status(f.device), kCarriedOutAndBilled);
        QCOMPARE(f.status(f.cleaning), kCarriedOutAndBilled);
        QVERIFY(text(f.rowOf(u"treatment_plan_items"_s, f.device), u"note"_s).contains(u"(مفوتر من قبل)"_s));
        // Nothing is left to carry out or to bill, and reading the plan again changes nothing.
        QVERIFY(f.offered(PlanDocument::Visit).isEmpty());
        QVERIFY(f.offered(PlanDocument::Invoice).isEmpty());
        QCOMPARE(f.status(f.cleaning), kCarriedOutAndBilled);
    }

    // Carried out by a visit first, with or without its invoice, then billed from the plan:
    // billed once either way.
    void visitThenInvoice_data()
    {
        QTest::addColumn<bool>("autoInvoice");
        QTest::newRow("visit with its invoice") << true;
        QTest::newRow("visit without an invoice") << false;
    }
    void visitThenInvoice()
    {
        QFETCH(bool, autoInvoice);
        PlanOfWork f;
        f.visitFor(f.offered(PlanDocument::Visit), autoInvoice);
        QCOMPARE(f.status(f.device), autoInvoice ? kCarriedOutAndBilled : u"منفذ"_s);
        const LineItems toBill = f.offered(PlanDocument::Invoice);
        QCOMPARE(toBill.size(), autoInvoice ? 0 : 2);
        if (!toBill.isEmpty())
            f.invoiceFor(toBill);
        QCOMPARE(f.count(u"invoices"_s), 1);
        QCOMPARE(f.balance(), 200100.0);
        QCOMPARE(f.status(f.device), kCarriedOutAndBilled);
        QCOMPARE(f.status(f.cleaning), kCarriedOutAndBilled);
    }

    // Part of the plan billed, then the whole plan carried out: the visit's invoice charges the
    // part not billed yet, and that part only.
    void partialInvoiceThenVisit()
    {
        PlanOfWork f;
        f.invoiceFor({f.offered(PlanDocument::Invoice).first()});
        const LineItems visitLines = f.offered(PlanDocument::Visit);
        QCOMPARE(f.repo().visitLinesBilledBefore(f.caseId, visitLines), (QList<bool>{true, false}));

        const qint64 visitId = f.visitFor(visitLines);
        const qint64 invoiceId = integer(f.rowOf(u"visits"_s, visitId), u"invoice_id"_s);
        QCOMPARE(number(f.rowOf(u"invoices"_s, invoiceId), u"total"_s), 100.0);
        const Rows charged = f.repo().invoiceItems(invoiceId);
        QCOMPARE(charged.size(), 1);
        QCOMPARE(text(charged[0], u"procedure_name"_s), u"تنظيف"_s);
        QCOMPARE(f.count(u"visit_items"_s, u"visit_id = ?"_s, {visitId}), 2);
        QCOMPARE(f.balance(), 200100.0);
        QCOMPARE(f.status(f.device), kCarriedOutAndBilled);
        QCOMPARE(f.status(f.cleaning), kCarriedOutAndBilled);
    }

    // A lab order placed from a visit bills its line; the next visit is offered that line once,
    // as work billed already (no invoice), and the visit after it is offered nothing.
    void labLineThenNextVisit()
    {
        PlanOfWork f;
        const qint64 first = f.visitFor(f.offered(PlanDocument::Visit));
        f.repo().createLabOrderForVisit(first, f.labId, u"جسر"_s, 600, QString());
        QCOMPARE(f.balance(), 200700.0);
        const Rows labLine = f.rowsOf(u"treatment_plan_items"_s, u"procedure_name = ?"_s, {u"طلب معمل: جسر"_s});
        QCOMPARE(labLine.size(), 1);
        QCOMPARE(text(labLine[0], u"status"_s), u"مرسل للمعمل ومفوتر"_s);

        const LineItems next = f.offered(PlanDocument::Visit);
        QCOMPARE(next.size(), 1);
        QCOMPARE(f.repo().visitLinesBilledBefore(f.caseId, next), QList<bool>{true});
        const qint64 second = f.visitFor(next);
        QVERIFY(f.rowOf(u"visits"_s, second).value(u"invoice_id"_s).isNull());
        QCOMPARE(f.count(u"invoices"_s), 1);
        QCOMPARE(f.balance(), 200700.0);
        QCOMPARE(f.status(integer(labLine[0], u"id"_s)), kCarriedOutAndBilled);
        QVERIFY(f.offered(PlanDocument::Visit).isEmpty());
    }

    // What counts as work billed before: a plan item billed and still to carry out, one line
    // each; not a line with other amounts, nor one that places a lab order, nor work done and
    // billed already (a second one of it is new work).
    void linesBilledBefore()
    {
        PlanOfWork f;
        f.invoiceFor({f.offered(PlanDocument::Invoice).last()});
        const qint64 doneAndBilled = f.addPlanItem(f.caseId, u"أشعة"_s, 1, 50, kCarriedOutAndBilled);
        QVERIFY(doneAndBilled > 0);
        ClinicRepo::LineItem labWork = test::line(u"تنظيف"_s, 1, 100);
        labWork.labOrder = test::labRequest(f.labId, u"تنظيف"_s, 100);
        const LineItems lines{test::line(u"تنظيف"_s, 1, 100), test::line(u" تنظيف "_s, 1, 100), test::line(u"تنظيف"_s, 1, 90),
                              labWork, test::line(u"أشعة"_s, 1, 50)};
        QCOMPARE(f.repo().visitLinesBilledBefore(f.caseId, lines), (QList<bool>{true, false, false, false, false}));
        QCOMPARE(f.repo().visitLinesBilledBefore(0, lines), QList<bool>(lines.size(), false));
    }
};

QTEST_GUILESS_MAIN(TestOrdersOfWork)
#include "tst_orders_of_work.moc"
