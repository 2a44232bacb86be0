/*
 * Runs a writer on the clinic until the simulated power fails, restores it and checks the folder,
 * over and over on the same data. One generator started from `seed` supplies the cut points and
 * the seeds of the disk and the writers. The acknowledged list grows across the runs: each cut
 * checks its own stretch, the end checks all of it.
 */
#include "support/power_cuts.h"

#include "core/db/app_db.h"
#include "support/crash_harness.h"
#include "support/fault_vfs.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace clinic::test::crash {

PowerCutReport cutPowerRepeatedly(const QString& folder, int cuts, quint32 seed, int maxCallsBeforeCut,
                                  const std::function<void(int cut)>& progress)
{
    FaultVfs& vfs = FaultVfs::install();
    PowerCutReport report;
    QElapsedTimer clock;
    clock.start();
    QRandomGenerator random(seed);
    QStringList acknowledged;
    for (int cut = 1; cut <= cuts; ++cut) {
        const qsizetype earlier = acknowledged.size();
        // Armed before the clinic opens, so the cut can fall in the opening itself. With a maximum
        // of 400, bounded() gives 0 to 399 and the cut comes at call 1 to 400.
        vfs.cutPowerAt(1 + int(random.bounded(maxCallsBeforeCut)), random.generate());
        try {
            AppDb appDb(folder);
            Writer writer(appDb.open(), random.generate());
            // A write that returns after the cut is acknowledged too: it must then be on disk.
            while (!vfs.powerIsOff())
                acknowledged << writer.writeAny();
        } catch (const std::exception& error) {
            // After the cut an exception is the normal end of a run.
            if (!vfs.powerIsOff())
                report.problems << QStringLiteral("cut %1: failed with the power on: %2").arg(cut).arg(QString::fromUtf8(error.what()));
        }
        // The connection is closed by now, as the machine's restart closes everything.
        if (acknowledged.size() == earlier)
            ++report.cutsBeforeAnyWrite;
        const FaultVfs::Cut what = vfs.lastCut();
        report.unsyncedKept += what.kept;
        report.unsyncedDropped += what.dropped;
        report.unsyncedTorn += what.torn;
        vfs.restorePower();
        // With 12 entries before this run and 15 now, mid(12) passes on the last 3.
        for (const QString& problem : problemsAfterKill(folder, acknowledged.mid(earlier)))
            report.problems << QStringLiteral("cut %1: %2").arg(cut).arg(problem);
        ++report.cuts;
        if (progress)
            progress(cut);
        if (!report.problems.isEmpty())
            break;
    }
    // Also runs after an early stop; the whole list shows a write of an early run that a later cut
    // destroyed.
    for (const QString& problem : problemsAfterKill(folder, acknowledged))
        report.problems << QStringLiteral("after the last cut: %1").arg(problem);
    report.acknowledged = int(acknowledged.size());
    report.milliseconds = clock.elapsed();
    return report;
}

} // namespace clinic::test::crash
