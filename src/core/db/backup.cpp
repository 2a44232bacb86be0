#include "core/db/backup.h"

#include "core/db/app_db.h"
#include "core/db/attachment_store.h"
#include "core/db/clinic_copy.h"
#include "core/db/server_attachments.h"
#include "core/db/durable_file.h"
#include "core/db/migrations.h"
#include "core/db/sql.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace clinic {

namespace {

const QString kPrefix = QStringLiteral("clinic-");
const QString kSuffix = QStringLiteral(".db");

QString kindPrefix(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Daily: return kPrefix + QStringLiteral("daily-");
    case BackupKind::PreMigration: return kPrefix + QStringLiteral("pre-migration-");
    case BackupKind::PreRestore: return kPrefix + QStringLiteral("pre-restore-");
    case BackupKind::Damaged: return kPrefix + QStringLiteral("damaged-");
    case BackupKind::Manual: break;
    }
    return kPrefix + QStringLiteral("manual-");
}

BackupKind kindOfName(const QString& fileName)
{
    for (const BackupKind kind : {BackupKind::Daily, BackupKind::PreMigration, BackupKind::PreRestore, BackupKind::Damaged}) {
        if (fileName.startsWith(kindPrefix(kind)))
            return kind;
    }
    return BackupKind::Manual;
}

// A last write this far past the clock is not the clock's drift.
constexpr qint64 kAheadToleranceSecs = 10 * 60;

BackupCopy readCopy(const QFileInfo& file, const QDateTime& now)
{
    BackupCopy copy;
    copy.path = file.absoluteFilePath();
    copy.kind = kindOfName(file.fileName());
    copy.fileTime = file.lastModified();
    static QAtomicInt counter;
    const QString name = QStringLiteral("backup-survey-%1").arg(counter.fetchAndAddRelaxed(1));
    try {
        const Sql sql(openConnection(name, copy.path, true));
        copy.marks = HistoryMarks::of(sql);
        const Row counts = sql.row(QStringLiteral("SELECT (SELECT COUNT(*) FROM patients) AS patients, "
                                                  "(SELECT COUNT(*) FROM visits) + (SELECT COUNT(*) FROM invoices) "
                                                  "+ (SELECT COUNT(*) FROM receipts) AS documents"));
        copy.patients = integer(counts, QStringLiteral("patients"));
        copy.documents = integer(counts, QStringLiteral("documents"));
        copy.readable = true;
    } catch (const ClinicError&) {
        // Damaged, or not a clinic: offered last, and check() says why.
    }
    closeConnection(name);
    if (copy.marks.lastWrite.isValid() && copy.marks.lastWrite.secsTo(now) < -kAheadToleranceSecs)
        copy.clock = BackupCopy::Clock::WrittenAhead;
    return copy;
}

// Marks the copies that hold newer work than a copy of the same line of work whose file or last
// write is later: the clock went back between them.
void markClockTurnedBack(QList<BackupCopy>& copies)
{
    for (BackupCopy& newer : copies) {
        if (newer.clock != BackupCopy::Clock::Fine || !newer.marks.known())
            continue;
        for (const BackupCopy& older : copies) {
            if (older.marks.branch != newer.marks.branch || !older.marks.sameClinicAs(newer.marks)
                || older.marks.generation >= newer.marks.generation)
                continue;
            if (older.fileTime > newer.fileTime || older.marks.lastWrite > newer.marks.lastWrite) {
                newer.clock = BackupCopy::Clock::TimesDisagree;
                break;
            }
        }
    }
}

// The place of a copy in the offer: this clinic's first, then those without marks, then other
// clinics', then unreadable ones.
int groupOf(const BackupCopy& copy, const QString& clinicId)
{
    if (!copy.readable)
        return 3;
    if (!copy.marks.known())
        return 1;
    return clinicId.isEmpty() || copy.marks.clinicId == clinicId ? 0 : 2;
}

QString uniqueConnectionName(const char* purpose)
{
    static QAtomicInt counter;
    return QStringLiteral("backup-%1-%2").arg(QLatin1String(purpose)).arg(counter.fetchAndAddRelaxed(1));
}

// A copy just written by VACUUM INTO takes the source's journal mode; it is turned to a rollback
// journal so that the copy is one self-contained file, readable from a read-only medium. Returns
// the attachments the copy names.
QStringList settleCopy(const QString& path)
{
    const QString name = uniqueConnectionName("settle");
    QStringList attachments;
    try {
        const Sql sql(openConnection(name, path));
        sql.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (sql.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'patient_attachments'")).isValid())
            attachments = AttachmentStore::namedBy(sql);
    } catch (...) {
        closeConnection(name);
        throw;
    }
    closeConnection(name);
    return attachments;
}

// A server's clinic written as a file clinic at `path`: its rows, read in one snapshot, put into a
// new clinic of this program's schema, which is then written out as every copy is.
void writeServerCopy(const QSqlDatabase& server, const QString& path)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ClinicError(FailureKind::FolderUnwritable, QStringLiteral("cannot create a temporary folder"));
    AppDb file(dir.path());
    const QSqlDatabase fileDb = file.open();
    const Sql from(server);
    from.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    const auto endSnapshot = qScopeGuard([&] { QSqlQuery(server).exec(QStringLiteral("ROLLBACK")); });
    {
        Transaction tx(fileDb);
        ClinicCopy::serverToFile(from, Sql(fileDb));
        tx.commit();
    }
    Sql(fileDb).exec(QStringLiteral("VACUUM INTO ?"), {path});
}

// A folder that cannot take the copy is named as such, not as "the database file".
[[noreturn]] void rethrowNamingTheFolder(const DbError& error, const QString& folder)
{
    const FailureKind kind = error.kind();
    if (kind == FailureKind::CannotOpen || kind == FailureKind::ReadOnly)
        throw ClinicError(FailureKind::FolderUnwritable,
                          QStringLiteral("cannot write in the folder %1: %2").arg(QDir::toNativeSeparators(folder), error.message()));
    throw error;
}

} // namespace

QString BackupFiles::fileNameFor(BackupKind kind, const QDateTime& when)
{
    return kindPrefix(kind) + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + kSuffix;
}

QString BackupFiles::freePathIn(const QString& folder, BackupKind kind, const QDateTime& when)
{
    // "-2", "-3", ... when that second is taken, by a copy, one being written, or the journal or
    // log of a file set aside.
    const QDir dir(folder);
    const QString base = fileNameFor(kind, when);
    const auto taken = [&dir](const QString& name) {
        for (const char* side : {"", ".part", "-journal", "-wal", "-shm"}) {
            if (dir.exists(name + QLatin1String(side)))
                return true;
        }
        return false;
    };
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = base.chopped(kSuffix.size()) + QStringLiteral("-%1").arg(n) + kSuffix;
    return dir.filePath(name);
}

QString BackupFiles::writeInto(const QSqlDatabase& db, const QString& folder, const QDateTime& when, BackupKind kind)
{
    if (!QDir().mkpath(folder))
        throw ClinicError(FailureKind::FolderUnwritable,
                          QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    const QString written = writeAs(db, freePathIn(folder, kind, when));
    // Only the clinic's own backups folder is rotated: a folder the administrator chose (a USB
    // stick a nightly --backup fills) keeps every copy written there.
    const QString ownFolder = QFileInfo(QFileInfo(db.databaseName()).absolutePath() + QStringLiteral("/backups"))
                                  .canonicalFilePath();
    if (QFileInfo(folder).canonicalFilePath() == ownFolder)
        rotate(folder, written);
    return written;
}

QString BackupFiles::writeAs(const QSqlDatabase& db, const QString& file)
{
    if (QFileInfo::exists(file))
        throw ClinicError(FailureKind::Refused, QStringLiteral("%1 exists already").arg(file));
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    const QString partial = path + QStringLiteral(".part");
    const bool onServer = Dialect::of(db).onServer();
    const QString dataFolder = onServer ? ServerAttachments::cacheFolder(db) : QFileInfo(db.databaseName()).absolutePath();
    QFile::remove(partial);
    try {
        try {
            // The path is bound as a value: a folder name never becomes part of the statement.
            if (Dialect::of(db).onServer())
                writeServerCopy(db, partial);
            else
                Sql(db).exec(QStringLiteral("VACUUM INTO ?"), {partial});
        } catch (const DbError& error) {
            rethrowNamingTheFolder(error, folder);
        }
        const QStringList attachments = settleCopy(partial);
        if (onServer)
            ServerAttachments::fetchMissing(Sql(db), attachments, dataFolder);
        // The attachments first: a copy that is there has its files beside it.
        AttachmentStore::copyMissing(attachments, dataFolder, folder);
        syncFile(partial);
        renameOver(partial, path);
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw;
    }
    syncFolder(folder);
    return path;
}

QList<BackupCopy> BackupFiles::survey(const QString& folder, const QString& clinicId, const QDateTime& now)
{
    QList<BackupCopy> copies;
    for (const QFileInfo& file : QDir(folder).entryInfoList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files))
        copies << readCopy(file, now);
    markClockTurnedBack(copies);
    std::sort(copies.begin(), copies.end(), [&clinicId](const BackupCopy& a, const BackupCopy& b) {
        const int groupA = groupOf(a, clinicId);
        const int groupB = groupOf(b, clinicId);
        if (groupA != groupB)
            return groupA < groupB;
        // Copies without marks carry no other hint of their age than the file's time.
        if (groupA != 1) {
            if (a.marks.generation != b.marks.generation)
                return a.marks.generation > b.marks.generation;
            if (a.marks.lastWrite != b.marks.lastWrite)
                return a.marks.lastWrite > b.marks.lastWrite;
        }
        return a.fileTime != b.fileTime ? a.fileTime > b.fileTime : a.path > b.path;
    });
    return copies;
}

BackupCopy BackupFiles::read(const QString& path, const QDateTime& now)
{
    return readCopy(QFileInfo(path), now);
}

QStringList BackupFiles::list(const QString& folder)
{
    QStringList paths;
    for (const BackupCopy& copy : survey(folder))
        paths << copy.path;
    return paths;
}

QStringList BackupFiles::list(const QString& folder, BackupKind kind)
{
    QStringList paths;
    for (const BackupCopy& copy : survey(folder)) {
        if (copy.kind == kind)
            paths << copy.path;
    }
    return paths;
}

QString BackupFiles::newest(const QString& folder)
{
    const QStringList all = list(folder);
    return all.isEmpty() ? QString() : all.first();
}

BackupCopy BackupFiles::newestUsable(const QString& folder, const QString& clinicId)
{
    for (const BackupCopy& copy : survey(folder, clinicId)) {
        if (!clinicId.isEmpty() && copy.marks.known() && copy.marks.clinicId != clinicId)
            continue;
        try {
            check(copy.path);
            return copy;
        } catch (const ClinicError&) {
            // A damaged or foreign copy is passed over for the next one.
        }
    }
    return BackupCopy();
}

QString BackupFiles::writeDaily(const QSqlDatabase& db, const QString& folder, const QDateTime& now)
{
    const QString today = fileNameFor(BackupKind::Daily, now).left(kindPrefix(BackupKind::Daily).size() + 8);
    for (const QString& name : QDir(folder).entryList({today + QStringLiteral("*") + kSuffix}, QDir::Files)) {
        if (name.startsWith(today))
            return QString();
    }
    const QString written = writeInto(db, folder, now, BackupKind::Daily);
    rotate(folder, written);
    return written;
}

void BackupFiles::rotate(const QString& folder, const QString& spare)
{
    const QString spared = spare.isEmpty() ? QString() : QFileInfo(spare).absoluteFilePath();
    QList<BackupCopy> copies = survey(folder);
    // Only copies whose work can be told apart: every other one may be the only one of its work.
    copies.removeIf([](const BackupCopy& copy) { return !copy.readable || !copy.marks.known() || copy.kind == BackupKind::Damaged; });
    // The copy just written first, then from the newest work back (survey's order).
    std::stable_partition(copies.begin(), copies.end(), [&spared](const BackupCopy& copy) { return copy.path == spared; });

    QList<HistoryMarks> kept;
    QHash<QString, QSet<QString>> daysOf;     // per clinic, the days and months already kept
    QHash<QString, QSet<QString>> monthsOf;
    for (const BackupCopy& copy : copies) {
        const HistoryMarks& marks = copy.marks;
        const bool held = std::any_of(kept.cbegin(), kept.cend(), [&marks](const HistoryMarks& k) { return k.holdsAllOf(marks); });
        const bool same = held && std::any_of(kept.cbegin(), kept.cend(), [&marks](const HistoryMarks& k) { return k.sameContentAs(marks); });
        const QDate day = marks.lastWrite.isValid() ? marks.lastWrite.toLocalTime().date() : QDate();
        QSet<QString>& days = daysOf[marks.clinicId];
        QSet<QString>& months = monthsOf[marks.clinicId];
        const QString dayKey = day.toString(Qt::ISODate);
        const QString monthKey = day.toString(QStringLiteral("yyyy-MM"));
        const bool newDay = day.isValid() && !days.contains(dayKey) && days.size() < kKeptDays;
        const bool newMonth = day.isValid() && !months.contains(monthKey) && months.size() < kKeptMonths;
        if (copy.path == spared || !held || (!same && (newDay || newMonth))) {
            if (newDay)
                days.insert(dayKey);
            if (newMonth)
                months.insert(monthKey);
            kept << marks;
        } else {
            QFile::remove(copy.path);
        }
    }
}

bool BackupFiles::restoreWouldReplace(const QString& databasePath, const QString& source)
{
    const QFileInfo chosen(source);
    const QString incoming = databasePath + QStringLiteral(".restore");
    for (const QString& file : {databasePath, incoming}) {
        for (const char* side : {"", "-journal", "-wal", "-shm", ".part"}) {
            const QFileInfo replaced(file + QLatin1String(side));
            if (chosen.absoluteFilePath() == replaced.absoluteFilePath()
                || (chosen.exists() && replaced.exists() && chosen.canonicalFilePath() == replaced.canonicalFilePath()))
                return true;
        }
    }
    return false;
}

void BackupFiles::check(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw ClinicError(FailureKind::FileMissing, QStringLiteral("no file at %1").arg(path));
    const QString name = uniqueConnectionName("check");
    try {
        check(Sql(openConnection(name, path, true)), path);
    } catch (...) {
        closeConnection(name);
        throw;
    }
    closeConnection(name);
}

void BackupFiles::check(const Sql& sql, const QString& path)
{
    const Rows result = sql.rows(QStringLiteral("PRAGMA integrity_check"));
    if (result.size() != 1 || result.first().first().toString() != QLatin1String("ok"))
        throw ClinicError(FailureKind::Corrupt, QStringLiteral("the integrity check of %1 failed").arg(path));
    QSet<QString> tables;
    for (const Row& r : sql.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        tables.insert(text(r, QStringLiteral("name")));
    for (const QString& table : seedTableNames()) {
        if (!tables.contains(table))
            throw ClinicError(FailureKind::MissingTables, QStringLiteral("%1 has no table %2").arg(path, table));
    }
    if (sql.scalar(QStringLiteral("PRAGMA user_version")).toInt() > kSchemaVersion)
        throw ClinicError(FailureKind::NewerVersion, QStringLiteral("%1 was made by a newer version").arg(path));
}

} // namespace clinic
