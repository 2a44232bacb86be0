// The dashboard's figures.

#include "support/test_clinic.h"

#include "core/format/format.h"

#include <QtTest>

using namespace clinic;

// Checks the dashboard's key figures and the assistant's patient overview against rows with known
// amounts. Most rows are inserted with plain SQL, which lets a test set dates, totals and statuses
// directly, and the figures are then read through the repository. Each test has its own database,
// so the expected numbers follow from its own rows alone. Where two queries report the same thing,
// as with pending laboratory orders and owing patients, the tests also compare them with each
// other.
class TestDashboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyDatabaseGivesZeros()
    {
        test::TestClinic clinic;
        const Row kpis = clinic.repo().dashboardKpis();
        // Three counts and four sums make the seven figures; a figure added to the row has to be
        // added to the lists below as well.
        QCOMPARE(kpis.size(), 7);
        for (const char* key : {"patients", "lab_pending", "low_stock"})
            QCOMPARE(kpis.value(QString::fromLatin1(key)), QVariant(qint64(0)));
        // An SQL sum over no rows is null, so these must be turned into 0.0 to match.
        for (const char* key : {"inv_today", "rcp_today", "ar_total", "lab_ap_total"})
            QCOMPARE(kpis.value(QString::fromLatin1(key)), QVariant(0.0));
    }

    void figuresOfAWorkingDay()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        const QString today = nowIso();
        const QString yesterday = isoOf(QDateTime::currentDateTime().addDays(-1));
        const qint64 patient = sql.insert(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-0001', 'سارة')"));
        // One invoice is dated today and one yesterday: today's figure takes only the 100, while
        // the amount owed takes both, 150.5.
        sql.exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, total) VALUES "
                                "('INV-000001', ?, ?, 100), ('INV-000002', ?, ?, 50.5)"),
                 {today, patient, yesterday, patient});
        // Only the 30 counts for today. Both receipts reduce what is owed: 150.5 - 40 = 110.5.
        sql.exec(QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, amount) VALUES "
                                "('RCPT-000001', ?, ?, 30), ('RCPT-000002', ?, ?, 10)"),
                 {today, patient, yesterday, patient});
        const qint64 lab = sql.insert(QStringLiteral("INSERT INTO labs (code, name) VALUES ('LAB-0001', 'معمل')"));
        const QString order = QStringLiteral("INSERT INTO lab_orders (order_no, dt, patient_id, lab_id, status, cost) "
                                             "VALUES (?, ?, ?, ?, ?, ?)");
        // The four orders differ in status: sent, null, cancelled and received. Only the sent one
        // is pending.
        sql.exec(order, {QStringLiteral("LABO-000001"), today, patient, lab, QStringLiteral("مرسل"), 40});
        // A null variant of string type binds as SQL NULL. Such an order is not counted as
        // pending, yet its cost of 25 is still owed to the laboratory.
        sql.exec(order, {QStringLiteral("LABO-000002"), today, patient, lab, QVariant(QMetaType(QMetaType::QString)), 25});
        sql.exec(order, {QStringLiteral("LABO-000003"), today, patient, lab, QStringLiteral("ملغى"), 70});
        sql.exec(order, {QStringLiteral("LABO-000004"), today, patient, lab, QStringLiteral("مستلم"), 15});
        const QString payment = QStringLiteral("INSERT INTO lab_payments (voucher_no, dt, lab_id, amount) VALUES (?, ?, ?, ?)");
        sql.exec(payment, {QStringLiteral("LABP-000001"), today, lab, 20});
        // The item has a minimum of 2 and nothing was ever purchased, so it is the one item low in
        // stock.
        clinic.repo().createItem({{QStringLiteral("name"), QStringLiteral("قفازات")}, {QStringLiteral("min_qty"), 2}});

        Row kpis = clinic.repo().dashboardKpis();
        QCOMPARE(integer(kpis, QStringLiteral("patients")), 1);
        QCOMPARE(number(kpis, QStringLiteral("inv_today")), 100.0);
        QCOMPARE(number(kpis, QStringLiteral("rcp_today")), 30.0);
        QCOMPARE(number(kpis, QStringLiteral("ar_total")), 110.5);
        QCOMPARE(integer(kpis, QStringLiteral("lab_pending")), 1);        // the null status counts as neither
        // The assistant's alert counts the same orders as the dashboard's figure.
        QCOMPARE(clinic.repo().unreceivedLabOrderCount(), 1);
        QCOMPARE(number(kpis, QStringLiteral("lab_ap_total")), 60.0);     // 40 + 25 + 15 - 20; cancelled left out
        QCOMPARE(integer(kpis, QStringLiteral("low_stock")), 1);

        // Paying laboratories more than is owed shows as a negative amount.
        sql.exec(payment, {QStringLiteral("LABP-000002"), today, lab, 100});
        // The figures are a snapshot, so they must be read again after the payment: 60 - 100 =
        // -40, not cut off at zero.
        kpis = clinic.repo().dashboardKpis();
        QCOMPARE(number(kpis, QStringLiteral("lab_ap_total")), -40.0);
    }

    // The assistant's patient figures agree with the list: a balance that shows as 0.00 owes
    // nothing, one that shows as 0.01 does.
    void patientsOverviewAgreesWithTheList()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        // With no patients the overview must still return a row with a count of 0.
        QCOMPARE(integer(clinic.repo().patientsOverview(), QStringLiteral("patients")), 0);
        // The first two lie on either side of the rounding limit: 0.004999 shows as 0.00 and 0.005
        // as 0.01. With 120 owing and 0 not, two patients owe.
        const double totals[] = {0.004999, 0.005, 120, 0};
        for (int i = 0; i < 4; ++i) {
            const qint64 patient = sql.insert(QStringLiteral("INSERT INTO patients (code, name) VALUES (?, ?)"),
                                              {QStringLiteral("P-%1").arg(i), QStringLiteral("مريض %1").arg(i)});
            sql.exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, total) VALUES (?, ?, ?, ?)"),
                     {QStringLiteral("INV-%1").arg(i), nowIso(), patient, totals[i]});
        }
        const Row overview = clinic.repo().patientsOverview();
        int owingInList = 0;
        // Counts from the list's own balances. The 0.004999 must already arrive as zero here,
        // otherwise three patients would be counted.
        for (const Row& patient : clinic.repo().listPatients())
            owingInList += number(patient, QStringLiteral("balance")) > 0 ? 1 : 0;
        QCOMPARE(integer(overview, QStringLiteral("patients")), 4);
        QCOMPARE(integer(overview, QStringLiteral("owing")), owingInList);
        // Pins the number itself, because the comparison above would also pass if both sides were
        // wrong in the same way.
        QCOMPARE(owingInList, 2);
        // The patient inserted last, with i = 3, is the newest, though that patient owes nothing.
        QCOMPARE(text(overview, QStringLiteral("newest_name")), QStringLiteral("مريض 3"));
    }
};

QTEST_GUILESS_MAIN(TestDashboard)
#include "tst_dashboard.moc"
