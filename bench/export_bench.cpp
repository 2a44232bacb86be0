// export-bench: times the CSV export of every clinic-wide list on a generated clinic, written to
// a real file as the application writes it.
//   export-bench [--folder FOLDER] [--preset large|demo] [--runs N]
// Without --folder a clinic of the preset is generated into a temporary folder first.

#include "clinic_generator.h"

#include "core/db/app_db.h"
#include "core/format/csv.h"
#include "core/repo/clinic_repo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace clinic;
using namespace clinic::generator;
using List = ClinicRepo::ExportList;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    addClinicOptions(parser);
    parser.addOption({QStringLiteral("runs"), QStringLiteral("timed runs per list"), QStringLiteral("n"), QStringLiteral("5")});
    parser.process(app);

    QTemporaryDir scratch;
    QTemporaryDir output;
    AppDb appDb(clinicFolder(parser, scratch.path()));
    ClinicRepo repo(appDb.open());
    const int runs = std::max(3, parser.value(QStringLiteral("runs")).toInt());
    const QString out = output.filePath(QStringLiteral("export.csv"));

    struct Row {
        const char* name;
        List list;
        double targetMs;
    };
    const Row rows[] = {
        {"invoices", List::Invoices, 3000},   {"patients with balances", List::Patients, 0},
        {"receipts", List::Receipts, 0},      {"lab orders", List::LabOrders, 0},
        {"lab payments", List::LabPayments, 0}, {"items with stock", List::Items, 0},
        {"stock moves", List::StockMoves, 0}, {"purchases", List::Purchases, 0},
        {"supplier payments", List::SupplierPayments, 0}, {"activity log", List::ActivityLog, 0},
    };
    // Wall time and the process's CPU time: on a machine shared with other work the CPU time
    // shows what the export itself costs.
    std::printf("%-26s %10s %12s %10s %10s %10s %10s\n", "CSV export", "rows", "median ms", "spread", "cpu ms",
                "file MB", "target");
    for (const Row& row : rows) {
        std::vector<double> times;
        std::vector<double> cpu;
        qint64 written = 0;
        qint64 bytes = 0;
        for (int run = 0; run <= runs; ++run) {   // the first run warms the cache and is not counted
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 1;
            QElapsedTimer timer;
            timer.start();
            const std::clock_t cpuStart = std::clock();
            exportListCsv(repo, row.list, file, [&](qint64 rows) {
                written = rows;
                return true;
            });
            file.close();
            const double ms = timer.nsecsElapsed() / 1e6;
            const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
            bytes = QFile(out).size();
            if (run > 0) {
                times.push_back(ms);
                cpu.push_back(cpuMs);
            }
        }
        std::sort(times.begin(), times.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("%-26s %10lld %12.1f %10.1f %10.1f %10.1f %10s\n", row.name, static_cast<long long>(written),
                    times[times.size() / 2], times.back() - times.front(), cpu[cpu.size() / 2], bytes / 1048576.0,
                    row.targetMs > 0 ? qPrintable(QStringLiteral("< %1").arg(row.targetMs)) : "");
    }
    return 0;
}
