#pragma once
// The clinic's database: by default the application's single SQLite file, found or created under
// the documents folder, copied from the bundled seed on first start, checked and migrated on
// every open, copied into the backups folder before any migration that changes it, and kept in
// write-ahead-log mode so that a backup reading it never makes a save wait. On a server (several
// workstations), the same clinic lives in a PostgreSQL database: an empty one is given the seed's
// tables and rows, and every open runs the same migration steps; the data folder keeps the
// settings, the backups and the lock of this workstation.

#include "core/db/clinic_copy.h"
#include "core/db/failure.h"
#include "core/db/migrations.h"
#include "core/db/server_target.h"

#include <QSqlDatabase>
#include <QString>

#include <utility>

namespace clinic {

// Opening, migrating or restoring failed; its kind says why. Nothing half-migrated stays.
class AppDbError : public ClinicError {
public:
    using ClinicError::ClinicError;
};

// A restore failed after the current clinic was copied aside: the clinic is as it was before,
// and the copy of it stays at keptCopy().
class RestoreError : public AppDbError {
public:
    RestoreError(const ClinicError& cause, QString keptCopy)
        : AppDbError(cause.kind(), cause.message()), keptCopy_(std::move(keptCopy))
    {
    }
    QString keptCopy() const { return keptCopy_; }

private:
    QString keptCopy_;
};

class AppDb {
public:
    static constexpr int kSchemaVersion = clinic::kSchemaVersion;

    // The instance for the user's documents folder ("<Documents>/doriro_clinic").
    static AppDb& instance();
    static QString defaultFolder();

    // An instance on another folder (tests, tools, benchmarks).
    explicit AppDb(QString folder);
    // The clinic on a server instead of the folder's file; set before open().
    void setServer(const ServerTarget& target) { server_ = target; onServer_ = true; }
    bool onServer() const { return onServer_; }
    const ServerTarget& server() const { return server_; }
    ~AppDb();
    AppDb(const AppDb&) = delete;
    AppDb& operator=(const AppDb&) = delete;

    // Password given to the built-in "admin" account when the migration has to create it; it is
    // wiped from memory once the account exists. Empty: the account is created with a key that
    // never verifies and waits for a password.
    void setInitialAdminPassword(QString password) { initialAdminPassword_ = std::move(password); }

    // Returns the open database; on the first call copies the seed when the file is missing,
    // refuses a file of a newer version (leaving it untouched), runs a quick check, backs the
    // file up when a migration step is pending and runs the pending steps. On a server: connects
    // (FailureKind::ServerUnreachable with the reason when it cannot), refuses a newer schema
    // untouched, creates the clinic in an empty database, backs it up before a pending step and
    // migrates it, one workstation at a time. Throws AppDbError or DbError, each with its kind;
    // a later call starts afresh.
    QSqlDatabase open();
    bool isOpen() const { return open_; }
    // Folds the write-ahead log into the file and closes it; open() opens it again.
    void close();

    // True when the folder holds a database file (of any state).
    bool hasDatabaseFile() const;

    QString folder() const { return folder_; }
    QString databasePath() const;
    // "<folder>/backups": the daily copies, the copies made before a migration or a restore.
    QString backupsFolder() const;

    // Puts the copy at `source` in place of the database, proven before the swap: the file is
    // checked (BackupFiles::check) and copied into the data folder through SQLite from the
    // connection that checked it, with the attachments it names; the copy is migrated and
    // checked as a clinic (every column the program reads); the current clinic is copied into the
    // backups folder through a read-write connection (rolling back a transaction a crash left);
    // only then is the copy renamed over the database and the folder synced. A failure before
    // the copy of the current clinic changes nothing (ClinicError); a later one leaves the
    // clinic as it was and throws RestoreError naming the copy. Returns the path of the copy
    // of the old file ("" when there was no file). Open handles of the connection stay valid.
    QString restoreFrom(const QString& source);

    // Copies this folder's clinic (opened and migrated as for a start) into the empty database of
    // `target` in one transaction: every table with its ids, the identities moved past them, then
    // compares rows and sums table by table and commits only when they agree. Returns the figures
    // of each table. A database that is not empty is refused untouched (FailureKind::Refused).
    QMap<QString, ClinicCopy::Figures> copyToServer(const ServerTarget& target);

    // Where the seed is read from; the bundled resource by default.
    void setSeedPath(const QString& path) { seedPath_ = path; }

private:
    QSqlDatabase openFile();
    QSqlDatabase openServer();
    void createOnServer(const QSqlDatabase& db);
    bool copySeedIfMissing() const;   // true when the file was created now
    void runMigrations(const QSqlDatabase& db, int fromVersion);
    void ensureAdminAccount(const QSqlDatabase& db);
    void copyIntoDataFolder(const QString& source, const QString& incoming) const;
    void proveAsClinic(const QString& incoming);
    QString keepCurrentFile();
    QString keepRawFile() const;
    void putBack(const QString& kept);

    QString folder_;
    QString connectionName_;
    QString seedPath_;
    QString initialAdminPassword_;
    ServerTarget server_;
    bool onServer_ = false;
    bool open_ = false;
};

} // namespace clinic
