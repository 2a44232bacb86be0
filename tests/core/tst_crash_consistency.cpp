// Kills a process that writes visits, invoices, receipts and plans at random moments and checks
// after each kill that the file is whole and every acknowledged write is there. CI runs a few
// dozen kills (CLINIC_CRASH_KILLS sets another count); bench/crash-bench runs a thousand.

#include "support/crash_harness.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace clinic::test;

class TestCrashConsistency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyAcknowledgedWriteSurvivesAKill()
    {
        QTemporaryDir dir;
        crash::prepareClinic(dir.path());
        const int kills = qEnvironmentVariableIsSet("CLINIC_CRASH_KILLS") ? qEnvironmentVariableIntValue("CLINIC_CRASH_KILLS") : 30;
        const crash::KillReport report = crash::killRepeatedly(QStringLiteral(CRASH_WRITER_PATH), dir.path(), kills, 1215);
        qInfo("%d kills, %d acknowledged writes checked, %lld ms", report.kills, report.acknowledged, report.milliseconds);
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(QLatin1Char('\n'))));
        QCOMPARE(report.kills, kills);
        // The kills landed while writes were going on.
        QVERIFY(report.acknowledged > 0);
    }
};

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "tst_crash_consistency.moc"
