#pragma once
// The application's single SQLite file: found or created under the documents folder, copied
// from the bundled seed on first start, checked and migrated on every open, and copied into the
// backups folder before any migration that changes it.

#include "core/db/failure.h"
#include "core/db/migrations.h"

#include <QSqlDatabase>
#include <QString>

namespace clinic {

// Opening, migrating or restoring failed; its kind says why. Nothing half-migrated stays.
class AppDbError : public ClinicError {
public:
    using ClinicError::ClinicError;
};

class AppDb {
public:
    static constexpr int kSchemaVersion = clinic::kSchemaVersion;

    // The instance for the user's documents folder ("<Documents>/doriro_clinic").
    static AppDb& instance();
    static QString defaultFolder();

    // An instance on another folder (tests, tools, benchmarks).
    explicit AppDb(QString folder);
    ~AppDb();
    AppDb(const AppDb&) = delete;
    AppDb& operator=(const AppDb&) = delete;

    // Password given to the built-in "admin" account when the migration has to create it.
    // Empty: the account is created with a key that never verifies and waits for a password.
    void setInitialAdminPassword(const QString& password) { initialAdminPassword_ = password; }

    // Returns the open database; on the first call copies the seed when the file is missing,
    // refuses a file of a newer version (leaving it untouched), runs a quick check, backs the
    // file up when a migration step is pending and runs the pending steps. Throws AppDbError or
    // DbError, each with its kind; a later call starts afresh.
    QSqlDatabase open();
    bool isOpen() const { return open_; }

    QString folder() const { return folder_; }
    QString databasePath() const;
    // "<folder>/backups": the daily copies, the copies made before a migration or a restore.
    QString backupsFolder() const;

    // Puts the copy at `source` in place of the database after BackupFiles::check accepted it
    // and the current file was copied into the backups folder; then opens (and migrates) it as on
    // any start. A refused file changes nothing. Returns the path of the copy of the old file
    // ("" when there was no file). Open handles of the connection stay valid.
    QString restoreFrom(const QString& source);

    // Where the seed is read from; the bundled resource by default.
    void setSeedPath(const QString& path) { seedPath_ = path; }

private:
    bool copySeedIfMissing() const;   // true when the file was created now
    void runMigrations(QSqlDatabase& db, int fromVersion) const;
    void ensureAdminAccount(const QSqlDatabase& db) const;
    QString keepCurrentFile();

    QString folder_;
    QString connectionName_;
    QString seedPath_;
    QString initialAdminPassword_;
    bool open_ = false;
};

} // namespace clinic
