// The clinic on a PostgreSQL server as several workstations use it: four processes saving at once,
// a connection lost (or the server stopped) in the middle of a document, a clinic moved onto a
// server and backed up from it, and the databases a workstation refuses to open or copy into.
// Runs only against a server (DORIRO_TEST_SERVER); stopping and starting that server also needs
// its script (DORIRO_TEST_SERVER_SCRIPT).

#include "clinic_generator.h"
#include "core/db/backup.h"
#include "core/db/history_marks.h"
#include "support/billing_fixture.h"
#include "support/server_script.h"
#include "support/server_writer.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

using namespace clinic;
using test::runServerScript;
using test::ServerDatabase;

namespace {

// The counters of a kind's numbers in ascending order ("VIS-000012" -> 12).
QList<qint64> countersOf(const Sql& sql, const QString& table, const QString& column)
{
    QList<qint64> counters;
    for (const Row& r : sql.rows(QStringLiteral("SELECT %1 AS number FROM %2").arg(column, table)))
        counters << text(r, QStringLiteral("number")).section(QLatin1Char('-'), -1).toLongLong();
    std::sort(counters.begin(), counters.end());
    return counters;
}

QList<qint64> oneTo(qint64 last)
{
    QList<qint64> counters;
    for (qint64 n = 1; n <= last; ++n)
        counters << n;
    return counters;
}

qint64 cents(double amount) { return qRound64(amount * 100); }

qint64 countOf(const Sql& sql, const QString& table)
{
    return sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

// Everything a refused or failed write must leave as it was, read through a connection of its
// own: the schema version and, per table, its rows and a hash of their contents.
QStringList stateOf(const ServerTarget& target)
{
    const QString name = QStringLiteral("state-reader");
    QStringList state;
    {
        const Sql sql(target.open(name));
        state << QStringLiteral("version %1").arg(sql.dialect().schemaVersion(sql));
        for (const QString& table : sql.dialect().tables(sql)) {
            const Row r = sql.row(QStringLiteral("SELECT COUNT(*) AS n, md5(COALESCE(string_agg(t::text, '|' ORDER BY t::text), '')) AS h "
                                                 "FROM \"%1\" t")
                                      .arg(table));
            state << QStringLiteral("%1 %2 %3").arg(table, text(r, QStringLiteral("n")), text(r, QStringLiteral("h")));
        }
    }
    closeConnection(name);
    return state;
}

// Every row of one table of a database file ordered by id (the counters of AUTOINCREMENT by their
// table), each value as text after its table's name.
QStringList dumpOf(const Sql& sql, const QString& table)
{
    QStringList rows;
    const QString order = table == QLatin1String("sqlite_sequence") ? QStringLiteral("name") : QStringLiteral("rowid");
    QSqlQuery query = sql.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, order));
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        rows << table + QLatin1Char('|') + values.join(QLatin1Char('|'));
    }
    return rows;
}

// The tables of a database file, the planner's statistics aside (the engine's, not the clinic's).
QStringList fileTables(const Sql& sql)
{
    QStringList tables;
    for (const Row& r : sql.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_stat%' ORDER BY name")))
        tables << text(r, QStringLiteral("name"));
    return tables;
}

// Stops the server while a write of the database is in the middle of its transaction: a thread of
// its own waits until a connection sleeps in the test's trigger, then halts the server. The
// server is started again by resume(), or at the latest when the object goes.
class ServerStopper {
public:
    explicit ServerStopper(const ServerTarget& target) : thread_([this, target] { haltOnceWriting(target); }) {}
    ~ServerStopper() { resume(); }
    ServerStopper(const ServerStopper&) = delete;
    ServerStopper& operator=(const ServerStopper&) = delete;

    // Waits for the halt; true when it came while the write was under way.
    bool haltedDuringWrite()
    {
        join();
        return halted_ && sawWrite_;
    }
    bool resume()
    {
        join();
        if (halted_)
            halted_ = !runServerScript(QStringLiteral("resume"));
        return !halted_;
    }

private:
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    void haltOnceWriting(const ServerTarget& target)
    {
        const QString name = QStringLiteral("server-stopper");
        try {
            const Sql sql(target.open(name));
            for (int attempt = 0; attempt < 300 && !sawWrite_; ++attempt) {
                sawWrite_ = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity "
                                                      "WHERE datname = current_database() AND wait_event = 'PgSleep'"))
                                .toInt()
                            > 0;
                if (!sawWrite_)
                    QThread::msleep(100);
            }
        } catch (const ClinicError& error) {
            qWarning("cannot watch the write: %s", error.what());
        }
        closeConnection(name);
        // Halted even when the write was not seen, so that it never sleeps on.
        halted_ = runServerScript(QStringLiteral("halt"));
    }

    std::atomic<bool> sawWrite_ = false;
    std::atomic<bool> halted_ = false;
    std::thread thread_;
};

// A second workstation on the same server database. It gives up waiting for another's lock at
// once rather than after the program's seconds: the tests hold that lock in this very thread, and
// a save that needs no other's lock never waits at all.
class Workstation {
public:
    explicit Workstation(const ServerTarget& target) : appDb_(folder_.path())
    {
        appDb_.setServer(target);
        repo_ = std::make_unique<ClinicRepo>(appDb_.open());
        Sql(repo_->database()).exec(QStringLiteral("SET lock_timeout = '100ms'"));
    }
    ClinicRepo& repo() { return *repo_; }

private:
    QTemporaryDir folder_;
    AppDb appDb_;
    std::unique_ptr<ClinicRepo> repo_;
};

enum class Loss { ConnectionKilled, ServerStopped };
enum class Content { Clinic, NewerClinic, ForeignTable };
enum class Action { Open, CopyInto };

} // namespace

Q_DECLARE_METATYPE(Loss)
Q_DECLARE_METATYPE(Content)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(FailureKind)

class TestServerStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (ServerDatabase::serverUnderTest().isEmpty())
            QSKIP("no test server: DORIRO_TEST_SERVER names one");
    }

    // Four workstations, two on each of two patients' plans, save visits with their invoices,
    // invoices and receipts at once: no number is shared or skipped, nothing is lost, every
    // balance adds up and each plan holds each procedure once.
    void fourWorkstationsSavingAtOnce()
    {
        test::BillingFixture f;
        constexpr int kWriters = 4;
        constexpr int kWritersPerPatient = 2;
        QList<qint64> patients;
        QList<qint64> plans;
        for (int p = 0; p < kWriters / kWritersPerPatient; ++p) {
            patients << f.addPatient(QStringLiteral("مريض %1").arg(p));
            plans << f.addCase(patients.last(), f.doctorId, QStringLiteral("خطة"));
        }
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int w = 0; w < kWriters; ++w) {
            auto& writer = writers.emplace_back(std::make_unique<QProcess>());
            writer->start(QStringLiteral(SERVER_WRITER_PATH),
                          {ServerDatabase::serverUnderTest(), f.clinic.appDb().server().databaseName(),
                           QString::number(patients.at(w / kWritersPerPatient)), QString::number(plans.at(w / kWritersPerPatient))});
        }
        for (auto& writer : writers) {
            QVERIFY(writer->waitForFinished(240000));
            QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                     writer->readAllStandardError().constData());
        }

        const Sql sql = f.sql();
        constexpr int kRounds = test::server_writer::kRounds * kWriters;
        QCOMPARE(countersOf(sql, QStringLiteral("visits"), QStringLiteral("visit_no")), oneTo(kRounds));
        QCOMPARE(countersOf(sql, QStringLiteral("invoices"), QStringLiteral("inv_no")), oneTo(2 * kRounds));
        QCOMPARE(countersOf(sql, QStringLiteral("receipts"), QStringLiteral("receipt_no")), oneTo(kRounds));
        QCOMPARE(countOf(sql, QStringLiteral("visit_items")), qint64(2 * kRounds));
        QCOMPARE(countOf(sql, QStringLiteral("invoice_items")), qint64(3 * kRounds));
        // Every invoice holds its lines' total, every visit its own invoice, every receipt its invoice's patient.
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM invoices i WHERE round(i.total * 100) <> "
                                           "(SELECT round(TOTAL(line_total) * 100) FROM invoice_items WHERE invoice_id = i.id)"))
                     .toInt(),
                 0);
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(DISTINCT invoice_id) FROM visits")).toInt(), kRounds);
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM receipts r JOIN invoices i ON i.id = r.invoice_id "
                                           "WHERE i.patient_id <> r.patient_id"))
                     .toInt(),
                 0);

        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM treatment_plan_items "
                                           "GROUP BY plan_id, procedure_name, qty, price HAVING COUNT(*) > 1) AS doubled"))
                     .toInt(),
                 0);

        test::server_writer::Totals expected = test::server_writer::totalsOf(test::server_writer::kRounds);
        expected.billed *= kWritersPerPatient;
        expected.paid *= kWritersPerPatient;
        for (const qint64 patient : patients) {
            const double billed = sql.scalar(QStringLiteral("SELECT TOTAL(total) FROM invoices WHERE patient_id = ?"), {patient}).toDouble();
            const double paid = sql.scalar(QStringLiteral("SELECT TOTAL(amount) FROM receipts WHERE patient_id = ?"), {patient}).toDouble();
            QCOMPARE(cents(billed), cents(expected.billed));
            QCOMPARE(cents(paid), cents(expected.paid));
            QCOMPARE(cents(f.repo().patientBalance(patient)), cents(expected.billed - expected.paid));
            const ClinicRepo::StatementSummary summary = ClinicRepo::statementSummary(f.repo().patientStatement(patient));
            QCOMPARE(cents(summary.balance), cents(expected.billed - expected.paid));
        }
    }

    // A workstation editing one patient holds up nobody editing another, nor anybody reading it;
    // only an edit of the same patient waits for it.
    void workstationsEditingDifferentPatientsDoNotWait()
    {
        test::BillingFixture f;
        const qint64 other = f.addPatient(QStringLiteral("سلمى"));
        Workstation second(f.clinic.appDb().server());

        Transaction editing(f.repo().database());
        f.repo().updatePatient(f.patientId, {{QStringLiteral("name"), QStringLiteral("مريم أحمد")},
                                             {QStringLiteral("doctor_id"), f.doctorId}});
        second.repo().updatePatient(other, {{QStringLiteral("name"), QStringLiteral("سلمى علي")},
                                            {QStringLiteral("doctor_id"), f.doctorId}});
        QCOMPARE(text(second.repo().getPatient(other), QStringLiteral("name")), QStringLiteral("سلمى علي"));
        QCOMPARE(text(second.repo().getPatient(f.patientId), QStringLiteral("name")), QStringLiteral("مريم"));
        // The same patient does wait for the first workstation, and gives up as busy.
        try {
            second.repo().updatePatient(f.patientId, {{QStringLiteral("name"), QStringLiteral("مريم علي")},
                                                      {QStringLiteral("doctor_id"), f.doctorId}});
            QFAIL("two workstations changed one patient at once");
        } catch (const ClinicError& error) {
            QCOMPARE(error.kind(), FailureKind::Busy);
        }
        editing.commit();
        QCOMPARE(text(second.repo().getPatient(f.patientId), QStringLiteral("name")), QStringLiteral("مريم أحمد"));
        QCOMPARE(text(f.repo().getPatient(other), QStringLiteral("name")), QStringLiteral("سلمى علي"));
    }

    // Documents of two workstations on one plan take turns: the second waits until the first is
    // saved (held open here, it gives up as busy, and is saved once the first is), and the plan
    // ends with one item carried out and billed, as on a single workstation.
    void documentsOnOnePlanTakeTurns()
    {
        test::BillingFixture f;
        Workstation room(f.clinic.appDb().server());
        const ClinicRepo::LineItems crown{test::line(QStringLiteral("تاج"), 1, 300)};
        {
            Transaction reception(f.repo().database());
            f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(), crown, 0, 0);
            try {
                room.repo().createVisit(f.patientId, f.caseId, QString(), QString(), crown, false);
                QFAIL("the visit did not wait for the invoice on its plan");
            } catch (const ClinicError& error) {
                QCOMPARE(error.kind(), FailureKind::Busy);
            }
            reception.commit();
        }
        QCOMPARE(f.count(QStringLiteral("visits")), 0);
        room.repo().createVisit(f.patientId, f.caseId, QString(), QString(), crown, false);
        const Rows items = f.rowsOf(QStringLiteral("treatment_plan_items"));
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items.first(), QStringLiteral("status")), QStringLiteral("منفذ ومفوتر"));
    }

    void lostServerInTheMiddleOfAWrite_data()
    {
        QTest::addColumn<Loss>("loss");
        QTest::newRow("connection killed") << Loss::ConnectionKilled;
        QTest::newRow("server stopped") << Loss::ServerStopped;
    }

    // The connection goes while a visit is half written (its visit, lines and invoice are in,
    // the invoice's lines are going in): nothing of it stays, the failure says the server is
    // unreachable, and the next save of the same repository works once the server is there.
    void lostServerInTheMiddleOfAWrite()
    {
        QFETCH(Loss, loss);
        if (loss == Loss::ServerStopped && qEnvironmentVariable("DORIRO_TEST_SERVER_SCRIPT").isEmpty())
            QSKIP("the test server cannot be stopped: DORIRO_TEST_SERVER_SCRIPT names its script");
        test::BillingFixture f;
        const ServerTarget target = f.clinic.appDb().server();
        const QString interrupting = QStringLiteral("خلع");
        f.sql().exec(QStringLiteral("CREATE FUNCTION test_interrupt() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %1; RETURN NEW; END $$")
                         .arg(loss == Loss::ConnectionKilled ? QStringLiteral("PERFORM pg_terminate_backend(pg_backend_pid())")
                                                             : QStringLiteral("PERFORM pg_sleep(60)")));
        f.sql().exec(QStringLiteral("CREATE TRIGGER test_interrupt AFTER INSERT ON invoice_items FOR EACH ROW "
                                    "WHEN (NEW.procedure_name = '%1') EXECUTE FUNCTION test_interrupt()")
                         .arg(interrupting));
        const QStringList before = stateOf(target);

        std::unique_ptr<ServerStopper> stopper;
        if (loss == Loss::ServerStopped)
            stopper = std::make_unique<ServerStopper>(target);
        try {
            f.repo().createVisit(f.patientId, f.caseId, QString(), QString(),
                                 {test::line(QStringLiteral("كشف"), 1, 100), test::line(interrupting, 1, 250)}, true);
            QFAIL("the write went through");
        } catch (const ClinicError& error) {
            QCOMPARE(error.kind(), FailureKind::ServerUnreachable);
        }
        if (stopper) {
            QVERIFY(stopper->haltedDuringWrite());
            // While the server is away, a save fails the same way, at once.
            try {
                f.repo().createReceipt(f.patientId, 10, QString(), QString());
                QFAIL("a save went through with the server stopped");
            } catch (const ClinicError& error) {
                QCOMPARE(error.kind(), FailureKind::ServerUnreachable);
            }
            QVERIFY(stopper->resume());
        }
        QCOMPARE(stateOf(target), before);

        const qint64 visitId = f.repo().createVisit(f.patientId, f.caseId, QString(), QString(),
                                                    {test::line(QStringLiteral("كشف"), 1, 100)}, true);
        const Row visit = f.repo().getVisit(visitId);
        QCOMPARE(text(visit, QStringLiteral("visit_no")), QStringLiteral("VIS-000001"));
        QCOMPARE(text(visit, QStringLiteral("invoice_no")), QStringLiteral("INV-000001"));
        QCOMPARE(number(visit, QStringLiteral("invoice_total")), 100.0);
        QCOMPARE(f.count(QStringLiteral("invoice_items")), 1);
    }

    // A generated clinic copied onto a server and backed up from it as a file gives back every
    // row of every table.
    void clinicMovedToServerAndBackedUpKeepsEveryRow()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("clinic"));
        generator::generateClinic(folder, generator::ClinicScale::demo().times(0.2));
        ServerDatabase server;
        AppDb local(folder);
        const auto figures = local.copyToServer(server.target());
        const Sql original(local.open());
        QVERIFY(countOf(original, QStringLiteral("visits")) > 0);
        QCOMPARE(figures.value(QStringLiteral("visits")).rows, countOf(original, QStringLiteral("visits")));

        AppDb onServer(dir.filePath(QStringLiteral("workstation")));
        onServer.setServer(server.target());
        const QString copy = BackupFiles::writeAs(onServer.open(), dir.filePath(QStringLiteral("server-copy.db")));
        const test::RawConnection backup(copy);
        const QStringList tables = fileTables(original);
        QCOMPARE(fileTables(backup.sql()).join(QLatin1Char(' ')), tables.join(QLatin1Char(' ')));
        for (const QString& table : tables) {
            QCOMPARE(dumpOf(backup.sql(), table), dumpOf(original, table));
        }
        // The clinic on the server and its copies are the same clinic at the same point; a
        // statement that writes on the server raises the generation, one that only reads does not.
        const HistoryMarks marks = HistoryMarks::of(original);
        QVERIFY(marks.known());
        const Sql onServerSql(onServer.open());
        QVERIFY(HistoryMarks::of(onServerSql).sameContentAs(marks));
        QVERIFY(HistoryMarks::ofFile(copy).sameContentAs(marks));
        QCOMPARE(HistoryMarks::ofFile(copy).lastWrite, marks.lastWrite);
        onServerSql.exec(QStringLiteral("SELECT COUNT(*) FROM visits"));
        QCOMPARE(HistoryMarks::of(onServerSql).generation, marks.generation);
        onServerSql.exec(QStringLiteral("UPDATE procedures SET default_price = default_price + 1"));
        const HistoryMarks written = HistoryMarks::of(onServerSql);
        QCOMPARE(written.generation, marks.generation + 1);
        QVERIFY(qAbs(written.lastWrite.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        const QString later = BackupFiles::writeAs(onServer.open(), dir.filePath(QStringLiteral("server-copy-2.db")));
        QVERIFY(HistoryMarks::ofFile(later).sameContentAs(written));
        QVERIFY(!marks.holdsAllOf(written));
    }

    // An empty database is given the clinic at the program's version, found as it is by the next
    // workstation.
    void emptyDatabaseGetsTheClinic()
    {
        ServerDatabase server;
        QTemporaryDir dir;
        QStringList tables;
        {
            AppDb first(dir.filePath(QStringLiteral("first")));
            first.setServer(server.target());
            const Sql sql(first.open());
            QCOMPARE(sql.dialect().schemaVersion(sql), AppDb::kSchemaVersion);
            AppDb file(dir.filePath(QStringLiteral("file")));
            const Sql fileSql(file.open());
            tables = fileSql.dialect().tables(fileSql);
            QCOMPARE(sql.dialect().tables(sql), tables);
            QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM app_users WHERE username = 'admin'")).toInt(), 1);
        }
        const QStringList created = stateOf(server.target());
        Workstation second(server.target());
        QCOMPARE(stateOf(server.target()), created);
    }

    void refusedDatabasesStayUntouched_data()
    {
        QTest::addColumn<Content>("content");
        QTest::addColumn<Action>("action");
        QTest::addColumn<FailureKind>("refusal");
        QTest::newRow("open a newer clinic") << Content::NewerClinic << Action::Open << FailureKind::NewerVersion;
        QTest::newRow("open foreign tables") << Content::ForeignTable << Action::Open << FailureKind::MissingTables;
        QTest::newRow("copy onto a clinic") << Content::Clinic << Action::CopyInto << FailureKind::Refused;
        QTest::newRow("copy onto foreign tables") << Content::ForeignTable << Action::CopyInto << FailureKind::Refused;
    }

    void refusedDatabasesStayUntouched()
    {
        QFETCH(Content, content);
        QFETCH(Action, action);
        QFETCH(FailureKind, refusal);
        ServerDatabase server;
        QTemporaryDir dir;
        if (content == Content::ForeignTable) {
            const QString name = QStringLiteral("foreign-content");
            {
                const Sql sql(server.target().open(name));
                sql.exec(QStringLiteral("CREATE TABLE stock_prices (id BIGINT PRIMARY KEY, price DOUBLE PRECISION)"));
                sql.exec(QStringLiteral("INSERT INTO stock_prices VALUES (1, 12.5)"));
            }
            closeConnection(name);
        } else {
            AppDb earlier(dir.filePath(QStringLiteral("earlier")));
            earlier.setServer(server.target());
            const Sql sql(earlier.open());
            sql.exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES ('كشف', 100)"));
            if (content == Content::NewerClinic)
                sql.dialect().setSchemaVersion(sql, AppDb::kSchemaVersion + 1);
        }
        const QStringList before = stateOf(server.target());

        try {
            AppDb workstation(dir.filePath(QStringLiteral("workstation")));
            if (action == Action::Open) {
                workstation.setServer(server.target());
                workstation.open();
            } else {
                workstation.copyToServer(server.target());
            }
            QFAIL("the database was taken");
        } catch (const ClinicError& error) {
            QCOMPARE(error.kind(), refusal);
        }
        QCOMPARE(stateOf(server.target()), before);
    }
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_server_store.moc"
