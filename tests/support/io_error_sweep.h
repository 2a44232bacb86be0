#pragma once
// The I/O-error sweep: an operation is tried once for every n and every kind of call, the fault
// VFS failing its n-th read, write or sync with SQLITE_IOERR, until n passes the calls the
// operation makes. After each try the sweep checks what the caller says must hold: a failed
// try reported a clean failure of the expected kind and left nothing behind, a try that SQLite
// carried through the failure left its result whole, and the next operation works.

#include "core/db/failure.h"
#include "support/fault_vfs.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace clinic::test {

struct IoErrorSweep {
    std::function<void()> before;                         // runs before each try, nothing armed
    std::function<void()> attempt;                        // the operation under test
    std::function<QStringList(bool succeeded)> problems;  // what is wrong after a try, "" when nothing
    std::function<void()> next;                           // must work right after a failed try
    FailureKind expectedKind = FailureKind::Io;            // the kind a failed try reports
};

struct IoErrorSweepReport {
    FaultVfs::Counts swept;      // the calls of each kind that were made to fail, one per try
    int tries = 0;
    int failedTries = 0;         // tries that reported the failure
    int carriedThrough = 0;      // tries SQLite completed despite the failed call
    QStringList problems;        // "write 7: ..." for each fault found
};

// Sweeps reads, then writes, then syncs; stops at the first problem, or at `maxN` calls of one
// kind. Installs the fault VFS.
IoErrorSweepReport sweepIoErrors(const IoErrorSweep& sweep, int maxN = 2000);

} // namespace clinic::test
