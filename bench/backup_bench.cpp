// Saves while a backup runs: a writer (its own connection, as another workstation's save or the
// application's) records a procedure every few milliseconds while the main thread writes copies
// of a large clinic with BackupFiles::writeInto, as "--backup" does. Run once with the file in
// write-ahead-log mode (the application's) and once in rollback-journal mode (before), it prints
// each copy's time and size, the writes made meanwhile, how many failed and the slowest write.

#include "clinic_generator.h"
#include "core/db/backup.h"
#include "core/db/sql.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace clinic;

namespace {

// Shared by two threads: the writer updates the figures during the copies, and they are printed
// after it has been joined, when they no longer change.
struct WriterTally {
    std::atomic<int> writes{0};
    std::atomic<int> failures{0};
    std::atomic<qint64> slowestMicroseconds{0};
};

// Runs on the writer's own thread. The connection is opened, used and closed here because Qt
// allows a database connection only in the thread that created it. The inner block ends the life
// of sql before the connection is closed by name.
void writeUntil(const QString& path, const std::atomic<bool>& stop, WriterTally& tally)
{
    const QString name = QStringLiteral("bench-writer");
    {
        const Sql sql(openConnection(name, path));
        QElapsedTimer clock;
        while (!stop.load()) {
            clock.start();
            try {
                Transaction tx(sql.database());
                sql.exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES ('أثناء النسخ', 1)"));
                tx.commit();
                ++tally.writes;
            } catch (const std::exception&) {
                // A failed write is counted and the loop goes on; its time still enters the
                // slowest figure, as the clock is read after the catch.
                ++tally.failures;
            }
            const qint64 took = clock.nsecsElapsed() / 1000;
            qint64 slowest = tally.slowestMicroseconds.load();
            // Raises the maximum without a lock. With 400 stored, a write of 900 replaces it and
            // one of 300 skips the loop; a failed exchange reloads slowest and compares again.
            while (took > slowest && !tally.slowestMicroseconds.compare_exchange_weak(slowest, took)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    closeConnection(name);
}

void run(const QString& path, const QString& mode, int copies, const QString& into, QTextStream& out)
{
    {
        const QString name = QStringLiteral("bench-mode");
        // Set before the writer starts, since SQLite can't leave write-ahead-log mode while
        // another connection has the file open.
        Sql(openConnection(name, path)).exec(QStringLiteral("PRAGMA journal_mode = %1").arg(mode));
        closeConnection(name);
    }
    WriterTally tally;
    std::atomic<bool> stop{false};
    std::thread writer(writeUntil, path, std::cref(stop), std::ref(tally));
    // A head start, so that writes are normally under way when the first copy begins; they count
    // in the tally too.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const QString name = QStringLiteral("bench-backup");
    QList<qint64> times;
    qint64 size = 0;
    {
        const QSqlDatabase db = openConnection(name, path, true);
        for (int i = 0; i < copies; ++i) {
            QElapsedTimer clock;
            clock.start();
            const QString written = BackupFiles::writeInto(db, into);
            times << clock.elapsed();
            size = QFileInfo(written).size();
            QFile::remove(written);
        }
    }
    closeConnection(name);
    stop = true;
    // The writer holds references to stop and tally, both locals here, so it must end before they
    // go.
    writer.join();
    std::sort(times.begin(), times.end());
    // Five sorted times give index 2, the third; four also give index 2, the upper middle one.
    out << mode << ": " << copies << " copies of " << size / (1024 * 1024) << " MB, median " << times.at(times.size() / 2)
        << " ms; writes meanwhile " << tally.writes << ", failed " << tally.failures << ", slowest "
        << tally.slowestMicroseconds / 1000 << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    generator::addClinicOptions(parser);
    parser.addOption({QStringLiteral("copies"), QStringLiteral("Copies written in each mode."), QStringLiteral("N"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("times"), QStringLiteral("Scale of the generated clinic."), QStringLiteral("X"), QStringLiteral("1")});
    parser.process(app);
    QTemporaryDir scratch;
    const QString folder = generator::clinicFolder(parser, scratch.path(), parser.value(QStringLiteral("times")).toDouble());
    const QString path = QDir(folder).filePath(QStringLiteral("clinic.db"));
    // Text that isn't a number becomes 0 and is raised to 1, since the median needs at least one
    // time.
    const int copies = std::max(1, parser.value(QStringLiteral("copies")).toInt());
    QTextStream out(stdout);
    run(path, QStringLiteral("WAL"), copies, scratch.filePath(QStringLiteral("copies")), out);
    run(path, QStringLiteral("DELETE"), copies, scratch.filePath(QStringLiteral("copies")), out);
    return 0;
}
