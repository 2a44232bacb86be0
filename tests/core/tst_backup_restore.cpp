// Backups and restore: names and rotation by kind and age, the checks that refuse a wrong file
// without changing anything, what a restore keeps (the journal a crash left, a log beside the
// copy), the daily copy of a program left running, attachments that travel with the clinic, and
// round trips between two data folders that give back the same rows and files.

#include "support/test_clinic.h"

#include "clinic_generator.h"
#include "support/file_size_limit.h"
#include "core/db/attachment_store.h"
#include "core/db/backup.h"
#include "core/db/daily_backup.h"
#include "core/db/history_marks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace clinic;

namespace {

using test::fileHash;

// Every row of every table, in key order, each value with its type: two databases are logically
// the same when their dumps are.
QStringList dump(const Sql& sql)
{
    QStringList out;
    // The marks are left out: a restore starts a branch of its own.
    for (const Row& t : sql.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name <> 'clinic_history' ORDER BY name"))) {
        const QString table = text(t, QStringLiteral("name"));
        QSqlQuery query = sql.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant v = query.value(i);
                values << (v.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
            }
            out << table + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Runs `setup` (statements separated by ";") on the database file at `path`.
void runOn(const QString& path, const QString& setup)
{
    const test::RawConnection connection(path);
    for (const QString& statement : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        connection.sql().exec(statement);
}

// The hash of every file under the data folder's attachments, by relative path.
QMap<QString, QByteArray> attachmentHashes(const QString& dataFolder)
{
    QMap<QString, QByteArray> hashes;
    const QDir root(dataFolder);
    QDirIterator it(root.filePath(AttachmentStore::folderName()), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        hashes.insert(root.relativeFilePath(path), fileHash(path));
    }
    return hashes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

qint64 countOf(const QString& path, const QString& table)
{
    const test::RawConnection connection(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    return connection.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

// The copy at `path` as the program wrote it before the history marks (schema version 9).
void removeMarks(const QString& path)
{
    const test::RawConnection connection(path);
    for (const Row& r : connection.sql().rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")))
        connection.sql().exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(text(r, QStringLiteral("name"))));
    connection.sql().exec(QStringLiteral("DROP TABLE clinic_history"));
    connection.sql().exec(QStringLiteral("PRAGMA user_version = 9"));
}

// The clinic's file as a crash leaves it: the last `rows` procedures written into its log and
// never folded into the file. The application's connection is closed.
void leaveLogOfACrash(test::TestClinic& clinic, int rows)
{
    const QString path = clinic.appDb().databasePath();
    clinic.appDb().close();
    const QString before = path + QStringLiteral(".before");
    QVERIFY(QFile::copy(path, before));
    QByteArray log;
    {
        const test::RawConnection writer(path);
        writer.sql().exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        for (int i = 0; i < rows; ++i)
            writer.sql().exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES (?, 1)"),
                              {QStringLiteral("من السجل %1").arg(i)});
        QFile wal(path + QStringLiteral("-wal"));
        QVERIFY(wal.open(QIODevice::ReadOnly));
        log = wal.readAll();
    }
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(before, path));
    writeFile(path + QStringLiteral("-wal"), log);
}

} // namespace

Q_DECLARE_METATYPE(FailureKind)

class TestBackupRestore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backupNamesFollowTheTime()
    {
        const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 3));
        QCOMPARE(BackupFiles::fileNameFor(BackupKind::Daily, when), QStringLiteral("clinic-daily-20250307-090503.db"));
        test::TestClinic clinic;
        const QString folder = clinic.folder() + QStringLiteral("/copies");
        const QString first = BackupFiles::writeInto(clinic.sql().database(), folder, when);
        const QString second = BackupFiles::writeInto(clinic.sql().database(), folder, when);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("clinic-manual-20250307-090503.db"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("clinic-manual-20250307-090503-2.db"));
        QVERIFY_THROWS_EXCEPTION(ClinicError, BackupFiles::writeAs(clinic.sql().database(), first));
        // One clean file: no log, no journal, no partial copy beside it, in rollback-journal mode.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        const test::RawConnection copy(first, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QCOMPARE(copy.sql().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    }

    // A folder that cannot take the copy is named, not "the database file".
    void backupIntoAFolderThatCannotBeWrittenNamesIt()
    {
        test::TestClinic clinic;
        // A path below a file stands for a folder that cannot be written, even for root.
        const QString blocker = clinic.folder() + QStringLiteral("/blocker");
        writeFile(blocker, "x");
        const QString folder = blocker + QStringLiteral("/copies");
        for (const auto& write : std::initializer_list<std::function<void()>>{
                 [&] { BackupFiles::writeInto(clinic.sql().database(), folder); },
                 [&] { BackupFiles::writeAs(clinic.sql().database(), folder + QStringLiteral("/copy.db")); }}) {
            try {
                write();
                QFAIL("the copy was written");
            } catch (const ClinicError& error) {
                QCOMPARE(error.kind(), FailureKind::FolderUnwritable);
                QVERIFY2(error.message().contains(QDir::toNativeSeparators(folder)), qPrintable(error.message()));
            }
        }
    }

    // Every write raises the clinic's generation and dates it, in its own transaction; a copy
    // carries the marks; a copy from before them reads as unknown and is still restored; a
    // restore starts a branch, so that work after it is told from the work it replaced.
    void historyMarksFollowTheWork()
    {
        test::TestClinic clinic;
        const QSqlDatabase db = clinic.sql().database();
        const HistoryMarks created = HistoryMarks::of(clinic.sql());
        QVERIFY(created.known());
        QVERIFY(created.generation >= 1);
        clinic.repo().createProcedure(QStringLiteral("حشو"), 10);
        const HistoryMarks written = HistoryMarks::of(clinic.sql());
        QCOMPARE(written.clinicId, created.clinicId);
        QVERIFY(written.generation > created.generation);
        QVERIFY(qAbs(written.lastWrite.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        QVERIFY(written.holdsAllOf(created) && !created.holdsAllOf(written));
        {
            Transaction tx(db);
            clinic.sql().exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES ('لم يُحفظ', 1)"));
        }
        QCOMPARE(HistoryMarks::of(clinic.sql()).generation, written.generation);
        // The list of who is signed in is no work of the clinic.
        clinic.signInAsAdmin();
        const HistoryMarks signedIn = HistoryMarks::of(clinic.sql());
        clinic.sql().exec(QStringLiteral("UPDATE workstation_sessions SET last_seen_at = last_seen_at"));
        QCOMPARE(HistoryMarks::of(clinic.sql()).generation, signedIn.generation);

        const QString copy = BackupFiles::writeInto(db, clinic.folder() + QStringLiteral("/copies"));
        const HistoryMarks inCopy = HistoryMarks::ofFile(copy);
        QCOMPARE(inCopy.clinicId, signedIn.clinicId);
        QCOMPARE(inCopy.generation, signedIn.generation);
        QCOMPARE(inCopy.lastWrite, signedIn.lastWrite);
        QVERIFY(inCopy.sameContentAs(signedIn));
        QCOMPARE(rememberedClinic(clinic.folder()), created.clinicId);
        test::TestClinic other;
        QVERIFY(!HistoryMarks::of(other.sql()).holdsAllOf(created));

        // Work after the copy, then the copy restored and work on it: two lines of work, each
        // holding the copy's state and neither the other's.
        clinic.repo().createProcedure(QStringLiteral("تاج"), 30);
        const QString kept = clinic.appDb().restoreFrom(copy);
        const HistoryMarks replaced = HistoryMarks::ofFile(kept);
        const HistoryMarks restored = HistoryMarks::of(clinic.sql());
        QVERIFY(restored.sameContentAs(inCopy));
        clinic.repo().createProcedure(QStringLiteral("جسر"), 40);
        const HistoryMarks after = HistoryMarks::of(clinic.sql());
        QVERIFY(after.holdsAllOf(inCopy) && replaced.holdsAllOf(inCopy));
        QVERIFY(!after.holdsAllOf(replaced) && !replaced.holdsAllOf(after));
        QCOMPARE(after.clinicId, created.clinicId);

        // A copy written before the marks: unknown, generation 0, and restored as any copy.
        const QString old = BackupFiles::writeInto(db, clinic.folder() + QStringLiteral("/old"));
        removeMarks(old);
        const HistoryMarks unknown = HistoryMarks::ofFile(old);
        QVERIFY(!unknown.known());
        QCOMPARE(unknown.generation, 0);
        QVERIFY(!after.holdsAllOf(unknown));
        clinic.appDb().restoreFrom(old);
        QVERIFY(HistoryMarks::of(clinic.sql()).known());
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name = 'جسر'")).toInt(), 1);
    }

    // Fourteen days of work with a copy each, then four days with the clock two years behind:
    // the days of work are kept by the marks' dates in the order of the work, so the four days
    // the wrong clock named stay beside the ten newest good ones, and a second copy of the same
    // work is not kept twice.
    void wrongClockKeepsItsDaysInTheRotation()
    {
        test::TestClinic clinic;
        const QSqlDatabase db = clinic.sql().database();
        const QString backups = clinic.appDb().backupsFolder();
        const QDateTime start(QDate(2026, 11, 1), QTime(9, 0));
        QStringList good;
        QStringList wrongClock;
        for (int day = 0; day < 18; ++day) {
            const QDateTime clock = day < 14 ? start.addDays(day) : start.addYears(-2).addDays(day);
            clinic.repo().createProcedure(QStringLiteral("يوم %1").arg(day), 1);
            const QString copy = BackupFiles::writeDaily(db, backups, clock);
            QVERIFY(!copy.isEmpty());
            QVERIFY(BackupFiles::writeDaily(db, backups, clock.addSecs(3600)).isEmpty());
            runOn(copy, QStringLiteral("UPDATE clinic_history SET last_write_at = '%1'")
                            .arg(clock.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            setModified(copy, clock);
            (day < 14 ? good : wrongClock) << copy;
        }
        // The same work copied again by hand is the same content: one of them goes.
        const QString again = BackupFiles::writeInto(db, backups);
        QVERIFY(QFileInfo::exists(again));
        QVERIFY(!QFileInfo::exists(wrongClock.last()));
        runOn(again, QStringLiteral("UPDATE clinic_history SET last_write_at = '%1'")
                         .arg(start.addYears(-2).addDays(17).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        BackupFiles::rotate(backups);
        const QStringList kept = BackupFiles::list(backups);
        QCOMPARE(kept.size(), BackupFiles::kKeptDays);
        const QStringList keptOfTheWrongClock = wrongClock.mid(0, 3) << again;
        for (const QString& copy : keptOfTheWrongClock)
            QVERIFY2(kept.contains(copy), qPrintable(copy));
        for (const QString& copy : good.mid(4))
            QVERIFY2(kept.contains(copy), qPrintable(copy));
        // The first copy of each earlier month stays a month's copy.
        runOn(good.at(4), QStringLiteral("UPDATE clinic_history SET last_write_at = '2026-10-31 12:00:00'"));
        BackupFiles::rotate(backups);
        QVERIFY(BackupFiles::list(backups).contains(good.at(4)));
    }

    // Trying copy after copy to find a lost record: the clinic's work from before the first
    // restore is in one copy only, and eleven restores later it is still there; each copy that
    // holds only what another kept copy holds is kept once.
    void restoresInARowKeepTheOnlyCopyOfTheWork()
    {
        test::TestClinic clinic;
        const QSqlDatabase db = clinic.sql().database();
        QStringList tried;
        for (int i = 0; i < 11; ++i) {
            clinic.repo().createProcedure(QStringLiteral("قديم %1").arg(i), 1);
            tried << BackupFiles::writeInto(db, clinic.folder() + QStringLiteral("/usb"), QDateTime::currentDateTime().addSecs(i));
        }
        clinic.repo().createProcedure(QStringLiteral("العمل الوحيد"), 1);
        const HistoryMarks unique = HistoryMarks::of(clinic.sql());
        for (int i = 0; i < 11; ++i)
            clinic.appDb().restoreFrom(tried.at(10 - i));
        const QList<BackupCopy> kept = BackupFiles::survey(clinic.appDb().backupsFolder());
        QVERIFY(std::any_of(kept.cbegin(), kept.cend(), [&unique](const BackupCopy& copy) { return copy.marks.sameContentAs(unique); }));
        for (const BackupCopy& copy : kept) {
            for (const BackupCopy& other : kept)
                QVERIFY(&copy == &other || !copy.marks.sameContentAs(other.marks));
        }
        // Restoring the same copy again keeps no second copy of the same work.
        const qsizetype before = kept.size();
        clinic.appDb().restoreFrom(tried.first());
        clinic.appDb().restoreFrom(tried.first());
        QCOMPARE(BackupFiles::list(clinic.appDb().backupsFolder()).size(), before);
    }

    // Copies without marks, damaged files and a folder the administrator chose are never rotated.
    void rotationLeavesWhatItCannotTellApart()
    {
        test::TestClinic clinic;
        const QSqlDatabase db = clinic.sql().database();
        const QString backups = clinic.appDb().backupsFolder();
        const QString old = BackupFiles::writeInto(db, backups, QDateTime::currentDateTime(), BackupKind::PreMigration);
        removeMarks(old);
        const QString damaged = BackupFiles::writeInto(db, backups, QDateTime::currentDateTime(), BackupKind::Damaged);
        QVERIFY(QFile::resize(damaged, 100));
        for (int i = 0; i < 3; ++i)
            BackupFiles::writeInto(db, backups);
        QCOMPARE(BackupFiles::list(backups).size(), 3);
        QVERIFY(BackupFiles::list(backups).contains(old) && BackupFiles::list(backups).contains(damaged));
        QTemporaryDir chosen;
        for (int i = 0; i < 12; ++i)
            BackupFiles::writeInto(db, chosen.path(), QDateTime::currentDateTime().addSecs(i), BackupKind::Manual);
        QCOMPARE(BackupFiles::list(chosen.path(), BackupKind::Manual).size(), 12);
    }

    // A program left running takes the next day's copy when the date changes.
    void dailyCopyWhenTheDateChangesWhileRunning()
    {
        test::TestClinic clinic;
        QDateTime now(QDate(2025, 5, 1), QTime(23, 58));
        DailyBackupTimer timer(clinic.sql().database(), clinic.appDb().backupsFolder(), [&now] { return now; });
        QStringList written;
        connect(&timer, &DailyBackupTimer::written, this, [&written](const QString& path) { written << path; });
        timer.backUpIfDue();
        QCOMPARE(written.size(), 1);
        timer.start(5);
        QTest::qWait(30);
        QCOMPARE(written.size(), 1);   // the same date
        now = now.addSecs(5 * 60);     // past midnight
        QTRY_COMPARE(written.size(), 2);
        QCOMPARE(QFileInfo(written.last()).fileName(), BackupFiles::fileNameFor(BackupKind::Daily, now));
    }

    void wrongFilesAreRefusedAndNothingChanges_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<FailureKind>("kind");
        QTest::newRow("missing") << "missing" << FailureKind::FileMissing;
        QTest::newRow("not a database") << "junk" << FailureKind::NotADatabase;
        QTest::newRow("damaged") << "damaged" << FailureKind::Corrupt;
        QTest::newRow("another program's") << "CREATE TABLE notes (id INTEGER)" << FailureKind::MissingTables;
        QTest::newRow("newer version") << "newer" << FailureKind::NewerVersion;
        // Every table name is there, but a column the program reads is not.
        QTest::newRow("wrong columns") << "DROP TABLE invoice_items; CREATE TABLE invoice_items (id INTEGER PRIMARY KEY)"
                                       << FailureKind::MissingTables;
    }
    void wrongFilesAreRefusedAndNothingChanges()
    {
        QFETCH(QString, setup);
        QFETCH(FailureKind, kind);
        test::TestClinic clinic;
        clinic.repo().createProcedure(QStringLiteral("قبل"), 1);
        const QString candidate = clinic.folder() + QStringLiteral("/candidate.db");
        if (setup.startsWith(QLatin1String("DROP"))) {
            BackupFiles::writeAs(clinic.sql().database(), candidate);
            runOn(candidate, setup);
        } else if (setup == QLatin1String("junk") || setup == QLatin1String("damaged") || setup == QLatin1String("newer")) {
            BackupFiles::writeAs(clinic.sql().database(), candidate);
            QFile file(candidate);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (setup == QLatin1String("junk")) {
                file.write(QByteArray(4096, 'j'));
            } else if (setup == QLatin1String("damaged")) {
                file.seek(file.size() - 2 * 4096);
                file.write(QByteArray(4096, '\x5a'));
            } else {
                file.close();
                runOn(candidate, QStringLiteral("PRAGMA user_version = %1").arg(AppDb::kSchemaVersion + 1));
            }
        } else if (setup != QLatin1String("missing")) {
            runOn(candidate, setup);
        }
        const QStringList before = dump(clinic.sql());
        const QStringList filesBefore = QDir(clinic.folder()).entryList(QDir::Files);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                clinic.appDb().restoreFrom(candidate);
                QFAIL("the file was accepted");
            } catch (const ClinicError& error) {
                QCOMPARE(error.kind(), kind);
            }
            QVERIFY(clinic.appDb().isOpen());
            QCOMPARE(dump(clinic.sql()), before);
            QVERIFY(!QFileInfo::exists(clinic.appDb().backupsFolder()));
            QCOMPARE(QDir(clinic.folder()).entryList(QDir::Files), filesBefore);
        }
        // The next start opens the same clinic.
        clinic.reopen();
        QCOMPARE(dump(clinic.sql()), before);
    }

    // A copy from a CD or a share is read-only; the restored clinic is not.
    void readOnlyCopyRestoresAWritableClinic()
    {
        test::TestClinic clinic;
        const QString copy = BackupFiles::writeInto(clinic.sql().database(), clinic.folder() + QStringLiteral("/cd"));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        clinic.appDb().restoreFrom(copy);
        QVERIFY(QFileInfo(clinic.appDb().databasePath()).permissions().testFlag(QFile::WriteOwner));
        clinic.reopen();
        clinic.repo().createProcedure(QStringLiteral("بعد الاستعادة"), 1);
    }

    // The log a crash left beside the clinic's file is never played into the restored copy, and
    // the copy's own log is read with it: what was checked is what is restored.
    void logsBesideEitherFileAreHandled()
    {
        test::TestClinic clinic;
        const QSqlDatabase db = clinic.sql().database();
        const QString good = BackupFiles::writeInto(db, clinic.folder() + QStringLiteral("/copies"));
        const qint64 inGood = countOf(good, QStringLiteral("procedures"));

        leaveLogOfACrash(clinic, 300);
        AppDb other(clinic.folder());   // as --restore does: not opened before
        const QString kept = other.restoreFrom(good);
        const Sql sql(other.open());
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures")).toLongLong(), inGood);
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The crashed clinic was kept with what its log held.
        QCOMPARE(countOf(kept, QStringLiteral("procedures")), inGood + 300);

        // A copy with a log of its own, still held open by the program that wrote it.
        const QString withLog = BackupFiles::writeInto(sql.database(), clinic.folder() + QStringLiteral("/copies"));
        const test::RawConnection writer(withLog);
        writer.sql().exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        writer.sql().exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        for (int i = 0; i < 50; ++i)
            writer.sql().exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES ('في السجل', 1)"));
        other.restoreFrom(withLog);
        QCOMPARE(Sql(other.open()).scalar(QStringLiteral("SELECT COUNT(*) FROM procedures")).toLongLong(), inGood + 50);
        QVERIFY(!QFileInfo::exists(other.databasePath() + QStringLiteral("-journal")));
    }

    // A crash in the middle of a write leaves a hot journal: the copy kept before a restore is the
    // last committed state (the journal rolled back), never the half-written file.
    void hotJournalIsRolledBackIntoTheKeptCopy()
    {
        test::TestClinic clinic;
        for (int i = 0; i < 3000; ++i)
            clinic.sql().exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES (?, 1)"), {QStringLiteral("إجراء %1").arg(i)});
        const QString good = BackupFiles::writeInto(clinic.sql().database(), clinic.folder() + QStringLiteral("/copies"));
        const QString path = clinic.appDb().databasePath();
        clinic.appDb().close();
        runOn(path, QStringLiteral("PRAGMA journal_mode = DELETE"));
        const QString torn = clinic.folder() + QStringLiteral("/torn.db");
        {
            // A small cache spills the uncommitted update into the file before the commit.
            const test::RawConnection writer(path);
            writer.sql().exec(QStringLiteral("PRAGMA cache_size = 5"));
            writer.sql().exec(QStringLiteral("BEGIN"));
            writer.sql().exec(QStringLiteral("UPDATE procedures SET default_price = 777, name = name || ' غير محفوظ'"));
            QVERIFY(QFile::copy(path, torn));
            QVERIFY(QFile::copy(path + QStringLiteral("-journal"), torn + QStringLiteral("-journal")));
            writer.sql().exec(QStringLiteral("ROLLBACK"));
        }
        {
            // Without its journal the file holds the uncommitted update: the journal is what repairs it.
            const QString bare = clinic.folder() + QStringLiteral("/bare.db");
            QVERIFY(QFile::copy(torn, bare));
            QVERIFY(countOf(bare, QStringLiteral("procedures WHERE default_price = 777")) > 0);
        }
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(torn, path));
        QVERIFY(QFile::rename(torn + QStringLiteral("-journal"), path + QStringLiteral("-journal")));

        AppDb other(clinic.folder());
        const QString kept = other.restoreFrom(good);
        const test::RawConnection copy(kept, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QCOMPARE(copy.sql().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(copy.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE default_price = 777")).toInt(), 0);
        // A second restore keeps the clinic again; the same work is kept once.
        const QString again = other.restoreFrom(good);
        QVERIFY(again != kept && QFileInfo::exists(again));
        QCOMPARE(BackupFiles::list(other.backupsFolder()), QStringList{again});
    }

    // A clinic too damaged to be read through SQLite is kept byte for byte before it is replaced.
    void damagedClinicIsKeptAsItIs()
    {
        test::TestClinic clinic;
        for (int i = 0; i < 300; ++i)
            clinic.repo().createProcedure(QStringLiteral("إجراء %1").arg(i), i);
        const QString good = BackupFiles::writeInto(clinic.sql().database(), clinic.folder() + QStringLiteral("/copies"));
        const QString path = clinic.appDb().databasePath();
        const int pageSize = clinic.sql().scalar(QStringLiteral("PRAGMA page_size")).toInt();
        const int rootPage = clinic.sql().scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'procedures'")).toInt();
        clinic.appDb().close();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(qint64(rootPage - 1) * pageSize);
            file.write(QByteArray(pageSize, '\x5a'));
        }
        const QByteArray damaged = fileHash(path);
        AppDb other(clinic.folder());
        const QString kept = other.restoreFrom(good);
        QVERIFY2(QFileInfo(kept).fileName().startsWith(QLatin1String("clinic-damaged-")), qPrintable(kept));
        QCOMPARE(fileHash(kept), damaged);
        QCOMPARE(Sql(other.open()).scalar(QStringLiteral("SELECT COUNT(*) FROM procedures")).toLongLong(), countOf(good, QStringLiteral("procedures")));
    }

    // Start-up offers the copy that holds the newest work and passes the checks, passing over a
    // damaged one and another clinic's, whatever their files' times.
    void newestUsableCopySkipsDamagedAndForeignOnes()
    {
        test::TestClinic clinic;
        // A folder of copies that is not rotated, as a USB stick.
        const QString folder = clinic.folder() + QStringLiteral("/usb");
        const QString older = BackupFiles::writeInto(clinic.sql().database(), folder, QDateTime::currentDateTime(), BackupKind::Daily);
        setModified(older, QDateTime::currentDateTime().addDays(-1));
        clinic.repo().createProcedure(QStringLiteral("بعد النسخة"), 1);
        const QString damaged = BackupFiles::writeInto(clinic.sql().database(), folder, QDateTime::currentDateTime(), BackupKind::Daily);
        QVERIFY(QFile::resize(damaged, 0));
        test::TestClinic other;
        for (int i = 0; i < 5; ++i)
            other.repo().createProcedure(QStringLiteral("عيادة أخرى %1").arg(i), 1);
        const QString foreign = BackupFiles::writeInto(other.sql().database(), folder);
        setModified(foreign, QDateTime::currentDateTime().addDays(1));
        QCOMPARE(BackupFiles::newestUsable(folder, rememberedClinic(clinic.folder())).path, older);
        QStringList offered;
        for (const BackupCopy& copy : BackupFiles::survey(folder, rememberedClinic(clinic.folder())))
            offered << copy.path;
        QCOMPARE(offered, (QStringList{older, foreign, damaged}));
        // Without knowing the clinic, the copy with the most work comes first.
        QCOMPARE(BackupFiles::newestUsable(folder).path, foreign);
    }

    // A mistaken restore of an older copy, put right at once by restoring the copy it kept, then a
    // damaged file: the copy offered holds the newest work, though the second kept copy (the
    // older work) is the newest file.
    void mistakenRestoreThenDamageOffersTheNewestWork()
    {
        test::TestClinic clinic;
        const QSqlDatabase db = clinic.sql().database();
        const QString backups = clinic.appDb().backupsFolder();
        clinic.repo().createProcedure(QStringLiteral("نوفمبر"), 1);
        const QString november = BackupFiles::writeInto(db, clinic.folder() + QStringLiteral("/usb"));
        clinic.repo().createProcedure(QStringLiteral("ديسمبر"), 1);
        const QDateTime now = QDateTime::currentDateTime();
        const QString daily = BackupFiles::writeDaily(db, backups, now);
        setModified(daily, now.addDays(-1));
        const QString mistaken = clinic.appDb().restoreFrom(november);
        setModified(mistaken, now.addSecs(-60));
        const QString putRight = clinic.appDb().restoreFrom(mistaken);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name = 'ديسمبر'")).toInt(), 1);
        // A power cut empties the clinic's file.
        clinic.appDb().close();
        QVERIFY(QFile::resize(clinic.appDb().databasePath(), 0));
        const BackupCopy offered = BackupFiles::newestUsable(backups, rememberedClinic(clinic.folder()));
        QVERIFY2(offered.path == daily || offered.path == mistaken, qPrintable(offered.path));
        QCOMPARE(countOf(offered.path, QStringLiteral("procedures WHERE name = 'ديسمبر'")), 1);
        QCOMPARE(BackupFiles::list(backups).last(), putRight);
        QCOMPARE(offered.clock, BackupCopy::Clock::Fine);
    }

    // The clock fell back two years for three days, then was put right: the copy offered is the
    // one written last, and the copies of those days say that the clock looks wrong.
    void clockThatFellBackDoesNotHideTheNewestWork()
    {
        test::TestClinic clinic;
        const QSqlDatabase db = clinic.sql().database();
        const QString backups = clinic.appDb().backupsFolder();
        const QDateTime start(QDate(2026, 12, 1), QTime(9, 0));
        const auto copyOn = [&](const QDateTime& clock, int day) {
            clinic.repo().createProcedure(QStringLiteral("يوم %1").arg(day), 1);
            const QString copy = BackupFiles::writeDaily(db, backups, clock);
            // The marks and the file as that clock wrote them.
            runOn(copy, QStringLiteral("UPDATE clinic_history SET last_write_at = '%1'")
                            .arg(clock.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            setModified(copy, clock);
            return copy;
        };
        const QString beforeTheFall = copyOn(start, 0);
        QString last;
        for (int day = 1; day <= 3; ++day)
            last = copyOn(start.addYears(-2).addDays(day), day);
        const QList<BackupCopy> offered = BackupFiles::survey(backups, rememberedClinic(clinic.folder()), start.toUTC());
        QCOMPARE(offered.first().path, last);
        QCOMPARE(offered.last().path, beforeTheFall);
        QCOMPARE(offered.first().clock, BackupCopy::Clock::TimesDisagree);
        QCOMPARE(offered.last().clock, BackupCopy::Clock::Fine);
        QCOMPARE(BackupFiles::newestUsable(backups, rememberedClinic(clinic.folder())).path, last);
        // Seen from before the fall, the copy written by the clock two years later lies ahead.
        const QList<BackupCopy> early = BackupFiles::survey(backups, QString(), start.addYears(-3).toUTC());
        QCOMPARE(early.last().clock, BackupCopy::Clock::WrittenAhead);
        QCOMPARE(offered.first().patients, 0);
        QCOMPARE(offered.first().documents, 0);
    }

    // The clinic's file gone with its log left: a new clinic, and a restore, each start clean, the
    // log kept byte for byte in the backups folder under a damaged file's name.
    void logOfAMissingFileIsSetAside()
    {
        test::TestClinic clinic;
        const QString good = BackupFiles::writeInto(clinic.sql().database(), clinic.folder() + QStringLiteral("/usb"));
        const QString path = clinic.appDb().databasePath();
        leaveLogOfACrash(clinic, 300);
        const QString log = clinic.folder() + QStringLiteral("/log");
        QVERIFY(QFile::copy(path + QStringLiteral("-wal"), log));
        const QByteArray logBytes = fileHash(log);
        const auto setAside = [&] {
            QStringList hashes;
            for (const QFileInfo& file : QDir(clinic.appDb().backupsFolder()).entryInfoList({QStringLiteral("clinic-damaged-*.db-wal")}, QDir::Files))
                hashes << QString::fromLatin1(fileHash(file.absoluteFilePath()).toHex());
            return hashes;
        };
        QVERIFY(QFile::remove(path));
        for (int start = 0; start < 2; ++start) {
            AppDb fresh(clinic.folder());
            const Sql sql(fresh.open());
            QCOMPARE(sql.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name LIKE 'من السجل%'")).toInt(), 0);
        }
        QCOMPARE(setAside(), QStringList{QString::fromLatin1(logBytes.toHex())});

        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(log, path + QStringLiteral("-wal")));
        AppDb other(clinic.folder());
        QVERIFY(other.restoreFrom(good).isEmpty());
        const Sql sql(other.open());
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures")).toLongLong(), countOf(good, QStringLiteral("procedures")));
        QCOMPARE(setAside().size(), 2);
    }

    // The proven copy an interrupted restore leaves, or the clinic's own file, cannot be the copy
    // restored: the restore would delete or replace it before reading it. Refused, it stays.
    void restoreOfAFileItReplacesIsRefusedUntouched()
    {
        test::TestClinic clinic;
        clinic.repo().createProcedure(QStringLiteral("في النسخة"), 1);
        const QString incoming = clinic.appDb().databasePath() + QStringLiteral(".restore");
        BackupFiles::writeAs(clinic.sql().database(), incoming);
        const QByteArray before = fileHash(incoming);
        const QStringList clinicBefore = dump(clinic.sql());
        for (const QString& source : {incoming, clinic.appDb().databasePath(), clinic.folder() + QStringLiteral("/./clinic.db.restore")}) {
            QCOMPARE(test::failureOf([&] { clinic.appDb().restoreFrom(source); }), FailureKind::Refused);
            QVERIFY(BackupFiles::restoreWouldReplace(clinic.appDb().databasePath(), source));
        }
        QCOMPARE(fileHash(incoming), before);
        QVERIFY(clinic.appDb().isOpen());
        QCOMPARE(dump(clinic.sql()), clinicBefore);
        // Moved out of the way, it is restored as any copy.
        const QString moved = clinic.folder() + QStringLiteral("/usb/copy.db");
        QDir().mkpath(QFileInfo(moved).absolutePath());
        QVERIFY(QFile::rename(incoming, moved));
        QVERIFY(!BackupFiles::restoreWouldReplace(clinic.appDb().databasePath(), moved));
        clinic.appDb().restoreFrom(moved);
    }

    // A disk that runs out of room is named as such, with the folder: while the attachments of a
    // copy are written, and when the clinic cannot be kept before a restore, which then changes
    // nothing and keeps no "damaged" file.
    void fullDiskIsNamedAsSuch()
    {
        test::TestClinic clinic;
        const QSqlDatabase db = clinic.sql().database();
        const QString copy = BackupFiles::writeInto(db, clinic.folder() + QStringLiteral("/usb"));
        const QString picture = clinic.folder() + QStringLiteral("/attachments/1_xray.png");
        writeFile(picture, QByteArray(3 << 20, 'x'));
        clinic.sql().exec(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-9', 'مريض')"));
        clinic.sql().exec(QStringLiteral("INSERT INTO patient_attachments (dt, patient_id, kind, file_name, stored_path) "
                                         "VALUES ('2026-01-01', (SELECT id FROM patients WHERE code = 'P-9'), 'ملف', 'xray.png', "
                                         "'attachments/1_xray.png')"));
        const QString full = clinic.folder() + QStringLiteral("/full");
        {
            const test::FileSizeLimit limit(1 << 20);
            try {
                BackupFiles::writeInto(db, full);
                QFAIL("the copy was written");
            } catch (const ClinicError& error) {
                QCOMPARE(error.kind(), FailureKind::DiskFull);
                QVERIFY2(error.message().contains(QDir::toNativeSeparators(full)), qPrintable(error.message()));
            }
        }
        QVERIFY(QDir(full).entryList({QStringLiteral("*.db*")}, QDir::Files).isEmpty());

        // The clinic grows past what the disk still takes; the copy to restore is small.
        for (int i = 0; i < 4000; ++i)
            clinic.sql().exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES (?, 1)"),
                              {QStringLiteral("إجراء باسم طويل جداً %1 ").arg(i).repeated(4)});
        const QStringList before = dump(clinic.sql());
        clinic.appDb().close();
        AppDb other(clinic.folder());   // as --restore does: not opened before
        {
            const test::FileSizeLimit limit(QFileInfo(copy).size() + (256 << 10));
            QCOMPARE(test::failureOf([&] { other.restoreFrom(copy); }), FailureKind::DiskFull);
        }
        QVERIFY(QDir(clinic.appDb().backupsFolder()).entryList({QStringLiteral("clinic-damaged-*")}, QDir::Files).isEmpty());
        QCOMPARE(dump(Sql(other.open())), before);
    }

    // Twenty backups of a changing clinic, carried between two data folders (two computers) with
    // the backups folder, each put back and compared row for row and file for file.
    void roundTripsGiveBackTheSameRowsAndFiles()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first/doriro_clinic"));
        const QString second = dir.filePath(QStringLiteral("second/doriro_clinic"));
        generator::ClinicScale scale = generator::ClinicScale::demo().times(0.2);
        generator::generateClinic(first, scale);
        auto appDb = std::make_unique<AppDb>(first);
        auto repo = std::make_unique<ClinicRepo>(appDb->open());
        QString here = first;
        QString there = second;
        for (int round = 0; round < 20; ++round) {
            Sql sql(appDb->open());
            const qint64 patient = repo->createPatient({{QStringLiteral("name"), QStringLiteral("مريض %1").arg(round)},
                                                        {QStringLiteral("doctor_id"), sql.scalar(QStringLiteral("SELECT MIN(id) FROM doctors"))}});
            repo->createReceipt(patient, 10 + round, QString(), QString());
            const QString picture = QDir(here).filePath(QStringLiteral("attachments/%1_صورة.png").arg(round));
            writeFile(picture, QByteArray(1000 + round, char('a' + round)));
            repo->addAttachment(patient, 0, QStringLiteral("صورة.png"), QDir::toNativeSeparators(picture));
            const QStringList saved = dump(sql);
            const QMap<QString, QByteArray> files = attachmentHashes(here);
            const QString copy = BackupFiles::writeDaily(sql.database(), appDb->backupsFolder(), QDateTime::currentDateTime().addDays(round));
            QVERIFY(!copy.isEmpty());
            // Changes after the copy, which the restore must take away again.
            repo->createReceipt(patient, 99, QString(), QStringLiteral("بعد النسخة"));

            // The backups folder goes to the other computer, and the copy is restored there.
            const QString carried = dir.filePath(QStringLiteral("usb-%1").arg(round));
            for (const QString& path : {copy, QDir(appDb->backupsFolder()).filePath(AttachmentStore::folderName())}) {
                QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
                const QStringList single = QFileInfo(path).isFile() ? QStringList{path} : QStringList();
                QStringList all = single;
                while (it.hasNext())
                    all << it.next();
                for (const QString& file : all) {
                    const QString target = QDir(carried).filePath(QDir(appDb->backupsFolder()).relativeFilePath(file));
                    QDir().mkpath(QFileInfo(target).absolutePath());
                    QVERIFY(QFile::copy(file, target));
                }
            }
            repo.reset();
            sql = Sql(QSqlDatabase());
            appDb = std::make_unique<AppDb>(there);
            appDb->restoreFrom(QDir(carried).filePath(QFileInfo(copy).fileName()));
            repo = std::make_unique<ClinicRepo>(appDb->open());
            QCOMPARE(dump(Sql(appDb->open())), saved);
            QCOMPARE(attachmentHashes(there).keys(), files.keys());
            QCOMPARE(attachmentHashes(there), files);
            const Rows attached = repo->listAttachments(patient);
            QCOMPARE(attached.size(), 1);
            QVERIFY(QFileInfo(text(attached.first(), QStringLiteral("stored_path"))).isFile());
            QVERIFY(text(attached.first(), QStringLiteral("stored_path")).startsWith(QDir::toNativeSeparators(there)));
            std::swap(here, there);
        }
        const Sql sql(appDb->open());
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        // Each of the ten copies kept before a restore holds work that no other copy holds (the
        // receipt written after the day's copy); each day's copy went, since the copy kept before
        // the next restore on the same day holds all of it. The copies name the attachments of
        // rounds 0 to 18, each stored once.
        const QList<BackupCopy> kept = BackupFiles::survey(appDb->backupsFolder());
        QCOMPARE(kept.size(), 10);
        for (const BackupCopy& copy : kept) {
            QCOMPARE(copy.kind, BackupKind::PreRestore);
            for (const BackupCopy& other : kept)
                QVERIFY(&copy == &other || !other.marks.holdsAllOf(copy.marks));
        }
        QCOMPARE(QDir(QDir(appDb->backupsFolder()).filePath(AttachmentStore::folderName())).entryList(QDir::Files).size(), 19);
    }

    // A plain database file from before attachments travelled is restored too.
    void plainOldFileIsRestored()
    {
        test::TestClinic clinic;
        const QString copy = BackupFiles::writeInto(clinic.sql().database(), clinic.folder() + QStringLiteral("/copies"));
        runOn(copy, QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-9', 'قديم');"
                                   "INSERT INTO patient_attachments (dt, patient_id, kind, file_name, stored_path) "
                                   "VALUES ('2024-01-01', (SELECT id FROM patients WHERE code = 'P-9'), 'ملف', 'x.png', '/elsewhere/x.png');"
                                   "PRAGMA user_version = 3"));
        clinic.appDb().restoreFrom(copy);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT stored_path FROM patient_attachments")).toString(),
                 QStringLiteral("/elsewhere/x.png"));
        QCOMPARE(clinic.sql().scalar(QStringLiteral("PRAGMA user_version")).toInt(), AppDb::kSchemaVersion);
    }

    // An older copy is migrated after it is put in place; the replaced file stays in backups/.
    void restoredOlderCopyIsMigrated()
    {
        test::TestClinic clinic;
        const QString copy = BackupFiles::writeInto(clinic.sql().database(), clinic.folder() + QStringLiteral("/copies"));
        runOn(copy, QStringLiteral("PRAGMA user_version = 0"));
        const QByteArray current = fileHash(clinic.appDb().databasePath());
        const QString kept = clinic.appDb().restoreFrom(copy);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("PRAGMA user_version")).toInt(), AppDb::kSchemaVersion);
        QVERIFY(QFileInfo(kept).absolutePath() == QFileInfo(clinic.appDb().backupsFolder()).absoluteFilePath());
        // The copy was migrated before it replaced the clinic, so only the replaced file is kept;
        // the chosen copy itself is left as it was.
        QCOMPARE(BackupFiles::list(clinic.appDb().backupsFolder()), QStringList{kept});
        QCOMPARE(countOf(copy, QStringLiteral("procedures")), countOf(kept, QStringLiteral("procedures")));
        QVERIFY(!current.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_backup_restore.moc"
