// I/O errors through the fault VFS: while a visit, an invoice, a receipt or a plan is recorded,
// the n-th read, write or sync fails with SQLITE_IOERR, for every n the write makes. Each time
// the write reports a disk failure (FailureKind::Io, told in Arabic as "تعذّرت القراءة أو الكتابة
// على القرص"), leaves no row behind, and the next write works.

#include "support/crash_harness.h"
#include "support/fault_vfs.h"
#include "support/io_error_sweep.h"

#include "core/db/app_db.h"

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
};

QTEST_GUILESS_MAIN(TestIoErrors)
#include "tst_io_errors.moc"
