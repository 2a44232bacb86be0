#pragma once
// Power cuts in the test process: the writer of the crash test records visits, invoices,
// receipts and plans through ClinicRepo while the fault VFS cuts the power at a random write or
// sync; after each cut the connection is closed as the machine's restart would, the power comes
// back and the clinic is opened and checked as after a kill. Used by the power-cut test (a few
// dozen cuts) and bench/power-cut-bench (a thousand).

#include <QString>
#include <QStringList>

#include <functional>

namespace clinic::test::crash {

struct PowerCutReport {
    int cuts = 0;
    int acknowledged = 0;        // writes acknowledged before the cuts, all checked afterwards
    int cutsBeforeAnyWrite = 0;   // cuts before the first acknowledged write of their run
    int unsyncedKept = 0;        // what the cuts did to the writes no sync had made durable
    int unsyncedDropped = 0;
    int unsyncedTorn = 0;
    qint64 milliseconds = 0;
    QStringList problems;        // "cut 17: ..." for each fault found
};

// Cuts the power `cuts` times on the clinic prepared in `folder`, each time at a random one of
// the first `maxCallsBeforeCut` writes and syncs after the power came back. Installs the fault
// VFS. `progress` (optional) hears of each cut.
PowerCutReport cutPowerRepeatedly(const QString& folder, int cuts, quint32 seed, int maxCallsBeforeCut = 400,
                                  const std::function<void(int cut)>& progress = {});

} // namespace clinic::test::crash
