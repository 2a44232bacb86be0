/*
 * Kills a process that is busy writing clinic documents, again and again, and checks the database
 * after each kill. killRepeatedly is the loop in the parent and runWriter the endless loop in the
 * child; they share only the clinic folder and the child's standard output. A write counts as
 * acknowledged once its whole line has been read from that output, and its row is then looked up
 * by table and id. prepareClinic must have filled the folder first, because Writer takes its
 * doctor, laboratory, patients and cases from existing rows.
 */
#include "support/crash_harness.h"

#include "core/db/app_db.h"
#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace clinic::test::crash {

namespace {

constexpr int kPatients = 4;

} // namespace

void prepareClinic(const QString& folder)
{
    AppDb appDb(folder);
    ClinicRepo repo(appDb.open());
    const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});
    repo.createLab({{QStringLiteral("name"), QStringLiteral("معمل النور")}});
    for (int i = 0; i < kPatients; ++i) {
        const qint64 patient = repo.createPatient({{QStringLiteral("name"), QStringLiteral("مريض %1").arg(i)},
                                                   {QStringLiteral("doctor_id"), doctor}});
        // Writer needs a case for each patient, and documentProblems counts a plan without items
        // as a fault, so each plan gets one item.
        repo.saveTreatmentPlan(patient, std::nullopt, doctor, QStringLiteral("خطة"), QString(), QString(),
                               {ClinicRepo::PlanItem(QStringLiteral("إجراء 1"))});
    }
}

// The seed drives every choice the writer makes, so the same seed on the same data gives the same
// sequence of documents.
Writer::Writer(const QSqlDatabase& db, quint32 seed) : repo_(db), random_(seed)
{
    const Sql sql(db);
    doctor_ = sql.scalar(QStringLiteral("SELECT MIN(id) FROM doctors")).toLongLong();
    lab_ = sql.scalar(QStringLiteral("SELECT MIN(id) FROM labs")).toLongLong();
    // patients_ and cases_ run in parallel: the same index gives a patient and that patient's
    // lowest case id. Plans added by earlier runs get higher ids and do not change the pick.
    for (const Row& r : sql.rows(QStringLiteral("SELECT id, (SELECT MIN(id) FROM clinic_cases c WHERE c.patient_id = p.id) AS case_id "
                                                "FROM patients p ORDER BY id"))) {
        patients_ << integer(r, QStringLiteral("id"));
        cases_ << integer(r, QStringLiteral("case_id"));
    }
}

ClinicRepo::LineItems Writer::someLines()
{
    // Drawn once for the whole list, so about one list in three has a laboratory order, and then
    // only on its first line.
    const bool withLabOrder = random_.bounded(3) == 0;
    ClinicRepo::LineItems lines;
    const int count = 1 + int(random_.bounded(3));
    for (int i = 0; i < count; ++i) {
        // Quantities run from 1 to 3 and prices from 10 to 509. With only 12 procedure names, the
        // same ones come up again across documents.
        ClinicRepo::LineItem line{QStringLiteral("إجراء %1").arg(random_.bounded(12)), 1.0 + random_.bounded(3),
                                  double(10 + random_.bounded(500)), std::nullopt};
        if (withLabOrder && i == 0)
            line.labOrder = ClinicRepo::LabOrderRequest{lab_, QStringLiteral("تاج"), 40, QString(), std::nullopt};
        lines << line;
    }
    return lines;
}

QString Writer::write(Document document)
{
    const int who = int(random_.bounded(patients_.size()));
    const qint64 patient = patients_.at(who);
    const qint64 caseId = cases_.at(who);
    // The text form is a contract with problemsAfterKill, which splits it at the space and uses
    // the first part as a table name.
    const auto recorded = [](const char* table, qint64 id) { return QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(id); };
    switch (document) {
    case Document::Visit:
        return recorded("visits", repo_.createVisit(patient, caseId, QString(), QString(), someLines(), true));
    case Document::Invoice:
        return recorded("invoices", repo_.createInvoice(patient, caseId, QString(), QString(), someLines(), 0, 5));
    case Document::Receipt:
        return recorded("receipts", repo_.createReceipt(patient, double(1 + random_.bounded(300)), QString(), QString(), caseId));
    case Document::Plan:
        break;
    }
    ClinicRepo::PlanItems items;
    // The limit is drawn again at each test of the loop. It is at least 1 and at most 4, so a plan
    // gets one to four items and is never empty.
    for (int i = 0; i < 1 + int(random_.bounded(4)); ++i)
        items.append({QStringLiteral("بند %1").arg(i), 1, 50});
    return recorded("clinic_cases",
                    repo_.saveTreatmentPlan(patient, std::nullopt, doctor_, QStringLiteral("خطة"), QString(), QString(), items));
}

QString Writer::writeAny()
{
    // The bound has to match the number of Document values; a new kind is not picked until it is
    // raised.
    return write(Document(random_.bounded(4)));
}

int runWriter(const QString& folder, quint32 seed)
{
    AppDb appDb(folder);
    Writer writer(appDb.open(), seed);
    // Tells the parent that the clinic is open, which ends its waitForReadyRead. It is not a write
    // and is filtered out there.
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        // The line is printed only after the repository call has returned. A kill between the two
        // leaves a stored document that was never acknowledged, which the checks accept.
        const QByteArray line = writer.writeAny().toUtf8() + '\n';
        std::fputs(line.constData(), stdout);
        // Output to a pipe is buffered, so without the flush a kill would take acknowledged lines
        // with it.
        std::fflush(stdout);
    }
}

QStringList documentProblems(const Sql& sql)
{
    QStringList problems;
    const QString integrity = sql.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok"))
        problems << QStringLiteral("integrity check: %1").arg(integrity);
    if (!sql.rows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty())
        problems << QStringLiteral("foreign key check is not empty");
    // Each query counts the rows that break a rule, so a healthy clinic gives 0 for each. An
    // invoice named by a visit needs no log entry of its own. The inner IS NOT NULL matters: NOT
    // IN against a list that holds a NULL is never true, and the check would find nothing.
    const struct {
        const char* what;
        const char* count;
    } invariants[] = {
        {"invoice without lines", "SELECT COUNT(*) FROM invoices WHERE id NOT IN (SELECT invoice_id FROM invoice_items)"},
        {"visit without lines", "SELECT COUNT(*) FROM visits WHERE id NOT IN (SELECT visit_id FROM visit_items)"},
        // A visit whose every line was billed before (an invoice's lines join its plan) charges
        // nothing and has no invoice; one that names an invoice has it.
        {"visit without its invoice", "SELECT COUNT(*) FROM visits WHERE invoice_id IS NOT NULL AND invoice_id NOT IN (SELECT id FROM invoices)"},
        {"plan without items", "SELECT COUNT(*) FROM clinic_cases WHERE id NOT IN (SELECT plan_id FROM treatment_plan_items)"},
        {"visit without its log entry", "SELECT COUNT(*) FROM visits WHERE id NOT IN (SELECT entity_id FROM activity_log WHERE entity = 'visits')"},
        {"invoice without its log entry", "SELECT COUNT(*) FROM invoices WHERE id NOT IN (SELECT invoice_id FROM visits WHERE invoice_id IS NOT NULL) "
                                          "AND id NOT IN (SELECT entity_id FROM activity_log WHERE entity = 'invoices')"},
        {"receipt without its log entry", "SELECT COUNT(*) FROM receipts WHERE id NOT IN (SELECT entity_id FROM activity_log WHERE entity = 'receipts')"},
        {"plan without its log entry", "SELECT COUNT(*) FROM clinic_cases WHERE id NOT IN (SELECT entity_id FROM activity_log WHERE entity = 'clinic_cases')"},
        {"lab order without its invoice", "SELECT COUNT(*) FROM lab_orders WHERE invoice_id IS NULL OR invoice_id NOT IN (SELECT id FROM invoices)"},
    };
    for (const auto& invariant : invariants) {
        const int n = sql.scalar(QString::fromLatin1(invariant.count)).toInt();
        if (n != 0)
            problems << QStringLiteral("%1: %2").arg(QLatin1String(invariant.what)).arg(n);
    }
    return problems;
}

QStringList problemsAfterKill(const QString& folder, const QStringList& acknowledged)
{
    QStringList problems;
    const QString path = QDir(folder).filePath(QStringLiteral("clinic.db"));
    // The database lives inside this block so that it is closed before the size of the log is
    // checked below. An exception becomes one more problem line, and the caller still gets its
    // report.
    try {
        AppDb appDb(folder);   // the first open plays back the write-ahead log the kill left
        const Sql sql(appDb.open());
        if (sql.scalar(QStringLiteral("PRAGMA journal_mode")).toString() != QLatin1String("wal"))
            problems << QStringLiteral("the file is not in write-ahead-log mode");
        problems << documentProblems(sql);
        for (const QString& write : acknowledged) {
            // "visits 12" becomes the table visits and the id 12.
            const QStringList parts = write.split(QLatin1Char(' '));
            // The table name comes from the writer's own fixed list.
            if (!sql.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(parts.at(0)), {parts.at(1).toLongLong()}).isValid())
                problems << QStringLiteral("acknowledged write lost: %1").arg(write);
        }
    } catch (const std::exception& error) {
        problems << QStringLiteral("cannot open the clinic: %1").arg(QString::fromUtf8(error.what()));
    }
    // Closed by the program, the log is folded into the file: a copy of the file alone is whole.
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        problems << QStringLiteral("the write-ahead log outlived the closing");
    return problems;
}

KillReport killRepeatedly(const QString& writerPath, const QString& folder, int kills, quint32 seed,
                          const std::function<void(int kill)>& progress)
{
    KillReport report;
    QElapsedTimer clock;
    clock.start();
    QRandomGenerator random(seed);
    QStringList acknowledged;
    for (int kill = 1; kill <= kills; ++kill) {
        // Marks where this run's writes begin, so the check after each kill covers only the new
        // ones and does not grow with the total.
        const qsizetype earlier = acknowledged.size();
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        // Each writer gets its own seed from the harness generator, so one seed fixes the choices
        // and the delays, though not the exact moment a kill lands.
        writer.start(writerPath, {folder, QString::number(random.generate())});
        if (!writer.waitForStarted(10000)) {
            report.problems << QStringLiteral("kill %1: the writer did not start").arg(kill);
            break;
        }
        // One kill in five lands while the writer opens the file; the rest while it writes.
        if (random.bounded(5) == 0) {
            QThread::msleep(random.bounded(60));
        } else {
            // Returns at the first output, normally "ready", or after 10 seconds; the delay that
            // follows is 5 to 154 ms.
            writer.waitForReadyRead(10000);
            QThread::msleep(5 + random.bounded(150));
        }
        writer.kill();   // SIGKILL: no destructor, no rollback, no flush
        // The writer has to be gone before the check opens the same file, and its output must be
        // complete before it is read.
        writer.waitForFinished(10000);
        const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
        // The last piece is the unfinished line of an interrupted print, or empty.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines.at(i) != "ready")
                acknowledged << QString::fromUtf8(lines.at(i));
        }
        // The writes of this run; all of them once more at the end.
        for (const QString& problem : problemsAfterKill(folder, acknowledged.mid(earlier)))
            report.problems << QStringLiteral("kill %1: %2").arg(kill).arg(problem);
        ++report.kills;
        if (progress)
            progress(kill);
        // Stops at the first faulty kill, before another writer changes the folder.
        if (!report.problems.isEmpty())
            break;
    }
    // Goes over the writes of all runs, to show that later kills and recoveries did not lose
    // earlier ones.
    for (const QString& problem : problemsAfterKill(folder, acknowledged))
        report.problems << QStringLiteral("after the last kill: %1").arg(problem);
    report.acknowledged = int(acknowledged.size());
    report.milliseconds = clock.elapsed();
    return report;
}

} // namespace clinic::test::crash
