// A thousand power cuts (or --cuts N) through the fault VFS while visits, invoices, receipts and
// plans are written, each followed by the checks of the power-cut test. Prints the cuts, the
// acknowledged writes checked, what the cuts did to the unsynced writes, the faults found and
// the time taken. Exits non-zero when a fault is found.

#include "support/crash_harness.h"
#include "support/fault_vfs.h"
#include "support/power_cuts.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Before any connection: QtSql's SQLite then opens every file through it.
    clinic::test::FaultVfs::install();
    int cuts = 1000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--cuts"));
    if (at >= 0 && at + 1 < args.size())
        cuts = args.at(at + 1).toInt();
    QTextStream out(stdout);
    QTemporaryDir dir;
    clinic::test::crash::prepareClinic(dir.path());
    const auto report = clinic::test::crash::cutPowerRepeatedly(dir.path(), cuts, 20261215, 400, [&](int cut) {
        if (cut % 100 == 0) {
            out << "  " << cut << " cuts\n";
            out.flush();
        }
    });
    out << "cuts: " << report.cuts << " (" << report.cutsBeforeAnyWrite << " before the first acknowledged write of their run)\n"
        << "acknowledged writes checked after the cuts: " << report.acknowledged << "\n"
        << "unsynced writes at the cuts: kept " << report.unsyncedKept << ", dropped " << report.unsyncedDropped << ", torn "
        << report.unsyncedTorn << "\n"
        << "faults: " << report.problems.size() << "\n"
        << "time: " << report.milliseconds / 1000.0 << " s\n";
    for (const QString& problem : report.problems)
        out << "  " << problem << "\n";
    return report.problems.isEmpty() ? 0 : 1;
}
