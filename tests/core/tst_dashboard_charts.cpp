// The dashboard's chart figures on a small clinic with known sums: months and days without
// documents as 0, documents on both sides of a month's and a span's boundary, the running
// balance, and the procedures carried out (from the visits' lines only).

#include "support/test_clinic.h"

#include <QtTest>

using namespace clinic;

namespace {

QString stamp(const QDate& day, const QTime& time = QTime(0, 0))
{
    return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
// The last second of the day before `day`.
QString justBefore(const QDate& day)
{
    return stamp(day.addDays(-1), QTime(23, 59, 59));
}

// Rows written as another program would, at the dates a case needs.
class Fixture {
public:
    explicit Fixture(test::TestClinic& clinic)
        : sql_(clinic.sql()),
          today_(QDate::fromString(sql_.now().left(10), Qt::ISODate)),
          patient_(sql_.insert(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-0001', 'سارة')")))
    {
    }
    QDate today() const { return today_; }
    QDate thisMonth() const { return QDate(today_.year(), today_.month(), 1); }

    void invoice(const QVariant& dt, double total)
    {
        sql_.exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, total) VALUES (?, ?, ?, ?)"),
                  {QStringLiteral("INV-%1").arg(++documents_), dt, patient_, total});
    }
    void receipt(const QVariant& dt, double amount)
    {
        sql_.exec(QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, amount) VALUES (?, ?, ?, ?)"),
                  {QStringLiteral("RCPT-%1").arg(++documents_), dt, patient_, amount});
    }
    struct Line {
        QString name;
        double qty;
        double lineTotal;
    };
    void visit(const QString& dt, const QList<Line>& lines)
    {
        const qint64 id = sql_.insert(QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id) VALUES (?, ?, ?)"),
                                      {QStringLiteral("V-%1").arg(++documents_), dt, patient_});
        for (const Line& line : lines)
            sql_.exec(QStringLiteral("INSERT INTO visit_items (visit_id, procedure_name, qty, price, line_total) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {id, line.name, line.qty, line.lineTotal / line.qty, line.lineTotal});
    }

private:
    Sql sql_;
    QDate today_;
    qint64 patient_;
    int documents_ = 0;
};

using Month = ClinicRepo::MonthMoney;
using Procedure = ClinicRepo::ProcedureFigures;

void compareMonths(const QList<Month>& actual, const QList<Month>& expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].month, expected[i].month);
        QCOMPARE(actual[i].invoiced, expected[i].invoiced);
        QCOMPARE(actual[i].collected, expected[i].collected);
        QCOMPARE(actual[i].outstanding, expected[i].outstanding);
    }
}

void compareProcedures(const QList<Procedure>& actual, const QList<Procedure>& expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].name, expected[i].name);
        QCOMPARE(actual[i].performed, expected[i].performed);
        QCOMPARE(actual[i].revenue, expected[i].revenue);
    }
}

} // namespace

class TestDashboardCharts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every month and day of the span comes back, in order, at 0; no procedure is listed.
    void emptyClinic()
    {
        test::TestClinic clinic;
        const Fixture fixture(clinic);
        const QList<Month> months = clinic.repo().monthlyMoney(12);
        QCOMPARE(months.size(), 12);
        QCOMPARE(months.last().month, fixture.thisMonth());
        for (qsizetype i = 0; i < months.size(); ++i) {
            QCOMPARE(months[i].month, fixture.thisMonth().addMonths(i - 11));
            QCOMPARE(months[i].invoiced + months[i].collected + months[i].outstanding, 0.0);
        }
        const QList<ClinicRepo::DayCollections> days = clinic.repo().dailyCollections(30);
        QCOMPARE(days.size(), 30);
        QCOMPARE(days.first().day, fixture.today().addDays(-29));
        QCOMPARE(days.last().day, fixture.today());
        for (const ClinicRepo::DayCollections& day : days)
            QCOMPARE(day.collected, 0.0);
        QVERIFY(clinic.repo().topProcedures(12).isEmpty());
    }

    // Documents at the last second of a month count in it and those at the first second of the
    // next in that one; the balance before the span (undated documents included) opens the
    // running balance, which ends at the dashboard's "رصيد المرضى"; a document dated after the
    // span counts nowhere.
    void invoicedCollectedAndOutstandingPerMonth()
    {
        test::TestClinic clinic;
        Fixture fixture(clinic);
        const QDate month = fixture.thisMonth();
        fixture.invoice(justBefore(month.addMonths(-2)), 100);   // before a span of 3 months
        fixture.invoice(QVariant(QMetaType(QMetaType::QString)), 5);
        fixture.receipt(justBefore(month.addMonths(-2)), 30);
        fixture.receipt(stamp(month.addMonths(-2)), 10);
        fixture.invoice(justBefore(month), 40.1);                 // the last second of last month
        fixture.invoice(stamp(month), 60.2);                      // the first second of this one
        fixture.receipt(stamp(month), 20.2);

        compareMonths(clinic.repo().monthlyMoney(3), {{month.addMonths(-2), 0, 10, 65},
                                                      {month.addMonths(-1), 40.1, 0, 105.1},
                                                      {month, 60.2, 20.2, 145.1}});
        compareMonths(clinic.repo().monthlyMoney(1), {{month, 60.2, 20.2, 145.1}});
        QCOMPARE(number(clinic.repo().dashboardKpis(), QStringLiteral("ar_total")), 145.1);

        fixture.invoice(stamp(month.addMonths(1)), 1000);
        compareMonths(clinic.repo().monthlyMoney(1), {{month, 60.2, 20.2, 145.1}});
    }

    // The day's receipts from its first to its last second, none of the day before the span.
    void collectionsPerDay()
    {
        test::TestClinic clinic;
        Fixture fixture(clinic);
        const QDate today = fixture.today();
        fixture.receipt(justBefore(today.addDays(-29)), 9);
        fixture.receipt(stamp(today.addDays(-29)), 7);
        fixture.receipt(stamp(today.addDays(-29), QTime(23, 59, 59)), 0.1);
        fixture.receipt(stamp(today), 2.2);
        fixture.receipt(stamp(today, QTime(12, 0)), 3.1);

        const QList<ClinicRepo::DayCollections> days = clinic.repo().dailyCollections(30);
        QCOMPARE(days.size(), 30);
        for (qsizetype i = 0; i < days.size(); ++i) {
            QCOMPARE(days[i].day, today.addDays(i - 29));
            const double expected = i == 0 ? 7.1 : i == 29 ? 5.3 : 0;
            QCOMPARE(days[i].collected, expected);
        }
        QCOMPARE(clinic.repo().dailyCollections(1).size(), 1);
        QCOMPARE(clinic.repo().dailyCollections(1).first().collected, 5.3);
    }

    // Quantities and totals of the visits' lines by trimmed name within the span; blank names
    // and invoice lines left out; ties go to the higher revenue; the limit holds.
    void proceduresCarriedOut()
    {
        test::TestClinic clinic;
        Fixture fixture(clinic);
        const QDate month = fixture.thisMonth();
        fixture.visit(stamp(month), {{QStringLiteral("حشو"), 2, 200},
                                     {QStringLiteral("تنظيف"), 1, 50},
                                     {QStringLiteral("  حشو "), 1, 100},
                                     {QString(), 5, 5},
                                     {QStringLiteral("زيركون"), 3, 900}});
        fixture.visit(justBefore(month), {{QStringLiteral("خلع"), 4, 400}, {QStringLiteral("تنظيف"), 1, 50.25}});
        fixture.visit(justBefore(month.addMonths(-1)), {{QStringLiteral("تقويم"), 9, 9000}});
        fixture.invoice(stamp(month), 700);
        clinic.sql().exec(QStringLiteral("INSERT INTO invoice_items (invoice_id, procedure_name, qty, price, line_total) "
                                         "SELECT id, 'تاج', 7, 100, 700 FROM invoices"));

        compareProcedures(clinic.repo().topProcedures(1), {{QStringLiteral("زيركون"), 3, 900},
                                                           {QStringLiteral("حشو"), 3, 300},
                                                           {QStringLiteral("تنظيف"), 1, 50}});
        compareProcedures(clinic.repo().topProcedures(2), {{QStringLiteral("خلع"), 4, 400},
                                                           {QStringLiteral("زيركون"), 3, 900},
                                                           {QStringLiteral("حشو"), 3, 300},
                                                           {QStringLiteral("تنظيف"), 2, 100.25}});
        compareProcedures(clinic.repo().topProcedures(2, 2), {{QStringLiteral("خلع"), 4, 400},
                                                              {QStringLiteral("زيركون"), 3, 900}});
    }
};

QTEST_GUILESS_MAIN(TestDashboardCharts)
#include "tst_dashboard_charts.moc"
