// Power cuts through the fault VFS: the writes no sync has made durable are dropped or torn at a
// random write or sync while visits, invoices, receipts and plans are recorded; after each cut
// the clinic opens whole, with no half document and every acknowledged write. CI runs a few
// dozen cuts (CLINIC_POWER_CUTS sets another count); bench/power-cut-bench runs a thousand.

#include "support/crash_harness.h"
#include "support/fault_vfs.h"
#include "support/power_cuts.h"

#include "core/db/sql.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

class TestPowerCuts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Before any connection: QtSql's SQLite then opens every file through it.
        FaultVfs::install();
    }

    void aCutLosesOnlyWhatNoSyncMadeDurable_data()
    {
        QTest::addColumn<QString>("journalMode");
        QTest::newRow("rollback journal") << QStringLiteral("DELETE");
        QTest::newRow("write-ahead log") << QStringLiteral("WAL");
    }

    // The model itself: a commit without syncs is at the mercy of the cut, a synced one is not.
    void aCutLosesOnlyWhatNoSyncMadeDurable()
    {
        QFETCH(QString, journalMode);
        FaultVfs& vfs = FaultVfs::install();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scratch.db"));
        const int opened = vfs.filesOpened();
        int lostWithoutSync = 0;
        for (const bool synced : {false, true}) {
            for (quint32 seed = 1; seed <= 12; ++seed) {
                for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
                    QFile::remove(file);
                {
                    QSqlDatabase db = openConnection(QStringLiteral("scratch"), path);
                    const Sql sql(db);
                    sql.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(journalMode));
                    sql.exec(QStringLiteral("PRAGMA synchronous = %1").arg(synced ? QStringLiteral("FULL") : QStringLiteral("OFF")));
                    sql.exec(QStringLiteral("CREATE TABLE t (x)"));
                    vfs.restorePower();   // forgets the unsynced writes so far: the table counts as on disk
                    sql.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
                    vfs.cutPowerAt(1, seed);
                    try {
                        sql.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
                    } catch (const DbError&) {
                    }
                    QVERIFY(vfs.powerIsOff());
                }
                closeConnection(QStringLiteral("scratch"));
                vfs.restorePower();
                bool kept = false;
                try {
                    const Sql sql(openConnection(QStringLiteral("scratch"), path));
                    kept = sql.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok")
                           && sql.scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE x = 1")).toInt() == 1;
                } catch (const DbError&) {
                    // A torn page: lost as well.
                }
                closeConnection(QStringLiteral("scratch"));
                if (synced)
                    QVERIFY2(kept, qPrintable(QStringLiteral("seed %1").arg(seed)));
                else if (!kept)
                    ++lostWithoutSync;
            }
        }
        QVERIFY(lostWithoutSync > 0);
        QVERIFY2(vfs.filesOpened() > opened, "QtSql's SQLite does not open its files through the fault VFS");
    }

    void everyAcknowledgedWriteSurvivesAPowerCut()
    {
        QTemporaryDir dir;
        crash::prepareClinic(dir.path());
        const int cuts = qEnvironmentVariableIsSet("CLINIC_POWER_CUTS") ? qEnvironmentVariableIntValue("CLINIC_POWER_CUTS") : 40;
        const crash::PowerCutReport report = crash::cutPowerRepeatedly(dir.path(), cuts, 1215);
        qInfo("%d cuts, %d acknowledged writes checked, unsynced writes kept %d, dropped %d, torn %d, %lld ms", report.cuts,
              report.acknowledged, report.unsyncedKept, report.unsyncedDropped, report.unsyncedTorn, report.milliseconds);
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(QLatin1Char('\n'))));
        QCOMPARE(report.cuts, cuts);
        // The cuts landed while writes were going on, and tore some.
        QVERIFY(report.acknowledged > 0);
        QVERIFY(report.unsyncedTorn > 0);
    }
};

QTEST_GUILESS_MAIN(TestPowerCuts)
#include "tst_power_cuts.moc"
