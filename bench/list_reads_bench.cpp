// list-reads-bench: the store's list reads against the sqlite3 shell running the same statements
// on the same file, in the same run.
//   list-reads-bench --clinic FOLDER [--runs N] [--shell PATH] [--list NAME] [--read NAME] [--store-only]
// For each long list (patients, invoices, receipts, lab orders, plans) it times, warm, the first
// page a card list reads (100 rows), the whole list as maps, the whole list's statements through
// the driver alone, and every page in turn as a list scrolled to its end holds them. The
// statements each read ran are caught on the connection (sqlite3_trace_v2, with their bound
// values written in) and handed to the shell, which runs them with the store's page cache and
// its rows written to /dev/null (see timeShell). Each of the N runs times the store and then the
// shell; the ratios are the medians of the runs' own ratios, of wall clock and of processor time
// (the shell's wall clock counts whole milliseconds per statement: a first page's is coarse,
// its processor time is not).

#include "core/db/app_db.h"
#include "core/db/compact_rows.h"
#include "core/repo/clinic_repo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace clinic;

namespace {

QStringList caught;   // the statements run since the last clear, with their values

int traceStatement(unsigned, void*, void* statement, void*)
{
    if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
        caught << QString::fromUtf8(sql);
        sqlite3_free(sql);
    }
    return 0;
}

void traceConnection(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw StoreError(QStringLiteral("the connection is not a SQLite file"));
    sqlite3_trace_v2(*static_cast<sqlite3* const*>(handle.data()), SQLITE_TRACE_STMT, traceStatement, nullptr);
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// Milliseconds of wall clock and of processor time (user and system) of one measurement.
struct Time {
    double wall = 0;
    double cpu = 0;
};

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// `passes` calls of `read` in a row, per call, as the shell's passes are timed; `rows` receives
// how many rows a call returned.
Time timeRead(const std::function<qsizetype()>& read, int passes, qsizetype* rows)
{
    QElapsedTimer timer;
    const double cpu = processCpuMs();
    timer.start();
    for (int i = 0; i < passes; ++i)
        *rows = read();
    return {timer.nsecsElapsed() / 1e6 / passes, (processCpuMs() - cpu) / passes};
}

// The shell's time for `statements` on `file`, per pass over `passes` passes: the sums of its
// own timer's lines (`.timer on`: real time in whole milliseconds, user and system time in
// microseconds). It first reads the statements once untimed, with the store's page cache, so
// that it too reads warm; its rows are written out (to nothing) as a shell does. The start of its
// process and its first reading of the file do not count.
Time timeShell(const QString& shell, const QString& file, const QStringList& statements, int passes)
{
    static const QRegularExpression timerLine(QStringLiteral("^Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"),
                                              QRegularExpression::MultilineOption);
    QString pass;
    for (const QString& statement : statements)
        pass += statement + QStringLiteral(";\n");
    const QString script = QStringLiteral("PRAGMA cache_size = -65536;\n.output /dev/null\n") + pass +
                           QStringLiteral(".timer on\n") + pass.repeated(passes);
    QProcess process;
    process.start(shell, {QStringLiteral("-readonly"), file});
    process.write(script.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        throw StoreError(QStringLiteral("the sqlite3 shell failed"));
    Time sum;
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    for (auto match = timerLine.globalMatch(output); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        sum.wall += line.captured(1).toDouble() * 1e3;
        sum.cpu += (line.captured(2).toDouble() + line.captured(3).toDouble()) * 1e3;
    }
    return {sum.wall / passes, sum.cpu / passes};
}

struct ListRead {
    const char* name;
    std::function<CompactRows(std::optional<qint64>, int)> page;
    std::function<Rows()> whole;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the store's list reads against the sqlite3 shell."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("clinic"), QStringLiteral("folder holding clinic.db"), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs of each read"), QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("shell"), QStringLiteral("the sqlite3 shell"), QStringLiteral("path"), QStringLiteral("sqlite3")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("only this list (patients, invoices, receipts, lab orders, plans)"),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("read"), QStringLiteral("only this read (first page, whole list, driver, all pages)"),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("store-only"), QStringLiteral("time the store alone, without the shell (for a profiler)")});
    parser.process(app);
    const QString folder = parser.value(QStringLiteral("clinic"));
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    if (folder.isEmpty()) {
        std::fprintf(stderr, "--clinic FOLDER is required\n");
        return 2;
    }
    try {
        AppDb appDb(folder);
        QSqlDatabase db = appDb.open();
        ClinicRepo repo(db);
        traceConnection(db);
        const QString file = db.databaseName();
        const int pageRows = 100;
        const std::vector<ListRead> lists = {
            {"patients", [&](std::optional<qint64> before, int limit) { return repo.listPatientsPage(QString(), before, limit); },
             [&] { return repo.listPatients(); }},
            {"invoices", [&](std::optional<qint64> before, int limit) { return repo.listInvoicesPage(before, limit); },
             [&] { return repo.listInvoices(); }},
            {"receipts", [&](std::optional<qint64> before, int limit) { return repo.listReceiptsPage(before, limit); },
             [&] { return repo.listReceipts(); }},
            {"lab orders", [&](std::optional<qint64> before, int limit) { return repo.listLabOrdersPage(before, limit); },
             [&] { return repo.listLabOrders(); }},
            {"plans", [&](std::optional<qint64> before, int limit) { return repo.listCasesPage(before, limit); },
             [&] { return repo.listCases(); }},
        };
        std::printf("\n%s, %d runs each, warm; each run times the store, then the shell (medians)\n\n", qPrintable(file), runs);
        std::printf("| %-10s | %-10s | %7s | %10s | %10s | %10s | %9s |\n", "list", "read", "rows", "store ms", "shell ms",
                    "ratio", "cpu ratio");
        std::printf("|------------|------------|---------|------------|------------|------------|-----------|\n");
        for (const ListRead& list : lists) {
            if (parser.isSet(QStringLiteral("list")) && parser.value(QStringLiteral("list")) != QLatin1String(list.name))
                continue;
            // The whole list's statements, caught once for the driver's case.
            QStringList wholeStatements;
            const auto caughtWhole = [&] {
                if (wholeStatements.isEmpty()) {
                    caught.clear();
                    list.whole();
                    wholeStatements = caught;
                }
                return wholeStatements;
            };
            struct Case {
                const char* read;
                std::function<qsizetype()> run;
            };
            const std::vector<Case> cases = {
                {"first page", [&] { return list.page(std::nullopt, pageRows).size(); }},
                {"whole list", [&] { return list.whole().size(); }},
                // The whole list's statements through QtSql's driver, each value read by its
                // index and dropped: what any read through the driver costs at the least.
                {"driver", [&] {
                     qsizetype rows = 0;
                     for (const QString& statement : caughtWhole()) {
                         QSqlQuery query = Sql(db).exec(statement);
                         const int columns = query.record().count();
                         for (; query.next(); ++rows)
                             for (int c = 0; c < columns; ++c)
                                 query.value(c);
                     }
                     return rows;
                 }},
                // What a card list holds once scrolled to the end: every page, kept compactly.
                {"all pages", [&] {
                     CompactRows held;
                     for (CompactRows page = list.page(std::nullopt, pageRows); !page.isEmpty();) {
                         const qint64 last = page.value(page.size() - 1, QStringLiteral("id")).toLongLong();
                         const bool full = page.size() == pageRows;
                         held.append(std::move(page));
                         if (!full)
                             break;
                         page = list.page(last, pageRows);
                     }
                     return held.size();
                 }},
            };
            for (const Case& c : cases) {
                if (parser.isSet(QStringLiteral("read")) && parser.value(QStringLiteral("read")) != QLatin1String(c.read))
                    continue;
                qsizetype rows = c.run();   // warm: the file's pages in the cache
                caught.clear();
                c.run();
                const QStringList statements = caught;
                // Store and shell in turn, so that a change in the machine's pace between runs
                // moves both sides of a ratio alike.
                std::vector<double> store, shell, ratio, cpuRatio;
                // A short read is timed over many passes on both sides, each side warm in its own
                // run (the other's run leaves the processor's caches cold).
                const int passes = rows <= 1000 ? 200 : 1;
                for (int i = 0; i < runs; ++i) {
                    const Time s = timeRead(c.run, passes, &rows);
                    const Time h = parser.isSet(QStringLiteral("store-only"))
                                       ? Time()
                                       : timeShell(parser.value(QStringLiteral("shell")), file, statements, passes);
                    store.push_back(s.wall);
                    shell.push_back(h.wall);
                    ratio.push_back(h.wall > 0 ? s.wall / h.wall : 0.0);
                    cpuRatio.push_back(h.cpu > 0 ? s.cpu / h.cpu : 0.0);
                }
                std::printf("| %-10s | %-10s | %7lld | %10.1f | %10.1f | %10.2f | %9.2f |\n", list.name, c.read,
                            static_cast<long long>(rows), median(store), median(shell), median(ratio), median(cpuRatio));
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "measurement failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
