#include "core/db/app_db.h"

#include "core/auth/password_key.h"
#include "core/db/backup.h"
#include "core/db/attachment_store.h"
#include "core/db/clinic_copy.h"
#include "core/db/server_attachments.h"
#include "core/db/durable_file.h"
#include "core/db/history_marks.h"
#include "core/db/sql.h"
#include "core/format/format.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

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

const QStringList kSideFiles = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const QString& side : kSideFiles)
        QFile::remove(path + side);
}

// The journal or log of a clinic's file that is gone belongs to no file: SQLite would play it into
// whatever file takes the name next, a new clinic or a restored copy. They are kept in the backups
// folder under the name a damaged file's would have, and the place is left clear.
void setAsideOrphanedSideFiles(const QString& path, const QString& backupsFolder)
{
    if (QFileInfo::exists(path))
        return;
    QString kept;
    for (const QString& side : kSideFiles) {
        if (!QFileInfo::exists(path + side))
            continue;
        if (kept.isEmpty()) {
            if (!QDir().mkpath(backupsFolder))
                throw AppDbError(FailureKind::FolderUnwritable,
                                 QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(backupsFolder)));
            kept = BackupFiles::freePathIn(backupsFolder, BackupKind::Damaged, QDateTime::currentDateTime());
        }
        renameOver(path + side, kept + side);
    }
    if (!kept.isEmpty())
        syncFolder(backupsFolder);
}

// Every table's columns.
using Columns = QHash<QString, QSet<QString>>;

Columns columnsOf(const Sql& sql)
{
    Columns columns;
    for (const QString& table : sql.dialect().tables(sql)) {
        const QStringList names = sql.dialect().columns(sql, table);
        columns.insert(table, QSet<QString>(names.cbegin(), names.cend()));
    }
    return columns;
}

// The bundled seed as a file of its own, which SQLite can open.
class SeedFile {
public:
    explicit SeedFile(const QString& seedPath)
    {
        path_ = dir_.filePath(QStringLiteral("seed.db"));
        if (!dir_.isValid() || !QFile::copy(seedPath, path_)
            || !QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner))
            throw AppDbError(FailureKind::SeedUnreadable, QStringLiteral("cannot copy the seed database %1").arg(seedPath));
    }
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

void runSteps(const Sql& sql, int fromVersion)
{
    for (const MigrationStep& step : kMigrationSteps) {
        if (step.version > fromVersion)
            step.apply(sql);
    }
}

// The columns the program reads: those of a new clinic's file, the seed brought up to date.
const Columns& requiredColumns(const QString& seedPath)
{
    static QHash<QString, Columns> known;
    const auto found = known.constFind(seedPath);
    if (found != known.cend())
        return *found;
    const SeedFile seed(seedPath);
    const QString name = newConnectionName() + QStringLiteral("-reference");
    Columns columns;
    try {
        const QSqlDatabase db = openConnection(name, seed.path());
        const Sql sql(db);
        Transaction tx(db);
        runSteps(sql, sql.dialect().schemaVersion(sql));
        columns = columnsOf(sql);
    } catch (...) {
        closeConnection(name);
        throw;
    }
    closeConnection(name);
    return *known.insert(seedPath, columns);
}

// The columns the program reads that the file lacks ("invoices.patient_id, ..."); "" when none.
QString missingColumns(const Sql& sql, const QString& seedPath)
{
    const Columns present = columnsOf(sql);
    const Columns& required = requiredColumns(seedPath);
    QStringList missing;
    for (auto table = required.cbegin(); table != required.cend(); ++table) {
        for (const QString& column : table.value() - present.value(table.key()))
            missing << table.key() + QLatin1Char('.') + column;
    }
    missing.sort();
    return missing.join(QStringLiteral(", "));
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
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

void AppDb::close()
{
    if (!QSqlDatabase::contains(connectionName_))
        return;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isOpen()) {
        // Leaves one self-contained file; a failure leaves the log, which the next open plays back.
        if (!onServer_)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    open_ = false;
}

bool AppDb::hasDatabaseFile() const
{
    return QFileInfo::exists(databasePath());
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
    setAsideOrphanedSideFiles(path, backupsFolder());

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
    QSqlDatabase db = onServer_ ? openServer() : openFile();
    open_ = true;
    return db;
}

QSqlDatabase AppDb::openServer()
{
    QSqlDatabase db = server_.open(connectionName_);
    try {
        const Sql sql(db);
        const Dialect& dialect = sql.dialect();
        // Nothing is written before these checks: a refused database stays as it was.
        const int version = dialect.schemaVersion(sql);
        if (version > kSchemaVersion)
            throw AppDbError(FailureKind::NewerVersion,
                             QStringLiteral("the clinic on the server has version %1, newer than this program's %2")
                                 .arg(version)
                                 .arg(kSchemaVersion));
        if (version == 0 && !dialect.tables(sql).isEmpty())
            throw AppDbError(FailureKind::MissingTables,
                             QStringLiteral("the server's database holds tables of something else than a clinic"));
        if (version > 0 && version < kSchemaVersion)
            BackupFiles::writeInto(db, backupsFolder(), QDateTime::currentDateTime(), BackupKind::PreMigration);
        runMigrations(db, version);
        const QString lacking = missingColumns(sql, seedPath_);
        if (!lacking.isEmpty())
            throw AppDbError(FailureKind::Corrupt, QStringLiteral("the clinic on the server lacks the columns %1").arg(lacking));
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

void AppDb::createOnServer(const QSqlDatabase& db)
{
    const Sql sql(db);
    sql.dialect().prepareNewClinic(sql);
    const SeedFile seed(seedPath_);
    const QString name = connectionName_ + QStringLiteral("-seed");
    try {
        ClinicCopy::fileToServer(Sql(openConnection(name, seed.path(), true)), sql);
    } catch (...) {
        closeConnection(name);
        throw;
    }
    closeConnection(name);
}

QMap<QString, ClinicCopy::Figures> AppDb::copyToServer(const ServerTarget& target)
{
    const Sql file(open());
    const QString name = connectionName_ + QStringLiteral("-copy");
    QMap<QString, ClinicCopy::Figures> figures;
    try {
        const QSqlDatabase serverDb = target.open(name);
        const Sql server(serverDb);
        if (server.dialect().schemaVersion(server) != 0 || !server.dialect().tables(server).isEmpty())
            throw AppDbError(FailureKind::Refused, QStringLiteral("the server's database is not empty; a clinic is copied into a new one"));
        Transaction tx(serverDb);
        server.dialect().prepareNewClinic(server);
        ClinicCopy::fileToServer(file, server);
        server.dialect().setSchemaVersion(server, file.dialect().schemaVersion(file));
        server.dialect().announceWrites(server);
        // The server's clinic is the same clinic at the same point of its history.
        HistoryMarks::markWrites(server);
        HistoryMarks::carryCount(file, server);
        // The attached files go with their records; one missing from the folder stays missing.
        for (const QString& path : AttachmentStore::namedBy(file)) {
            const QString local = AttachmentStore::resolve(folder_, path);
            if (QFileInfo(local).isFile())
                ServerAttachments::store(server, path, local);
        }
        const QStringList tables = ClinicCopy::tablesInFileOrder(file);
        figures = ClinicCopy::figures(file, tables);
        const auto copied = ClinicCopy::figures(server, tables);
        for (const QString& table : tables) {
            if (!(copied.value(table) == figures.value(table)))
                throw AppDbError(FailureKind::Corrupt,
                                 QStringLiteral("the copy of %1 differs: %2 rows on the server, %3 in the file")
                                     .arg(table)
                                     .arg(copied.value(table).rows)
                                     .arg(figures.value(table).rows));
        }
        tx.commit();
    } catch (...) {
        closeConnection(name);
        throw;
    }
    closeConnection(name);
    return figures;
}

QSqlDatabase AppDb::openFile()
{
    const bool fresh = copySeedIfMissing();
    QSqlDatabase db = openConnection(connectionName_, databasePath());
    try {
        const Sql sql(db);
        // Nothing is written before these checks: a refused file stays as it was, byte for byte.
        const int version = sql.dialect().schemaVersion(sql);
        if (version > kSchemaVersion)
            throw AppDbError(FailureKind::NewerVersion,
                             QStringLiteral("the database has version %1, newer than this program's %2")
                                 .arg(version)
                                 .arg(kSchemaVersion));
        // The check reads every page of the file: through a small cache, so that it does not fill
        // the connection's large one (64 MB of the program's memory) with pages no list asked for.
        sql.exec(QStringLiteral("PRAGMA cache_size = -2048"));
        const QString check = sql.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        configureConnection(db);
        if (check != QLatin1String("ok"))
            throw AppDbError(FailureKind::Corrupt, QStringLiteral("quick check failed: %1").arg(check));
        // An empty or tableless file is what an interrupted copy leaves: damaged, not a new clinic.
        const int seedTables = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('%1')")
                                              .arg(seedTableNames().join(QStringLiteral("', '"))))
                                   .toInt();
        if (seedTables != seedTableNames().size())
            throw AppDbError(FailureKind::Corrupt, QStringLiteral("the database is empty or lacks the clinic's tables"));
        // A file just copied from the seed holds nothing to lose.
        if (version < kSchemaVersion && !fresh)
            BackupFiles::writeInto(db, backupsFolder(), QDateTime::currentDateTime(), BackupKind::PreMigration);
        runMigrations(db, version);
        // A file the program cannot work on (a foreign copy put in place by hand) is damaged.
        const QString lacking = missingColumns(sql, seedPath_);
        if (!lacking.isEmpty())
            throw AppDbError(FailureKind::Corrupt, QStringLiteral("the database lacks the columns %1").arg(lacking));
        // Readers (a backup) then never hold up a save; set once, it stays with the file.
        if (sql.scalar(QStringLiteral("PRAGMA journal_mode")).toString() != QLatin1String("wal"))
            sql.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        rememberClinic(folder_, HistoryMarks::of(sql).clinicId);
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

void AppDb::runMigrations(const QSqlDatabase& db, int fromVersion)
{
    const Sql sql(db);
    // On the file, BEGIN IMMEDIATE is also the first write: a read-only file fails here with its
    // kind.
    Transaction tx(db);
    int version = fromVersion;
    if (sql.dialect().onServer()) {
        // One workstation migrates; the others wait here and find the work done.
        sql.dialect().serialiseMigrations(sql);
        version = sql.dialect().schemaVersion(sql);
        if (version > kSchemaVersion)
            throw AppDbError(FailureKind::NewerVersion, QStringLiteral("the clinic on the server was migrated by a newer version"));
        if (version == 0)
            createOnServer(db);
    }
    runSteps(sql, version);
    ensureAdminAccount(db);
    if (version < kSchemaVersion) {
        sql.dialect().setSchemaVersion(sql, kSchemaVersion);
        sql.dialect().announceWrites(sql);
        // The marks cover the tables that the steps added.
        HistoryMarks::markWrites(sql);
    }
    tx.commit();
    // The account exists: the installation's password is needed no more.
    initialAdminPassword_.fill(QChar(0));
    initialAdminPassword_.clear();
}

void AppDb::ensureAdminAccount(const QSqlDatabase& db)
{
    const Sql sql(db);
    // The key is derived only when the account is really missing: hashing costs time and
    // memory on every start otherwise, and INSERT OR IGNORE would discard it anyway.
    const bool hasAdmin = sql.scalar(QStringLiteral("SELECT 1 FROM app_users WHERE username = 'admin'")).isValid();
    if (!hasAdmin) {
        // A password too short to be accepted later is not taken either: the first start asks.
        const QString key = isLongEnoughPassword(initialAdminPassword_) ? passwordKey(initialAdminPassword_)
                                                                       : unusablePasswordKey();
        sql.exec(sql.dialect().insertOrIgnore(QStringLiteral("app_users (username, password_key, full_name, role, is_active, created_at)"),
                                              QStringLiteral("('admin', ?, 'مدير النظام', 'admin', 1, ?)")),
                 {key, sql.now()});
    }
}

void AppDb::copyIntoDataFolder(const QString& source, const QString& incoming) const
{
    // The copy is read through the connection that checked it, so what was checked is what is
    // copied: a log beside the source is read with it, a hot journal makes the check fail.
    if (!QFileInfo(source).isFile())
        throw ClinicError(FailureKind::FileMissing, QStringLiteral("no file at %1").arg(source));
    const QString name = connectionName_ + QStringLiteral("-source");
    removeWithSideFiles(incoming);
    try {
        const QSqlDatabase db = openConnection(name, source, true);
        BackupFiles::check(Sql(db), source);
        BackupFiles::writeAs(db, incoming);
    } catch (...) {
        closeConnection(name);
        removeWithSideFiles(incoming);
        throw;
    }
    closeConnection(name);
}

void AppDb::proveAsClinic(const QString& incoming)
{
    const QString name = connectionName_ + QStringLiteral("-incoming");
    try {
        const QSqlDatabase db = openConnection(name, incoming);
        const Sql sql(db);
        runMigrations(db, sql.dialect().schemaVersion(sql));
        const QString lacking = missingColumns(sql, seedPath_);
        if (!lacking.isEmpty())
            throw AppDbError(FailureKind::MissingTables, QStringLiteral("the copy lacks the columns %1").arg(lacking));
        const QString check = sql.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok"))
            throw AppDbError(FailureKind::Corrupt, QStringLiteral("quick check of the migrated copy failed: %1").arg(check));
        // Work done from here on grows apart from whatever followed the copy's state.
        HistoryMarks::startBranch(sql);
    } catch (...) {
        closeConnection(name);
        throw;
    }
    closeConnection(name);
    syncFile(incoming);
}

QString AppDb::keepCurrentFile()
{
    const QString path = databasePath();
    if (!QFileInfo::exists(path))
        return QString();
    QString kept;
    if (open_) {
        kept = BackupFiles::writeInto(QSqlDatabase::database(connectionName_, false), backupsFolder(),
                                      QDateTime::currentDateTime(), BackupKind::PreRestore);
    } else {
        // A read-write connection under the instance lock: its first read rolls back what a crash
        // left half written, so the copy holds the last committed state.
        const QString name = connectionName_ + QStringLiteral("-keep");
        try {
            kept = BackupFiles::writeInto(openConnection(name, path), backupsFolder(), QDateTime::currentDateTime(),
                                          BackupKind::PreRestore);
        } catch (const ClinicError& error) {
            // Too damaged to be read through SQLite: kept as it is, with its journal. A copy that
            // failed for want of room, or a folder that takes no file, says nothing of damage.
            const FailureKind kind = error.kind();
            if (kind == FailureKind::DiskFull || kind == FailureKind::FolderUnwritable || kind == FailureKind::ReadOnly) {
                closeConnection(name);
                throw;
            }
        }
        closeConnection(name);
        if (kept.isEmpty())
            kept = keepRawFile();
    }
    return kept;
}

QString AppDb::keepRawFile() const
{
    QDir().mkpath(backupsFolder());
    const QString kept = BackupFiles::freePathIn(backupsFolder(), BackupKind::Damaged, QDateTime::currentDateTime());
    // The journal and log go with the file under its new name, where SQLite finds them again.
    for (const QString& side : kSideFiles) {
        if (side != QLatin1String("-shm") && QFileInfo::exists(databasePath() + side))
            copyDurably(databasePath() + side, kept + side);
    }
    copyDurably(databasePath(), kept);
    return kept;
}

void AppDb::putBack(const QString& kept)
{
    const QString path = databasePath();
    const QString incoming = path + QStringLiteral(".restore");
    removeWithSideFiles(incoming);
    copyDurably(kept, incoming);
    for (const QString& side : kSideFiles)
        QFile::remove(path + side);
    for (const QString& side : kSideFiles) {
        if (side != QLatin1String("-shm") && QFileInfo::exists(kept + side))
            copyDurably(kept + side, path + side);
    }
    renameOver(incoming, path);
    syncFolder(folder_);
}

QString AppDb::restoreFrom(const QString& source)
{
    // A server's clinic is shared by every workstation: a copy goes onto a new database with
    // --copy-to-server, never over the clinic the others work on.
    if (onServer_)
        throw AppDbError(FailureKind::RestoreOnServer, QStringLiteral("a copy is restored onto a server with --copy-to-server"));
    const QString path = databasePath();
    const QString incoming = path + QStringLiteral(".restore");
    // The copy a restore would delete or overwrite before reading it is refused untouched.
    if (BackupFiles::restoreWouldReplace(path, source))
        throw AppDbError(FailureKind::Refused,
                         QStringLiteral("%1 is a file the restore replaces; move it out of the data folder first").arg(source));

    if (!QDir().mkpath(folder_))
        throw AppDbError(FailureKind::FolderUnwritable,
                         QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder_)));
    // Proven before anything changes: a refused or failing copy leaves the clinic as it is.
    copyIntoDataFolder(source, incoming);
    QString kept;
    try {
        proveAsClinic(incoming);
        kept = keepCurrentFile();
    } catch (...) {
        removeWithSideFiles(incoming);
        throw;
    }

    try {
        close();
        setAsideOrphanedSideFiles(path, backupsFolder());
        // The old file's journal and log were played back by the copy above and must never meet
        // the new file.
        for (const QString& side : kSideFiles)
            QFile::remove(path + side);
        renameOver(incoming, path);
        syncFolder(folder_);
    } catch (const ClinicError& error) {
        removeWithSideFiles(incoming);
        try {
            open();
        } catch (const ClinicError&) {
            // The clinic's own file was not touched; the next start reports what is wrong with it.
        }
        throw RestoreError(error, kept);
    }

    try {
        open();
    } catch (const ClinicError& error) {
        close();
        if (!kept.isEmpty()) {
            try {
                putBack(kept);
                open();
            } catch (const ClinicError&) {
                // The copy stays in the backups folder; the message names it.
            }
        }
        throw RestoreError(error, kept);
    }
    return kept;
}

} // namespace clinic
