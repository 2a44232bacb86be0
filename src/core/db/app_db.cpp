#include "core/db/app_db.h"

#include "core/auth/password_key.h"
#include "core/db/backup.h"
#include "core/db/sql.h"
#include "core/format/format.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>

namespace clinic {

namespace {

const char* const kFolderName = "doriro_clinic";
const char* const kFileName = "clinic.db";

QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("clinic-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

AppDb& AppDb::instance()
{
    static AppDb db(defaultFolder());
    return db;
}

QString AppDb::defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QString::fromLatin1(kFolderName));
}

AppDb::AppDb(QString folder)
    : folder_(std::move(folder)), connectionName_(newConnectionName()),
      seedPath_(QStringLiteral(":/assets/db/clinic.db"))
{
}

AppDb::~AppDb()
{
    closeConnection(connectionName_);
}

QString AppDb::databasePath() const
{
    return QDir(folder_).filePath(QString::fromLatin1(kFileName));
}

QString AppDb::backupsFolder() const
{
    return QDir(folder_).filePath(QStringLiteral("backups"));
}

bool AppDb::copySeedIfMissing() const
{
    if (!QDir().mkpath(folder_))
        throw AppDbError(FailureKind::FolderUnwritable,
                         QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder_)));
    const QString path = databasePath();
    if (QFileInfo::exists(path))
        return false;

    QFile seed(seedPath_);
    if (!seed.open(QIODevice::ReadOnly))
        throw AppDbError(FailureKind::SeedUnreadable,
                         QStringLiteral("cannot read the seed database %1: %2").arg(seedPath_, seed.errorString()));
    const QByteArray bytes = seed.readAll();

    // Written beside the target and renamed into place, so that an interrupted copy never
    // leaves a truncated database behind.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw AppDbError(FailureKind::ReadOnly,
                         QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), out.errorString()));
    return true;
}

QSqlDatabase AppDb::open()
{
    if (open_)
        return QSqlDatabase::database(connectionName_, false);

    const bool fresh = copySeedIfMissing();
    QSqlDatabase db = openConnection(connectionName_, databasePath());
    try {
        const Sql sql(db);
        // Nothing is written before these checks: a refused file stays as it was, byte for byte.
        const int version = sql.scalar(QStringLiteral("PRAGMA user_version")).toInt();
        if (version > kSchemaVersion)
            throw AppDbError(FailureKind::NewerVersion,
                             QStringLiteral("the database has version %1, newer than this program's %2")
                                 .arg(version)
                                 .arg(kSchemaVersion));
        const QString check = sql.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok"))
            throw AppDbError(FailureKind::Corrupt, QStringLiteral("quick check failed: %1").arg(check));
        // A file just copied from the seed holds nothing to lose.
        if (version < kSchemaVersion && !fresh)
            BackupFiles::writeInto(db, backupsFolder());
        runMigrations(db, version);
    } catch (...) {
        db.close();
        throw;
    }
    open_ = true;
    return db;
}

void AppDb::runMigrations(QSqlDatabase& db, int fromVersion) const
{
    const Sql sql(db);
    // BEGIN IMMEDIATE is also the first write: a read-only file fails here with its kind.
    Transaction tx(db);
    int reached = fromVersion;
    for (const MigrationStep& step : kMigrationSteps) {
        if (step.version <= reached)
            continue;
        step.apply(sql);
        reached = step.version;
    }
    ensureAdminAccount(db);
    if (reached != fromVersion)
        sql.exec(QStringLiteral("PRAGMA user_version = %1").arg(reached));
    tx.commit();
}

void AppDb::ensureAdminAccount(const QSqlDatabase& db) const
{
    const Sql sql(db);
    // The key is derived only when the account is really missing: hashing costs time and
    // memory on every start otherwise, and INSERT OR IGNORE would discard it anyway.
    const bool hasAdmin = sql.scalar(QStringLiteral("SELECT 1 FROM app_users WHERE username = 'admin'")).isValid();
    if (hasAdmin)
        return;
    // A password too short to be accepted later is not taken either: the first start asks.
    const QString key = isLongEnoughPassword(initialAdminPassword_) ? passwordKey(initialAdminPassword_)
                                                                   : unusablePasswordKey();
    sql.exec(QStringLiteral("INSERT OR IGNORE INTO app_users "
                            "(username, password_key, full_name, role, is_active, created_at) "
                            "VALUES ('admin', ?, 'مدير النظام', 'admin', 1, ?)"),
             {key, nowIso()});
}

QString AppDb::keepCurrentFile()
{
    const QString path = databasePath();
    if (!QFileInfo::exists(path))
        return QString();
    if (open_)
        return BackupFiles::writeInto(QSqlDatabase::database(connectionName_, false), backupsFolder());
    // Not open here: the application holds the instance lock, so nothing else writes the file.
    // A file too damaged to be read through SQLite is kept as it is.
    const QString name = connectionName_ + QStringLiteral("-keep");
    try {
        const QString kept = BackupFiles::writeInto(openConnection(name, path, true), backupsFolder());
        closeConnection(name);
        return kept;
    } catch (const ClinicError&) {
        closeConnection(name);
    }
    QDir().mkpath(backupsFolder());
    const QString kept = QDir(backupsFolder()).filePath(BackupFiles::fileNameFor(QDateTime::currentDateTime()));
    if (!QFile::copy(path, kept))
        throw AppDbError(FailureKind::Io, QStringLiteral("cannot keep a copy of %1").arg(path));
    return kept;
}

QString AppDb::restoreFrom(const QString& source)
{
    BackupFiles::check(source);
    const QString kept = keepCurrentFile();

    // The chosen copy is written beside the database and renamed over it: the file is always
    // either the old one or the whole new one.
    const QString path = databasePath();
    const QString incoming = path + QStringLiteral(".restore");
    QFile::remove(incoming);
    if (!QFile::copy(source, incoming))
        throw AppDbError(FailureKind::Io, QStringLiteral("cannot copy %1").arg(source));
    if (open_) {
        QSqlDatabase::database(connectionName_, false).close();
        open_ = false;
    }
    // A journal left by the old file must never be played back into the new one.
    QFile::remove(path + QStringLiteral("-journal"));
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(incoming.toStdWString()), std::filesystem::path(path.toStdWString()), error);
    if (error) {
        QFile::remove(incoming);
        // The old file is still in place: work goes on with it.
        const AppDbError failure(FailureKind::Io, QStringLiteral("cannot put the copy in place: %1")
                                                      .arg(QString::fromStdString(error.message())));
        open();
        throw failure;
    }
    open();
    return kept;
}

} // namespace clinic
