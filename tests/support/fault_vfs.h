#pragma once
// A fault-injecting SQLite VFS for tests and benchmarks. Registered as the default VFS of the
// system SQLite (the library QtSql's driver uses) before any connection opens, it wraps the
// default unix VFS and can
//  - fail the n-th read, write or sync from now on with SQLITE_IOERR, once;
//  - cut the power at the n-th write or sync from now on: every file is put back to what its last
//    sync left, and each write made since is then kept, dropped or torn (a random subset of its
//    512-byte sectors, written in random order), the way SQLite's own crash tests model a power
//    failure. From the cut on every read, write, sync and open fails, as on a machine that is
//    off, until restorePower().
// Creating, deleting and renaming files count as durable, as in SQLite's crash tests. A WAL's
// shared memory (-shm) goes through the unix VFS unchanged: it never outlives a power cut, and
// SQLite rebuilds it; the -wal file itself is tracked like any other file.

#include <QtGlobal>

namespace clinic::test {

class FaultVfs {
public:
    enum class Call { Read, Write, Sync };   // a truncation counts as a write

    // Calls of each kind (the failures a sweep made, for one).
    struct Counts {
        int reads = 0;
        int writes = 0;
        int syncs = 0;
    };

    // What the last cut did to the unsynced writes.
    struct Cut {
        int files = 0;     // files that had unsynced writes
        int kept = 0;
        int dropped = 0;
        int torn = 0;
    };

    // The process's one instance; the first call registers it as SQLite's default VFS, so it
    // must come before QtSql opens the connections it is meant to see.
    static FaultVfs& install();

    // Files opened through this VFS since it was installed: proof that QtSql's SQLite uses it.
    int filesOpened() const;

    // The n-th call of `call`'s kind from now on (n >= 1) fails with SQLITE_IOERR; only that one.
    void failNth(Call call, int n);
    // Whether the armed failure has happened; disarm() clears both.
    bool failed() const;
    void disarm();

    // The power goes off at the n-th write or sync from now on (n >= 1); `seed` decides what the
    // disk kept of the unsynced writes.
    void cutPowerAt(int n, quint32 seed);
    bool powerIsOff() const;
    Cut lastCut() const;
    // The machine runs again: calls pass, and the disk as the cut left it is the new synced state.
    void restorePower();

private:
    FaultVfs() = default;
};

} // namespace clinic::test
