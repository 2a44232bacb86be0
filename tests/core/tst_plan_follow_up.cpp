// How the plan follows the work done: what a new visit or invoice of a plan starts with (never an
// item it would perform or bill a second time), and a lab order's receipt landing on the plan
// line its placing made, whichever screen receives it.

#include "support/billing_fixture.h"

#include <QtTest>

using namespace clinic;
using namespace Qt::StringLiterals;

namespace {

QStringList names(const ClinicRepo::LineItems& lines)
{
    QStringList out;
    for (const ClinicRepo::LineItem& line : lines)
        out << line.procedureName;
    return out;
}

} // namespace

class TestPlanFollowUp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One item per status the plan can hold, by hand or by synchronisation.
    void openItemsOfANewDocument()
    {
        test::BillingFixture f;
        const QList<std::pair<QString, QString>> items{
            {u"مخطط"_s, u"أ"_s},
            {u""_s, u"ب"_s},
            {u"قيد التنفيذ"_s, u"ج"_s},
            {u"منفذ"_s, u"د"_s},
            {u"مفوتر"_s, u"هـ"_s},
            {u"منفذ ومفوتر"_s, u"و"_s},
            {u"منفذ / مفوتر"_s, u"ز"_s},
            {u"منجز"_s, u"ح"_s},
            {u"مرسل للمعمل ومفوتر"_s, u"ط"_s},
            {u"مستلم من المعمل"_s, u"ي"_s},
            {u"ملغى"_s, u"ك"_s},
        };
        for (const auto& [status, name] : items)
            f.addPlanItem(f.caseId, name, 1, 10, status);

        QCOMPARE(names(f.repo().treatmentPlanItemsStillOpen(f.caseId, ClinicRepo::PlanDocument::Invoice)),
                 (QStringList{u"أ"_s, u"ب"_s, u"ج"_s, u"د"_s, u"ح"_s, u"ي"_s}));
        QCOMPARE(names(f.repo().treatmentPlanItemsStillOpen(f.caseId, ClinicRepo::PlanDocument::Visit)),
                 (QStringList{u"أ"_s, u"ب"_s, u"ج"_s, u"هـ"_s, u"ط"_s, u"ي"_s}));
        // Every item but the cancelled one, as before, for its other callers.
        QCOMPARE(f.repo().treatmentPlanItemsForInvoice(f.caseId).size(), items.size() - 1);
    }

    // The five-line plan of the report: invoiced items are not offered to the next invoice.
    void billedItemsAreNotBilledAgain()
    {
        test::BillingFixture f;
        f.addPlanItem(f.caseId, u"حشو"_s, 1, 150);
        f.addPlanItem(f.caseId, u"تاج"_s, 1, 2000);
        f.addPlanItem(f.caseId, u"تنظيف"_s, 1, 550);
        f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(),
                               {{u"حشو"_s, 1, 150, std::nullopt}, {u"تاج"_s, 1, 2000, std::nullopt}}, 0, 0);
        const ClinicRepo::LineItems offered = f.repo().treatmentPlanItemsStillOpen(f.caseId, ClinicRepo::PlanDocument::Invoice);
        QCOMPARE(names(offered), QStringList{u"تنظيف"_s});
        QCOMPARE(offered.first().price, 550.0);
        f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), {{u"تنظيف"_s, 1, 550, std::nullopt}}, false);
        QCOMPARE(names(f.repo().treatmentPlanItemsStillOpen(f.caseId, ClinicRepo::PlanDocument::Visit)),
                 (QStringList{u"حشو"_s, u"تاج"_s}));
    }

    // An order placed with a visit from the editor ("طلب معمل: <work> - <lab>") and received from
    // the visit view (markLabOrderReceived) or from the lab tab (setLabOrderStatus): either way
    // its one plan line takes the receipt, and the plan's value does not grow.
    void receiptLandsOnThePlacingLine_data()
    {
        QTest::addColumn<bool>("fromLabTab");
        QTest::newRow("visit view") << false;
        QTest::newRow("lab tab") << true;
    }
    void receiptLandsOnThePlacingLine()
    {
        QFETCH(bool, fromLabTab);
        test::BillingFixture f;
        ClinicRepo::LabOrderRequest request;
        request.labId = f.labId;
        request.workType = u"تاج زيركون سن 16"_s;
        request.cost = 400;
        const QString lineName = u"طلب معمل: تاج زيركون سن 16 - معمل النور"_s;
        f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), {{lineName, 1, 400, request}}, true);
        const qint64 order = integer(f.rowsOf(u"lab_orders"_s).first(), u"id"_s);
        QCOMPARE(f.count(u"treatment_plan_items"_s), 1);

        if (fromLabTab)
            f.repo().setLabOrderStatus(order, u"مستلم"_s);
        else
            f.repo().markLabOrderReceived(order);
        const Rows items = f.rowsOf(u"treatment_plan_items"_s);
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items[0], u"procedure_name"_s), lineName);
        QCOMPARE(text(items[0], u"status"_s), u"منفذ ومفوتر / مستلم من المعمل"_s);
        QVERIFY(text(items[0], u"note"_s).contains(u"تم استلام طلب المعمل "_s));
    }

    // An order placed by hand still makes its own line when received, and one placed from the
    // visit view lands on the line that placing made.
    void receiptOfOtherOrders()
    {
        test::BillingFixture f;
        const qint64 byHand = f.repo().createLabOrder(f.patientId, f.labId, u"طقم"_s, 300, true, QString(), QString(), f.caseId);
        f.repo().markLabOrderReceived(byHand);
        const qint64 visit = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), {{u"كشف"_s, 1, 50, std::nullopt}}, true);
        const qint64 fromView = f.repo().createLabOrderForVisit(visit, f.labId, u"جسر"_s, 900, QString());
        f.repo().setLabOrderStatus(fromView, u"مستلم"_s);
        QStringList lines;
        for (const Row& item : f.rowsOf(u"treatment_plan_items"_s))
            lines << text(item, u"procedure_name"_s) + u" | "_s + text(item, u"status"_s);
        QCOMPARE(lines, (QStringList{u"طلب معمل: طقم | مستلم من المعمل"_s, u"كشف | منفذ ومفوتر"_s,
                                     u"طلب معمل: جسر | مرسل للمعمل ومفوتر / مستلم من المعمل"_s}));
    }
};

QTEST_MAIN(TestPlanFollowUp)
#include "tst_plan_follow_up.moc"
