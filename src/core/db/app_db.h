#pragma once
// The application's single SQLite file: found or created under the documents folder, copied
// from the bundled seed on first start, opened with foreign keys on, migrated on every open.

#include <QSqlDatabase>
#include <QString>

#include <stdexcept>

namespace clinic {

// Opening failed before or while the schema was brought up to date; nothing half-migrated stays.
class AppDbError : public std::runtime_error {
public:
    explicit AppDbError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class AppDb {
public:
    static constexpr int kSchemaVersion = 3;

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

    // Returns the open database; opens, copies the seed and migrates on the first call.
    // Throws AppDbError (or DbError from the migration) on failure; a later call starts afresh.
    QSqlDatabase open();
    bool isOpen() const { return open_; }

    QString folder() const { return folder_; }
    QString databasePath() const;

    // Where the seed is read from; the bundled resource by default.
    void setSeedPath(const QString& path) { seedPath_ = path; }

private:
    void copySeedIfMissing() const;
    void runMigrations(QSqlDatabase& db) const;
    void addColumnIfMissing(QSqlDatabase& db, const QString& table, const QString& column,
                            const QString& declaration) const;

    QString folder_;
    QString connectionName_;
    QString seedPath_;
    QString initialAdminPassword_;
    bool open_ = false;
};

} // namespace clinic
