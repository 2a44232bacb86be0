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

QString uniqueConnectionName(const char* purpose)
{
    static QAtomicInt counter;
    return QStringLiteral("backup-%1-%2").arg(QLatin1String(purpose)).arg(counter.fetchAndAddRelaxed(1));
}

QStringList newestFirst(const QDir& folder, const QString& pattern)
{
    QFileInfoList files = folder.entryInfoList({pattern}, QDir::Files);
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        return ta != tb ? ta > tb : a.fileName() > b.fileName();
    });
    QStringList paths;
    for (const QFileInfo& file : files)
        paths << file.absoluteFilePath();
    return paths;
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
    // "-2", "-3", ... when that second is taken.
    const QDir dir(folder);
    const QString base = fileNameFor(kind, when);
    QString name = base;
    for (int n = 2; dir.exists(name) || dir.exists(name + QStringLiteral(".part")); ++n)
        name = base.chopped(kSuffix.size()) + QStringLiteral("-%1").arg(n) + kSuffix;
    return dir.filePath(name);
}

QString BackupFiles::writeInto(const QSqlDatabase& db, const QString& folder, const QDateTime& when, BackupKind kind)
{
    if (!QDir().mkpath(folder))
        throw ClinicError(FailureKind::FolderUnwritable,
                          QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    const QString written = writeAs(db, freePathIn(folder, kind, when));
    // The day's copies are rotated by writeDaily, which decides how many; a damaged file never.
    // Only the clinic's own backups folder is rotated: a folder the administrator chose (a USB
    // stick a nightly --backup fills) keeps every copy written there.
    const QString ownFolder = QFileInfo(QFileInfo(db.databaseName()).absolutePath() + QStringLiteral("/backups"))
                                  .canonicalFilePath();
    if (kind != BackupKind::Daily && kind != BackupKind::Damaged && QFileInfo(folder).canonicalFilePath() == ownFolder)
        rotate(folder, kind, kKeptOfOtherKinds, written);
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

QStringList BackupFiles::list(const QString& folder)
{
    return newestFirst(QDir(folder), kPrefix + QStringLiteral("*") + kSuffix);
}

QStringList BackupFiles::list(const QString& folder, BackupKind kind)
{
    return newestFirst(QDir(folder), kindPrefix(kind) + QStringLiteral("*") + kSuffix);
}

QString BackupFiles::newest(const QString& folder)
{
    const QStringList all = list(folder);
    return all.isEmpty() ? QString() : all.first();
}

QString BackupFiles::newestUsable(const QString& folder)
{
    for (const QString& path : list(folder)) {
        try {
            check(path);
            return path;
        } catch (const ClinicError&) {
            // A damaged or foreign copy is passed over for the next one.
        }
    }
    return QString();
}

QString BackupFiles::writeDaily(const QSqlDatabase& db, const QString& folder, const QDateTime& now, int keep)
{
    const QString today = fileNameFor(BackupKind::Daily, now).left(kindPrefix(BackupKind::Daily).size() + 8);
    for (const QString& path : list(folder, BackupKind::Daily)) {
        if (QFileInfo(path).fileName().startsWith(today))
            return QString();
    }
    const QString written = writeInto(db, folder, now, BackupKind::Daily);
    rotate(folder, BackupKind::Daily, keep, written);
    return written;
}

void BackupFiles::rotate(const QString& folder, BackupKind kind, int keep, const QString& spare)
{
    QStringList all = list(folder, kind);
    const QString spared = spare.isEmpty() ? QString() : QFileInfo(spare).absoluteFilePath();
    if (all.removeAll(spared) > 0)
        --keep;
    for (qsizetype i = std::max(keep, 0); i < all.size(); ++i)
        QFile::remove(all.at(i));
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
