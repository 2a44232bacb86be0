/*
 * Turns the caller's callbacks into a loop of set up, arm, attempt, disarm and check. The three
 * kinds of call share one problems list, so a problem among the reads also keeps writes and syncs
 * from being tried. A std::exception from the attempt or the follow-up operation goes into the
 * report; one from the setup or the checks reaches the caller.
 */
#include "support/io_error_sweep.h"

namespace clinic::test {

namespace {

QString nameOf(FaultVfs::Call call)
{
    switch (call) {
    case FaultVfs::Call::Read: return QStringLiteral("read");
    case FaultVfs::Call::Write: return QStringLiteral("write");
    case FaultVfs::Call::Sync: break;
    }
    return QStringLiteral("sync");
}

} // namespace

IoErrorSweepReport sweepIoErrors(const IoErrorSweep& sweep, int maxN)
{
    FaultVfs& vfs = FaultVfs::install();
    IoErrorSweepReport report;
    for (const FaultVfs::Call call : {FaultVfs::Call::Read, FaultVfs::Call::Write, FaultVfs::Call::Sync}) {
        for (int n = 1; n <= maxN && report.problems.isEmpty(); ++n) {
            const QString where = QStringLiteral("%1 %2: ").arg(nameOf(call)).arg(n);
            if (sweep.before)
                sweep.before();
            // Armed after before(), since n counts from here and the setup's own calls must not
            // use it up.
            vfs.failNth(call, n);
            bool succeeded = true;
            QString failure;
            try {
                sweep.attempt();
            } catch (const std::exception& error) {
                succeeded = false;
                if (failureKindOf(error) != sweep.expectedKind)
                    failure = QStringLiteral("failed with kind %1 instead of %2: %3")
                                  .arg(int(failureKindOf(error)))
                                  .arg(int(sweep.expectedKind))
                                  .arg(QString::fromUtf8(error.what()));
            }
            // Read first because disarm() clears it; disarming precedes the checks so that a fault
            // not yet reached cannot strike their calls.
            const bool injected = vfs.failed();
            vfs.disarm();
            // An operation that makes 3 reads is tried with n = 1, 2 and 3; n = 4 ends the kind
            // uncounted.
            if (succeeded && !injected)
                break;   // n is past the calls the operation makes
            ++report.tries;
            ++(call == FaultVfs::Call::Read ? report.swept.reads : call == FaultVfs::Call::Write ? report.swept.writes : report.swept.syncs);
            // Only an attempt that threw by itself gets here without an injection.
            if (!injected)
                report.problems << where + QStringLiteral("failed without an injected failure");
            if (!failure.isEmpty())
                report.problems << where + failure;
            for (const QString& problem : sweep.problems(succeeded))
                report.problems << where + problem;
            if (succeeded) {
                ++report.carriedThrough;
                continue;
            }
            ++report.failedTries;
            // Caught so that the report names the try after which the next operation broke.
            try {
                if (sweep.next)
                    sweep.next();
            } catch (const std::exception& error) {
                report.problems << where + QStringLiteral("the next operation failed: %1").arg(QString::fromUtf8(error.what()));
            }
        }
    }
    return report;
}

} // namespace clinic::test
