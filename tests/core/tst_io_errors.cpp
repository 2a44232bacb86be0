// I/O errors through the fault VFS: while a visit, an invoice, a receipt or a plan is recorded,
// or a backup is written, the n-th read, write or sync fails with SQLITE_IOERR, for every n the
// operation makes. Each time the operation reports a disk failure (FailureKind::Io, told in
// Arabic as "تعذّرت القراءة أو الكتابة على القرص"), leaves nothing behind, and the next write
// works.

#include "support/crash_harness.h"
#include "support/fault_vfs.h"
#include "support/io_error_sweep.h"

#include "core/db/app_db.h"
#include "core/db/backup.h"

#include <QDir>

#include <QTemporaryDir>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;
using Document = crash::Writer::Document;

Q_DECLARE_METATYPE(Document)

namespace {

// Every table a document writes to.
QList<int> rowCounts(const Sql& sql)
{
    QList<int> counts;
    for (const char* table : {"visits", "visit_items", "invoices", "invoice_items", "receipts", "clinic_cases",
                              "treatment_plan_items", "lab_orders", "activity_log"})
        counts << sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    return counts;
}

bool isRecorded(const Sql& sql, const QString& written)
{
    const QStringList parts = written.split(QLatin1Char(' '));
    return sql.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(parts.value(0)), {parts.value(1).toLongLong()}).isValid();
}

} // namespace

class TestIoErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Before any connection: QtSql's SQLite then opens every file through it.
        FaultVfs::install();
    }

    void aFailedDocumentWriteLeavesNothingAndWorkGoesOn_data()
    {
        QTest::addColumn<Document>("document");
        QTest::newRow("visit") << Document::Visit;
        QTest::newRow("invoice") << Document::Invoice;
        QTest::newRow("receipt") << Document::Receipt;
        QTest::newRow("plan") << Document::Plan;
    }

    void aFailedDocumentWriteLeavesNothingAndWorkGoesOn()
    {
        QFETCH(Document, document);
        QTemporaryDir dir;
        crash::prepareClinic(dir.path());
        const int opened = FaultVfs::install().filesOpened();
        AppDb appDb(dir.path());
        const Sql sql(appDb.open());
        QVERIFY2(FaultVfs::install().filesOpened() > opened, "QtSql's SQLite does not open its files through the fault VFS");
        crash::Writer writer(sql.database(), 20);

        QList<int> before;
        QString written;
        QStringList acknowledged;
        IoErrorSweep sweep;
        sweep.before = [&] { before = rowCounts(sql); };
        sweep.attempt = [&] {
            written = writer.write(document);
            acknowledged << written;
        };
        sweep.problems = [&](bool succeeded) {
            QStringList problems = crash::documentProblems(sql);
            if (!succeeded && rowCounts(sql) != before)
                problems << QStringLiteral("the failed write left rows behind");
            if (succeeded && !isRecorded(sql, written))
                problems << QStringLiteral("acknowledged but missing: %1").arg(written);
            return problems;
        };
        sweep.next = [&] { acknowledged << writer.write(Document::Receipt); };
        const IoErrorSweepReport report = sweepIoErrors(sweep);
        qInfo("%d tries (reads %d, writes %d, syncs %d): %d failed cleanly, %d carried through by SQLite", report.tries,
              report.swept.reads, report.swept.writes, report.swept.syncs, report.failedTries, report.carriedThrough);
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(QLatin1Char('\n'))));
        QVERIFY(report.failedTries > 10);
        // What the program saw is what the disk holds.
        const QStringList afterwards = crash::problemsAfterKill(dir.path(), acknowledged);
        QVERIFY2(afterwards.isEmpty(), qPrintable(afterwards.join(QLatin1Char('\n'))));
    }

    // A backup: a failed copy leaves nothing in the backups folder, a copy that is there passes
    // the restore's checks, and the clinic goes on working.
    void aFailedBackupLeavesNoCopy()
    {
        QTemporaryDir dir;
        crash::prepareClinic(dir.path());
        AppDb appDb(dir.path());
        const QSqlDatabase db = appDb.open();
        crash::Writer writer(db, 21);
        const QString folder = dir.filePath(QStringLiteral("copies"));
        const auto copies = [&] { return QDir(folder).entryList(QDir::Files); };

        QStringList before;
        QString written;
        IoErrorSweep sweep;
        sweep.before = [&] { before = copies(); };
        sweep.attempt = [&] { written = BackupFiles::writeInto(db, folder); };
        sweep.problems = [&](bool succeeded) {
            QStringList problems = crash::documentProblems(Sql(db));
            const QStringList after = copies();
            if (!succeeded && after != before)
                problems << QStringLiteral("the failed backup left %1").arg(after.join(QLatin1Char(' ')));
            if (succeeded) {
                try {
                    BackupFiles::check(written);
                } catch (const std::exception& error) {
                    problems << QStringLiteral("the backup %1 is refused: %2").arg(written, QString::fromUtf8(error.what()));
                }
            }
            return problems;
        };
        sweep.next = [&] { writer.write(Document::Receipt); };
        const IoErrorSweepReport report = sweepIoErrors(sweep);
        qInfo("%d tries (reads %d, writes %d, syncs %d): %d failed cleanly, %d carried through by SQLite", report.tries,
              report.swept.reads, report.swept.writes, report.swept.syncs, report.failedTries, report.carriedThrough);
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(QLatin1Char('\n'))));
        QVERIFY(report.failedTries > 10);
    }
};

QTEST_GUILESS_MAIN(TestIoErrors)
#include "tst_io_errors.moc"
