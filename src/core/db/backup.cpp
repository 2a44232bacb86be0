#include "core/db/backup.h"

#include "core/db/migrations.h"
#include "core/db/sql.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <filesystem>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace clinic {

namespace {

const QString kPrefix = QStringLiteral("clinic-");
const QString kSuffix = QStringLiteral(".db");

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("backup-check-%1").arg(counter.fetchAndAddRelaxed(1));
}

// VACUUM INTO leaves the copy unsynced; a backup must be on the disk before it counts.
void flushToDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw ClinicError(FailureKind::Io, QStringLiteral("cannot reopen %1 to flush it").arg(path));
#ifdef Q_OS_WIN
    const int synced = ::_commit(file.handle());
#else
    const int synced = ::fsync(file.handle());
#endif
    if (synced != 0)
        throw ClinicError(FailureKind::Io, QStringLiteral("cannot flush %1").arg(path));
}

void renameInto(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdWString()), std::filesystem::path(to.toStdWString()), error);
    if (error)
        throw ClinicError(FailureKind::Io, QStringLiteral("cannot rename %1: %2").arg(from, QString::fromStdString(error.message())));
}

// The target file for a folder: the name of `when`, "-2", "-3", ... when that second is taken.
QString freeNameIn(const QDir& folder, const QDateTime& when)
{
    const QString base = BackupFiles::fileNameFor(when);
    QString name = base;
    for (int n = 2; folder.exists(name); ++n)
        name = base.chopped(kSuffix.size()) + QStringLiteral("-%1").arg(n) + kSuffix;
    return folder.filePath(name);
}

} // namespace

QString BackupFiles::fileNameFor(const QDateTime& when)
{
    return kPrefix + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + kSuffix;
}

QString BackupFiles::writeInto(const QSqlDatabase& db, const QString& folder, const QDateTime& when)
{
    if (!QDir().mkpath(folder))
        throw ClinicError(FailureKind::FolderUnwritable, QStringLiteral("cannot create the folder %1").arg(folder));
    return writeAs(db, freeNameIn(QDir(folder), when));
}

QString BackupFiles::writeAs(const QSqlDatabase& db, const QString& file)
{
    if (QFileInfo::exists(file))
        throw ClinicError(FailureKind::Refused, QStringLiteral("%1 exists already").arg(file));
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        // The path is bound as a value: a folder name never becomes part of the statement.
        Sql(db).exec(QStringLiteral("VACUUM INTO ?"), {partial});
        flushToDisk(partial);
        renameInto(partial, path);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    return path;
}

QStringList BackupFiles::list(const QString& folder)
{
    QStringList names = QDir(folder).entryList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name | QDir::Reversed);
    QStringList paths;
    for (const QString& name : names)
        paths << QDir(folder).filePath(name);
    return paths;
}

QString BackupFiles::newest(const QString& folder)
{
    const QStringList all = list(folder);
    return all.isEmpty() ? QString() : all.first();
}

QString BackupFiles::writeDaily(const QSqlDatabase& db, const QString& folder, const QDateTime& now, int keep)
{
    const QString today = kPrefix + now.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
    for (const QString& path : list(folder)) {
        if (QFileInfo(path).fileName().startsWith(today))
            return QString();
    }
    const QString written = writeInto(db, folder, now);
    const QStringList all = list(folder);
    for (qsizetype i = keep; i < all.size(); ++i)
        QFile::remove(all.at(i));
    return written;
}

void BackupFiles::check(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw ClinicError(FailureKind::FileMissing, QStringLiteral("no file at %1").arg(path));
    const QString name = uniqueConnectionName();
    try {
        const Sql sql(openConnection(name, path, true));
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
    } catch (...) {
        closeConnection(name);
        throw;
    }
    closeConnection(name);
}

} // namespace clinic
