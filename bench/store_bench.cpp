// clinic-bench: times the repository on a generated clinic.
//   clinic-bench [--folder FOLDER] [--preset large|demo] [--times N] [--runs N] [--server TARGET]
// Without --folder a clinic of the preset is generated into a temporary folder first; with
// --server it is copied into that empty PostgreSQL database and measured there.
// Prints one table: operation, rows returned, median and spread (max - min) in milliseconds.

#include "clinic_generator.h"

#include "ai/services/ai_service.h"
#include "core/db/app_db.h"
#include "core/db/sql.h"
#include "core/format/format.h"
#include "core/repo/clinic_repo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace clinic;
using namespace clinic::generator;

namespace {

// Times repository reads and writes against one clinic and prints them as a table beside their
// targets. main prepares the clinic folder, copies it to a server if one is chosen, opens the
// repository and looks up the ids that the operations work on. It then hands each operation as a
// lambda to a single Bench, which stores one result per call until the table is printed at the
// end. Three list operations are also run with one or more queries per row, so that their medians
// can be divided by those of the repository's own lists. The reads come before the timed writes,
// which make the same clinic grow.
struct Measurement {
    QString name;
    // What the last timed call returned. For lists it is a row count, for single records the
    // number of fields, and for the writes whatever the create call returns.
    qint64 rows = 0;
    double median = 0;
    // Slowest minus fastest timed run, in milliseconds.
    double spread = 0;
    // Upper limit for the median in milliseconds; 0 means there is none, so the table shows "-"
    // and the row is not flagged.
    double target = 0;
};

// Collects results in the order they are measured, which is also the order of the table. The
// operation name doubles as the lookup key for medianOf, so each name should be measured once.
class Bench {
public:
    // runs must be at least 1, because measure indexes into the sorted times without checking for
    // an empty list; main passes 5 or more.
    explicit Bench(int runs) : runs_(runs) {}

    // Runs fn once to warm up, then `runs` times; fn returns how many rows it produced.
    void measure(const QString& name, double targetMs, const std::function<qint64()>& fn)
    {
        // This untimed call means fn runs runs_ + 1 times in all. For the writes that matters: 7
        // runs leave 8 new documents behind.
        qint64 rows = fn();
        std::vector<double> times;
        for (int i = 0; i < runs_; ++i) {
            QElapsedTimer t;
            t.start();
            rows = fn();
            // The elapsed time is read before the vector grows, so a reallocation is not counted.
            // Nanoseconds become milliseconds: 2,500,000 ns is stored as 2.5.
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        // Both figures below depend on this order. With 7 runs the median is element 3; with an
        // even count such as 6 it is also element 3, the upper of the two middle values. Times of
        // 9, 4 and 5 ms sort to 4, 5, 9 and give a median of 5 and a spread of 5.
        std::sort(times.begin(), times.end());
        results_.push_back({name, rows, times[times.size() / 2], times.back() - times.front(), targetMs});
    }

    void add(const Measurement& m) { results_.push_back(m); }
    // Returns the first result with exactly this name. An unknown name gives 0, which as a divisor
    // in main's ratios would print inf or nan, so a renamed operation has to be renamed there as
    // well.
    double medianOf(const QString& name) const
    {
        for (const Measurement& m : results_)
            if (m.name == name)
                return m.median;
        return 0;
    }

    void print() const
    {
        std::printf("| %-52s | %8s | %10s | %10s | %8s |\n", "operation", "rows", "median ms", "spread ms", "target");
        // Each run of dashes is two longer than its column's width, for the spaces on either side
        // of the value: 52 + 2 = 54, 8 + 2 = 10, 10 + 2 = 12. Change the widths here and in both
        // row formats together.
        std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(54, '-').constData(), QByteArray(10, '-').constData(),
                    QByteArray(12, '-').constData(), QByteArray(12, '-').constData(), QByteArray(10, '-').constData());
        for (const Measurement& m : results_) {
            // Kept in a named variable because the printf below uses its constData pointer, which
            // must stay valid until the row is printed.
            const QByteArray target = m.target > 0 ? (QByteArray("< ") + QByteArray::number(m.target)) : QByteArray("-");
            // The comparison is strict and uses the unrounded median: exactly 100 against a target
            // of 100 passes, while 100.0004 is flagged although it prints as 100.000.
            const char* flag = m.target > 0 && m.median > m.target ? " !" : "";
            std::printf("| %-52s | %8lld | %10.3f | %10.3f | %8s |%s\n", qPrintable(m.name), static_cast<long long>(m.rows),
                        m.median, m.spread, target.constData(), flag);
        }
    }

private:
    // Timed calls per operation, not counting the warm-up.
    int runs_;
    std::vector<Measurement> results_;
};

// The lists as one query per row would compute them, for comparison with the single statements.
qint64 patientsPerRow(ClinicRepo& repo, const Sql& sql)
{
    // The LEFT JOIN keeps patients without a doctor, so each patient gets its balance query below.
    Rows rows = sql.rows(QStringLiteral("SELECT p.*, d.name AS doctor_name, d.commission_percent AS doctor_commission_percent "
                                        "FROM patients p LEFT JOIN doctors d ON d.id=p.doctor_id ORDER BY p.id DESC"));
    for (Row& r : rows)
        r.insert(QStringLiteral("balance"), repo.patientBalance(integer(r, QStringLiteral("id"))));
    return rows.size();
}

// Runs one statement for the list and five more for each case, so 200 cases cost 1 + 200 * 5 =
// 1001 statements.
qint64 casesPerRow(const Sql& sql)
{
    Rows rows = sql.rows(QStringLiteral("SELECT c.*, p.name AS patient_name, p.code AS patient_code, d.name AS doctor_name, "
                                        "d.commission_percent FROM clinic_cases c JOIN patients p ON p.id=c.patient_id "
                                        "JOIN doctors d ON d.id=c.doctor_id ORDER BY c.id DESC"));
    // Each statement takes the case id as its single parameter, also where the column is called
    // plan_id. SUM over no rows is NULL, hence the COALESCE to 0; COUNT gives 0 by itself.
    const QString figures[] = {
        QStringLiteral("SELECT COALESCE(SUM(line_total),0) FROM treatment_plan_items WHERE plan_id=?"),
        QStringLiteral("SELECT COUNT(*) FROM treatment_plan_items WHERE plan_id=?"),
        QStringLiteral("SELECT COALESCE(SUM(total),0) FROM invoices WHERE case_id=?"),
        QStringLiteral("SELECT COALESCE(SUM(amount),0) FROM receipts WHERE case_id=?"),
        QStringLiteral("SELECT COUNT(*) FROM visits WHERE case_id=?"),
    };
    // The query text itself serves as the key for its figure. The five texts differ, so no figure
    // overwrites another, and the caller uses only the row count.
    for (Row& r : rows) {
        const qint64 id = integer(r, QStringLiteral("id"));
        for (const QString& f : figures)
            r.insert(f, sql.scalar(f, {id}));
    }
    return rows.size();
}

// Computes the stock of each item as the sum of its moves with a query of its own; an item without
// moves gets 0.
qint64 itemsPerRow(const Sql& sql)
{
    Rows rows = sql.rows(QStringLiteral("SELECT * FROM items ORDER BY id DESC"));
    for (Row& r : rows)
        r.insert(QStringLiteral("qty"), sql.scalar(QStringLiteral("SELECT COALESCE(SUM(qty),0) FROM stock_moves WHERE item_id=?"),
                                                   {r.value(QStringLiteral("id"))}));
    return rows.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    addClinicOptions(parser);
    parser.addOption({QStringLiteral("times"), QStringLiteral("multiplier"), QStringLiteral("factor"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("timed runs per operation"), QStringLiteral("n"), QStringLiteral("7")});
    parser.process(app);

    // Declared before the databases so that it is destroyed after them: QTemporaryDir deletes its
    // folder when it goes out of scope, and by then the connections below are gone.
    QTemporaryDir scratch;
    const QString folder = clinicFolder(parser, scratch.path(), parser.value(QStringLiteral("times")).toDouble());
    // Empty when no server was chosen. The same value decides where both AppDb objects connect and
    // whether the pass without disk sync runs at the end.
    const std::optional<ServerTarget> server = copyToChosenServer(parser, folder);

    // At least five runs are made whatever is asked: --runs 3 gives 5, and so does text that is
    // not a number, since toInt returns 0 for it.
    Bench bench(std::max(5, parser.value(QStringLiteral("runs")).toInt()));
    // Each call builds its own AppDb and destroys it on leaving the lambda, so closing is part of
    // the time. The server has to be set before open. There are no rows to report, hence 0.
    bench.measure(QStringLiteral("AppDb open + migration"), 200, [&] {
        AppDb db(folder);
        if (server)
            db.setServer(*server);
        db.open();
        return qint64(0);
    });

    // This one stays open for the rest of main; repo, sql and ai all work on its connection and
    // are declared after it, so they are destroyed first.
    AppDb appDb(folder);
    if (server)
        appDb.setServer(*server);
    ClinicRepo repo(appDb.open());
    const Sql sql(repo.database());
    OlvaAiService ai(repo);

    // The busiest patient and its busiest case: the worst case of the patient-wide reads.
    const qint64 patient = sql.scalar(QStringLiteral("SELECT patient_id FROM invoices GROUP BY patient_id ORDER BY COUNT(*) DESC LIMIT 1")).toLongLong();
    const qint64 caseId = sql.scalar(QStringLiteral("SELECT case_id FROM invoices WHERE patient_id=? GROUP BY case_id ORDER BY COUNT(*) DESC LIMIT 1"), {patient}).toLongLong();
    const qint64 invoice = sql.scalar(QStringLiteral("SELECT MAX(id) FROM invoices WHERE patient_id=?"), {patient}).toLongLong();
    // The latest visit of the whole clinic, not necessarily one of the patient chosen above.
    const qint64 visit = sql.scalar(QStringLiteral("SELECT MAX(id) FROM visits")).toLongLong();
    const qint64 supplier = sql.scalar(QStringLiteral("SELECT MIN(id) FROM suppliers")).toLongLong();
    const qint64 warehouse = sql.scalar(QStringLiteral("SELECT MIN(id) FROM warehouses")).toLongLong();
    const qint64 item = sql.scalar(QStringLiteral("SELECT MIN(id) FROM items")).toLongLong();

    auto count = [](const Rows& rows) { return qint64(rows.size()); };
    bench.measure(QStringLiteral("listPatients"), 100, [&] { return count(repo.listPatients()); });
    // The per-row variants have no target, as they serve only for the ratios printed at the end.
    bench.measure(QStringLiteral("listPatients per row (one balance query each)"), 0, [&] { return patientsPerRow(repo, sql); });
    bench.measure(QStringLiteral("listPatients search \"05\""), 100, [&] { return count(repo.listPatients(QStringLiteral("05"))); });
    bench.measure(QStringLiteral("getPatient"), 20, [&] { return qint64(repo.getPatient(patient).size()); });
    bench.measure(QStringLiteral("listDoctors"), 100, [&] { return count(repo.listDoctors()); });
    bench.measure(QStringLiteral("listCases"), 100, [&] { return count(repo.listCases()); });
    bench.measure(QStringLiteral("listCases per row (figure queries each)"), 0, [&] { return casesPerRow(sql); });
    bench.measure(QStringLiteral("listCases of a patient"), 20, [&] { return count(repo.listCases(patient)); });
    bench.measure(QStringLiteral("listTreatmentPlanItems (with backfill)"), 20, [&] { return count(repo.listTreatmentPlanItems(caseId)); });
    bench.measure(QStringLiteral("treatmentPlanItemsForInvoice"), 20, [&] { return qint64(repo.treatmentPlanItemsForInvoice(caseId).size()); });
    bench.measure(QStringLiteral("listProcedures"), 100, [&] { return count(repo.listProcedures()); });
    bench.measure(QStringLiteral("listVisits of a patient"), 20, [&] { return count(repo.listVisits(patient)); });
    bench.measure(QStringLiteral("visitItems"), 20, [&] { return count(repo.visitItems(visit)); });
    bench.measure(QStringLiteral("listInvoices (all)"), 100, [&] { return count(repo.listInvoices()); });
    bench.measure(QStringLiteral("listInvoices of a patient"), 20, [&] { return count(repo.listInvoices(patient)); });
    // Three calls timed as one operation; only the invoice's lines are counted as rows.
    bench.measure(QStringLiteral("getInvoice + invoiceItems + invoicePaid"), 20, [&] {
        repo.getInvoice(invoice);
        repo.invoicePaid(invoice);
        return count(repo.invoiceItems(invoice));
    });
    bench.measure(QStringLiteral("listReceipts (all)"), 100, [&] { return count(repo.listReceipts()); });
    bench.measure(QStringLiteral("listReceipts of a patient"), 20, [&] { return count(repo.listReceipts(patient)); });
    bench.measure(QStringLiteral("listInvoiceReceipts"), 20, [&] { return count(repo.listInvoiceReceipts(invoice)); });
    bench.measure(QStringLiteral("patientStatement"), 20, [&] { return count(repo.patientStatement(patient)); });
    bench.measure(QStringLiteral("listAttachments"), 20, [&] { return count(repo.listAttachments(patient)); });
    bench.measure(QStringLiteral("listLabs"), 100, [&] { return count(repo.listLabs()); });
    bench.measure(QStringLiteral("listLabOrders (all)"), 100, [&] { return count(repo.listLabOrders()); });
    bench.measure(QStringLiteral("listLabOrders of a patient"), 20, [&] { return count(repo.listLabOrders(patient)); });
    bench.measure(QStringLiteral("listLabOrdersForVisit + ForInvoice"), 20, [&] {
        return count(repo.listLabOrdersForVisit(visit)) + count(repo.listLabOrdersForInvoice(invoice));
    });
    bench.measure(QStringLiteral("listLabPaymentsDetailed"), 100, [&] { return count(repo.listLabPaymentsDetailed()); });
    bench.measure(QStringLiteral("listItems"), 100, [&] { return count(repo.listItems()); });
    bench.measure(QStringLiteral("listItems per row (one stock query each)"), 0, [&] { return itemsPerRow(sql); });
    bench.measure(QStringLiteral("lowStockCount"), 100, [&] { return qint64(repo.lowStockCount()); });
    bench.measure(QStringLiteral("listWarehouses"), 100, [&] { return count(repo.listWarehouses()); });
    bench.measure(QStringLiteral("listStockMoves (latest 200)"), 100, [&] { return count(repo.listStockMoves()); });
    bench.measure(QStringLiteral("listSuppliers"), 100, [&] { return count(repo.listSuppliers()); });
    bench.measure(QStringLiteral("listPurchaseInvoices"), 100, [&] { return count(repo.listPurchaseInvoices()); });
    bench.measure(QStringLiteral("listSupplierPayments"), 100, [&] { return count(repo.listSupplierPayments()); });
    bench.measure(QStringLiteral("listUsers"), 100, [&] { return count(repo.listUsers()); });
    bench.measure(QStringLiteral("activityLog (latest 300)"), 100, [&] { return count(repo.activityLog()); });
    bench.measure(QStringLiteral("dashboardKpis"), 100, [&] { return qint64(repo.dashboardKpis().size()); });
    bench.measure(QStringLiteral("insight engine: dashboardAlerts"), 100, [&] { return qint64(ai.dashboardAlerts().size()); });
    // The rows column shows the length of the summary text here.
    bench.measure(QStringLiteral("insight engine: summarizePatient"), 20, [&] { return qint64(ai.summarizePatient(patient).text.size()); });
    // The appointment book on its busiest day (today in the generated clinic) and its recall list.
    const QDate today = QDate::currentDate();
    // Taken from the appointments themselves, so this doctor has at least one booking whenever the
    // table is not empty. bookAppointment below relies on that to find a last appointment to
    // continue from.
    const qint64 bookedDoctor = sql.scalar(QStringLiteral("SELECT MIN(doctor_id) FROM appointments")).toLongLong();
    bench.measure(QStringLiteral("listAppointments (a day, every doctor)"), 100, [&] { return count(repo.listAppointments(today, today)); });
    bench.measure(QStringLiteral("listAppointments (a week, one doctor)"), 100, [&] {
        // The second date is the last day of the week, not the day after it: a week starting on
        // the 1st is asked for up to the 7th.
        return count(repo.listAppointments(clinicWeekStart(today), clinicWeekStart(today).addDays(6), bookedDoctor));
    });
    bench.measure(QStringLiteral("listPatientAppointments + nextAppointment"), 20, [&] {
        return count(repo.listPatientAppointments(patient)) + qint64(repo.nextAppointment(patient).size());
    });
    bench.measure(QStringLiteral("appointmentDay"), 100, [&] { return qint64(repo.appointmentDay(today).total); });
    bench.measure(QStringLiteral("listRecalls"), 100, [&] { return count(repo.listRecalls(ClinicRepo::kDefaultRecallMonths)); });
    bench.measure(QStringLiteral("next numbers (invoice, receipt, visit)"), 10, [&] {
        repo.nextInvNo();
        repo.nextReceiptNo();
        repo.nextVisitNo();
        return qint64(3);
    });

    // Writes: each run adds one document to the clinic. They are measured twice: as the
    // application runs them (every commit synced to disk), and once more with the disk sync
    // switched off on this scratch copy, which shows how much of a write is the sync itself.
    ClinicRepo::LineItems fiveItems;
    // Five lines of quantity 1 at 100, 101, 102, 103 and 104, 510 together, shared by the visit
    // and the invoice writes.
    for (int i = 0; i < 5; ++i)
        fiveItems.append({QStringLiteral("إجراء قياس %1").arg(i), 1, 100.0 + i, std::nullopt});
    // Two lines for the same item at different unit costs: 10 * 4.5 + 5 * 5 = 70.
    const Rows purchaseLines = {Row{{QStringLiteral("item_id"), item}, {QStringLiteral("qty"), 10}, {QStringLiteral("unit_cost"), 4.5}},
                                Row{{QStringLiteral("item_id"), item}, {QStringLiteral("qty"), 5}, {QStringLiteral("unit_cost"), 5}}};
    // The suffix keeps the names of the two passes apart, so each pass gets its own rows in the
    // table.
    auto measureWrites = [&](const QString& suffix, double target) {
        bench.measure(QStringLiteral("createVisit (5 items, automatic invoice)") + suffix, target, [&] {
            return repo.createVisit(patient, caseId, QString(), QString(), fiveItems, true);
        });
        bench.measure(QStringLiteral("createInvoice (5 items)") + suffix, target, [&] {
            return repo.createInvoice(patient, caseId, QString(), QString(), fiveItems, 10, 15);
        });
        bench.measure(QStringLiteral("createReceipt") + suffix, target, [&] {
            return repo.createReceipt(patient, 50, QString(), QString(), caseId, invoice);
        });
        bench.measure(QStringLiteral("createPurchaseInvoice (2 lines, paid)") + suffix, target, [&] {
            return repo.createPurchaseInvoice(purchaseLines, QString(), QString(), supplier, warehouse, 20);
        });
        // Each booking a quarter of an hour after the doctor's last one.
        bench.measure(QStringLiteral("bookAppointment (checked against the doctor's day)") + suffix, target, [&] {
            ClinicRepo::AppointmentRequest booking;
            booking.patientId = patient;
            booking.doctorId = bookedDoctor;
            // Read afresh in each call, because the previous call has just added a later booking.
            // If the last one ends at 10:15, the new one starts at 10:15. This query runs inside
            // the timed call, so its cost is part of the figure.
            booking.start = dateTimeOfIso(
                sql.scalar(QStringLiteral("SELECT ends_at FROM appointments WHERE doctor_id = ? ORDER BY starts_at DESC LIMIT 1"),
                           {bookedDoctor})
                    .toString());
            return repo.bookAppointment(booking);
        });
    };
    measureWrites(QString(), 10);
    if (!server) {
        // The setting belongs to a connection, not to the file. It affects the writes because sql
        // was built on repo.database(), the connection the repository writes through.
        sql.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        measureWrites(QStringLiteral(" [no disk sync]"), 0);
        sql.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    }

    // For example, 30 ms per row against 2 ms for the single statement prints as 15.0x. The names
    // must match those given to measure letter for letter.
    std::printf("\nratio per-row / single statement: patients %.1fx, cases %.1fx, items %.1fx\n\n",
                bench.medianOf(QStringLiteral("listPatients per row (one balance query each)")) / bench.medianOf(QStringLiteral("listPatients")),
                bench.medianOf(QStringLiteral("listCases per row (figure queries each)")) / bench.medianOf(QStringLiteral("listCases")),
                bench.medianOf(QStringLiteral("listItems per row (one stock query each)")) / bench.medianOf(QStringLiteral("listItems")));
    bench.print();
    return 0;
}
