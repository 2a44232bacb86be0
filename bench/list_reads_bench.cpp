// list-reads-bench: the store's list reads against the sqlite3 shell running the same statements
// on the same file, in the same run.
//   list-reads-bench --clinic FOLDER [--runs N] [--shell PATH]
// For each long list (patients, invoices, receipts, lab orders, plans) it times, warm and as the
// median of N runs, the first page a card list reads (100 rows) and the whole list, each read
// through the store. The statements that read ran are caught on the connection
// (sqlite3_trace_v2, with their bound values written in) and handed to the shell, which runs
// them with the store's page cache and its rows written to /dev/null (see timeShell).

#include "core/db/app_db.h"
#include "core/db/compact_rows.h"
#include "core/repo/clinic_repo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace clinic;

namespace {

QStringList caught;   // the statements run since the last clear, with their values
double driverMs = 0;  // the time of the last "driver" case, without the read that caught its statements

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

// The median of `runs` calls of `read`, in milliseconds; `rows` receives how many it returned.
double timeRead(int runs, const std::function<qsizetype()>& read, qsizetype* rows)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        *rows = read();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// The shell's time for `statements` on `file`, in milliseconds: the median over `runs` of what
// `passes` more passes over them add to the shell's run. Every run first reads the statements
// once untimed, with the store's page cache, so that the shell too reads warm; its rows are
// written out (to nothing) as a shell does. Timing the whole process twice leaves out its start
// and its opening of the file, and counts finer than the shell's own timer (whole milliseconds).
double timeShell(const QString& shell, const QString& file, const QStringList& statements, int runs, int passes)
{
    QString pass;
    for (const QString& statement : statements)
        pass += statement + QStringLiteral(";\n");
    const QString warm = QStringLiteral("PRAGMA cache_size = -65536;\n.output /dev/null\n") + pass;
    const auto runShell = [&](const QString& script) {
        QElapsedTimer timer;
        QProcess process;
        timer.start();
        process.start(shell, {QStringLiteral("-readonly"), file});
        process.write(script.toUtf8());
        process.closeWriteChannel();
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            return -1.0;
        return timer.nsecsElapsed() / 1e6;
    };
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double base = runShell(warm);
        const double timed = runShell(warm + pass.repeated(passes));
        if (base < 0 || timed < 0)
            return -1;
        times.push_back(std::max(0.0, timed - base) / passes);
    }
    return median(times);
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
        std::printf("\n%s, %d runs each (median), warm\n\n", qPrintable(file), runs);
        std::printf("| %-10s | %-10s | %7s | %10s | %10s | %6s |\n", "list", "read", "rows", "store ms", "shell ms", "ratio");
        std::printf("|------------|------------|---------|------------|------------|--------|\n");
        for (const ListRead& list : lists) {
            if (parser.isSet(QStringLiteral("list")) && parser.value(QStringLiteral("list")) != QLatin1String(list.name))
                continue;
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
                     caught.clear();
                     list.whole();
                     const QStringList statements = caught;
                     QElapsedTimer timer;
                     timer.start();
                     for (const QString& statement : statements) {
                         QSqlQuery query = Sql(db).exec(statement);
                         const int columns = query.record().count();
                         for (; query.next(); ++rows)
                             for (int c = 0; c < columns; ++c)
                                 query.value(c);
                     }
                     driverMs = timer.nsecsElapsed() / 1e6;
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
                qsizetype rows = 0;
                const bool driverOnly = qstrcmp(c.read, "driver") == 0;
                c.run();   // warm: the file's pages in the cache
                caught.clear();
                c.run();
                // The driver's case runs the whole list's statements (caught twice by its run).
                const QStringList statements = driverOnly ? caught.mid(0, caught.size() / 2) : caught;
                double store = timeRead(runs, c.run, &rows);
                if (driverOnly) {
                    // Its own timer leaves out the whole list read that caught the statements.
                    std::vector<double> times;
                    for (int i = 0; i < runs; ++i) {
                        c.run();
                        times.push_back(driverMs);
                    }
                    store = median(times);
                }
                const double shell =
                    timeShell(parser.value(QStringLiteral("shell")), file, statements, runs, rows <= 1000 ? 200 : 1);
                std::printf("| %-10s | %-10s | %7lld | %10.1f | %10.1f | %6.2f |\n", list.name, c.read, static_cast<long long>(rows),
                            store, shell, shell > 0 ? store / shell : 0.0);
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "measurement failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
