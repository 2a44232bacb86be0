// Opening the database safely: a newer file refused untouched, an older one backed up before it
// is migrated, an up-to-date one not written, a damaged or locked one refused with its kind;
// failures classified by kind; a full disk and a failed rollback leave nothing half done.

#include "support/billing_fixture.h"

#include "core/db/backup.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

using namespace clinic;

namespace {

using test::fileHash;
using OtherProgram = test::RawConnection;

// Runs the action and turns whatever std::exception it throws into its kind through failureKindOf.
// An action that throws nothing also gives Other, so an expected Other does not by itself prove
// that something failed.
FailureKind kindOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return failureKindOf(error);
    }
    return FailureKind::Other;
}

// The clinic's file with its version set, closed.
void stampVersion(const QString& path, int version)
{
    OtherProgram other(path);
    other.sql().exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace

// Lets a FailureKind travel in the QVariant of a test data column. It has to stand at global scope
// and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(FailureKind)

class TestDataSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The statements count on the rows that databaseErrorsCarryTheirKind writes first: a patient
    // with code P-1 and an invoice that points to that patient.
    void databaseErrorsCarryTheirKind_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<FailureKind>("kind");
        QTest::newRow("unique") << "INSERT INTO patients (code, name) VALUES ('P-1', 'x')" << FailureKind::Unique;
        QTest::newRow("foreign key on insert") << "INSERT INTO invoices (inv_no, patient_id) VALUES ('I', 999)"
                                               << FailureKind::ForeignKey;
        // The invoice written by the test still refers to the patient, so the delete breaks the
        // reference from the parent's side, where the row above breaks it from the child's.
        QTest::newRow("restricted delete") << "DELETE FROM patients" << FailureKind::ForeignKey;
        QTest::newRow("not null") << "INSERT INTO clinic_cases (case_no) VALUES ('C')" << FailureKind::NotNull;
        QTest::newRow("no such table") << "SELECT * FROM nowhere" << FailureKind::Other;
    }
    void databaseErrorsCarryTheirKind()
    {
        QFETCH(QString, statement);
        QFETCH(FailureKind, kind);
        test::BillingFixture f;
        f.sql().exec(QStringLiteral("INSERT INTO invoices (inv_no, patient_id) VALUES ('INV-1', ?)"), {f.patientId});
        // There is no WHERE, so the fixture may hold only one patient: code is unique, and a
        // second one would make this line fail before the case is reached.
        f.sql().exec(QStringLiteral("UPDATE patients SET code = 'P-1'"));
        QCOMPARE(kindOf([&] { f.sql().exec(statement); }), kind);
    }

    void fileLevelFailuresCarryTheirKind()
    {
        test::TestClinic clinic;
        const QString path = clinic.appDb().databasePath();

        OtherProgram reader(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QCOMPARE(kindOf([&] { reader.sql().exec(QStringLiteral("DELETE FROM procedures")); }), FailureKind::ReadOnly);

        {
            // The inner scope ends the locking connection once its lock is rolled back, so nothing
            // holds the file during the steps below.
            OtherProgram locker(path);
            locker.sql().exec(QStringLiteral("BEGIN EXCLUSIVE"));
            // The busy timeout is short: the write fails instead of freezing the window.
            QCOMPARE(kindOf([&] { clinic.repo().createProcedure(QStringLiteral("x"), 1); }), FailureKind::Busy);
            locker.sql().exec(QStringLiteral("ROLLBACK"));
        }

        QFile junk(clinic.folder() + QStringLiteral("/junk.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        OtherProgram notADatabase(junk.fileName());
        QCOMPARE(kindOf([&] { notADatabase.sql().scalar(QStringLiteral("PRAGMA user_version")); }), FailureKind::NotADatabase);
    }

    void newerDatabaseIsRefusedUntouched()
    {
        test::TestClinic clinic;
        const QString path = clinic.appDb().databasePath();
        AppDb later(clinic.folder());
        stampVersion(path, AppDb::kSchemaVersion + 1);
        // Hashed after the stamp, so the comparison covers only what open() does to the file.
        const QByteArray before = fileHash(path);
        QCOMPARE(kindOf([&] { later.open(); }), FailureKind::NewerVersion);
        QVERIFY(!later.isOpen());
        QCOMPARE(fileHash(path), before);
        QVERIFY(BackupFiles::list(later.backupsFolder()).isEmpty());
    }

    void upToDateFileIsNotWrittenAtStart()
    {
        test::TestClinic clinic;
        const QString path = clinic.appDb().databasePath();
        // The first reopen settles the file, so that writes left from creating the clinic are in
        // it before the hash. Only the second reopen is measured.
        clinic.reopen();
        const QByteArray before = fileHash(path);
        clinic.reopen();
        QCOMPARE(fileHash(path), before);
        QVERIFY(BackupFiles::list(clinic.appDb().backupsFolder()).isEmpty());
    }

    void olderDatabaseIsBackedUpBeforeItIsMigrated()
    {
        test::TestClinic clinic;
        clinic.sql().exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES ('قديم', 5)"));
        const QString path = clinic.appDb().databasePath();
        // QFile::copy takes the main database file alone. Closing the connection first brings the
        // inserted procedure into that file, even if it was still in a write-ahead log.
        clinic.reopen();
        AppDb older(clinic.folder() + QStringLiteral("/older"));
        QDir().mkpath(older.folder());
        QVERIFY(QFile::copy(path, older.databasePath()));
        // Only the number goes back to 1. The tables keep their present shape, so the migration
        // steps run here over a schema that already has their results.
        stampVersion(older.databasePath(), 1);

        const Sql sql(older.open());
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA user_version")).toInt(), AppDb::kSchemaVersion);
        const QStringList backups = BackupFiles::list(older.backupsFolder());
        QCOMPARE(backups.size(), 1);
        // Version 1 in the backup, against kSchemaVersion in the opened file, shows that the copy
        // was taken before the migration. The procedure shows that it holds the data too.
        OtherProgram copy(backups.first());
        QCOMPARE(copy.sql().scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
        QCOMPARE(copy.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name = 'قديم'")).toInt(), 1);
    }

    void firstStartFromTheSeedNeedsNoBackup()
    {
        test::TestClinic clinic;
        QVERIFY(!QFileInfo::exists(clinic.appDb().backupsFolder()));
    }

    void damagedFileIsRefusedAtOpen()
    {
        test::TestClinic clinic;
        for (int i = 0; i < 200; ++i)
            clinic.repo().createProcedure(QStringLiteral("إجراء %1").arg(i), i);
        const QString path = clinic.appDb().databasePath();
        const int pageSize = clinic.sql().scalar(QStringLiteral("PRAGMA page_size")).toInt();
        const int rootPage = clinic.sql().scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'procedures'")).toInt();
        clinic.reopen();
        AppDb damaged(clinic.folder());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // SQLite numbers pages from 1, so page n starts at (n - 1) * pageSize: root page 5
            // with 4096-byte pages starts at byte 16384. The header on page 1 stays whole, so the
            // file still counts as a database and the kind is Corrupt, not NotADatabase.
            file.seek(qint64(rootPage - 1) * pageSize);
            file.write(QByteArray(pageSize, '\x5a'));
        }
        const FailureKind kind = kindOf([&] { damaged.open(); });
        QVERIFY2(kind == FailureKind::Corrupt, "a damaged page is reported as a corrupt file");
        QVERIFY(!damaged.isOpen());
    }

    // What an interrupted copy leaves (an empty, tableless or truncated file), or a foreign file
    // put in place by hand, is damaged: refused untouched, without a "backup" of it, so that
    // start-up offers a real one.
    void emptyOrTruncatedFileIsDamaged_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("empty") << "empty";
        QTest::newRow("tableless") << "tableless";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("wrong columns") << "columns";
    }
    void emptyOrTruncatedFileIsDamaged()
    {
        QFETCH(QString, state);
        test::TestClinic clinic;
        for (int i = 0; i < 300; ++i)
            clinic.repo().createProcedure(QStringLiteral("إجراء %1").arg(i), i);
        const QString path = clinic.appDb().databasePath();
        clinic.appDb().close();
        if (state == QLatin1String("columns")) {
            // The table is there under its name but lacks all columns except id, so a check of
            // table names alone would let this file through.
            const OtherProgram other(path);
            other.sql().exec(QStringLiteral("DROP TABLE invoice_items"));
            other.sql().exec(QStringLiteral("CREATE TABLE invoice_items (id INTEGER PRIMARY KEY)"));
        } else if (state == QLatin1String("tableless")) {
            QVERIFY(QFile::remove(path));
            // Opening the removed path creates a new database, and the temporary connection closes
            // at the end of the statement, before the file is hashed.
            OtherProgram(path).sql().exec(QStringLiteral("PRAGMA user_version = 0"));
        } else {
            // Half the file keeps the header but loses pages that the header counts; size 0 loses
            // the header as well.
            QVERIFY(QFile::resize(path, state == QLatin1String("empty") ? 0 : QFileInfo(path).size() / 2));
        }
        const QByteArray before = fileHash(path);
        // The second start must be refused like the first: a refused open may not leave behind
        // anything that makes the next one accept the file.
        for (int start = 0; start < 2; ++start) {
            AppDb next(clinic.folder());
            QCOMPARE(kindOf([&] { next.open(); }), FailureKind::Corrupt);
            QVERIFY(!next.isOpen());
        }
        QCOMPARE(fileHash(path), before);
        QVERIFY(BackupFiles::list(clinic.appDb().backupsFolder()).isEmpty());
    }

    // A backup reads a snapshot for as long as it runs (seconds on a large clinic); saves made
    // meanwhile must not fail as busy.
    void saveSucceedsWhileABackupReads()
    {
        test::TestClinic clinic;
        OtherProgram backup(clinic.appDb().databasePath(), QStringLiteral("QSQLITE_OPEN_READONLY"));
        backup.sql().exec(QStringLiteral("BEGIN"));
        // BEGIN alone takes no snapshot in SQLite; the first read does. Without this SELECT the
        // saves below would meet no reader at all.
        backup.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM procedures"));
        for (int i = 0; i < 3; ++i)
            clinic.repo().createProcedure(QStringLiteral("أثناء النسخ %1").arg(i), 1);
        backup.sql().exec(QStringLiteral("COMMIT"));
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name LIKE 'أثناء النسخ%'")).toInt(), 3);
    }

    void clinicProfileIsAdministratorsOnly()
    {
        test::TestClinic clinic;
        QCOMPARE(kindOf([&] { clinic.repo().saveClinicProfile(ClinicRepo::ClinicProfile{}); }), FailureKind::AdminOnly);
    }

    void lockedFileFailsFastWithItsKind()
    {
        test::TestClinic clinic;
        const QString path = clinic.appDb().databasePath();
        clinic.reopen();
        AppDb second(clinic.folder());
        OtherProgram locker(path);
        locker.sql().exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QCOMPARE(kindOf([&] { second.open(); }), FailureKind::Busy);
        locker.sql().exec(QStringLiteral("ROLLBACK"));
        // The same AppDb that was refused opens once the lock is gone, so a failed open must leave
        // the object fit for another try.
        second.open();
        QVERIFY(second.isOpen());
    }

    // A write that fails on a full disk leaves no partial rows, and the next write works.
    void fullDiskLeavesNoPartialRows()
    {
        test::BillingFixture f;
        const Sql sql = f.sql();
        auto counts = [&] {
            QStringList out;
            // visits has to stay first, because the last check reads its old count through
            // before.first().
            for (const char* t : {"visits", "visit_items", "invoices", "invoice_items", "lab_orders", "activity_log",
                                  "treatment_plan_items", "receipts"})
                out << QString::number(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt());
            return out;
        };
        const QStringList before = counts();
        // Capping the file at its present size makes SQLite report a full disk as soon as a write
        // needs a new page. The cap belongs to this connection.
        sql.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(sql.scalar(QStringLiteral("PRAGMA page_count")).toInt()));
        ClinicRepo::LineItems lines;
        // Space left inside existing pages can still be filled under the cap, so the lines must
        // need more than that: 400 of them, with long names and a lab order each.
        for (int i = 0; i < 400; ++i)
            lines.append({QStringLiteral("إجراء طويل الاسم %1 ").arg(i).repeated(8), 1, 10.0 + i,
                          ClinicRepo::LabOrderRequest{f.labId, QStringLiteral("تاج"), 5, QString(), std::nullopt}});
        QCOMPARE(kindOf([&] { f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), lines, true); }),
                 FailureKind::DiskFull);
        QCOMPARE(kindOf([&] { f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(), lines, 0, 0); }),
                 FailureKind::DiskFull);
        QCOMPARE(counts(), before);
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

        sql.exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
        f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), lines.mid(0, 2), true);
        // Exactly one more visit than at the start: the refused one has not come back with the
        // later write.
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM visits")).toInt(), before.first().toInt() + 1);
    }

    // A ROLLBACK that fails must not leave the connection inside the transaction, or every
    // later write would fail with "cannot start a transaction within a transaction".
    void failedRollbackNeverLeavesTheConnectionInATransaction()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        testing::failNextRollbacks(1);
        try {
            // The throw leaves tx uncommitted, so its destructor has to roll back, and that is the
            // rollback set to fail above.
            Transaction tx(sql.database());
            sql.exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES ('أُلغي', 1)"));
            throw std::runtime_error("the operation failed");
        } catch (const std::runtime_error&) {
        }
        // Clears the counter in case the failure was not used up, so it cannot hit a rollback in
        // the steps below.
        testing::failNextRollbacks(0);
        const qint64 id = clinic.repo().createProcedure(QStringLiteral("بعده"), 2);
        QVERIFY(id > 0);
        // The uncommitted insert must be gone although its ROLLBACK failed. The sql taken before
        // the failure is used again, so it has to stay usable after the reopen.
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name = 'أُلغي'")).toInt(), 0);
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);   // settings are back after the reopen
    }
};

QTEST_GUILESS_MAIN(TestDataSafety)
#include "tst_data_safety.moc"
