#pragma once
// Every failure of the data layer carries a kind, so that a screen chooses what to tell the user
// from the kind alone, never from the wording of a message. The database's own errors take
// their kind from SQLite's extended result code; the store's refusals and the failures of
// opening, backing up and restoring name theirs.

#include <QString>

#include <stdexcept>

namespace clinic {

enum class FailureKind {
    Other,
    // The database's own errors.
    ForeignKey,      // a delete refused while rows point at it, or a reference to a missing row
    Unique,          // a number, code or name that another row already has
    NotNull,         // a required column left empty
    Constraint,      // any other constraint
    Busy,            // the file is locked by another connection or program
    ReadOnly,        // the file or its folder cannot be written
    DiskFull,
    Corrupt,         // damaged pages, or a failed integrity check
    NotADatabase,    // the file is not an SQLite database
    Io,              // the disk failed to read or write
    CannotOpen,
    ServerUnreachable, // the database server cannot be reached, or the connection to it was lost
    // The store's refusals.
    NotFound,        // the row asked for no longer exists
    Required,        // a required value is missing
    AdminOnly,       // an action reserved to administrators
    AlreadySet,      // the administrator password is set already
    UnknownColumn,   // a map write named a column the table does not have
    EmptyDocument,   // a document with no line to record
    PasswordTooShort,
    WrongPassword,   // the current password given to change it is not the account's
    LastAdministrator, // the last active administrator cannot be deactivated
    EditedElsewhere, // another workstation saved the record after this one read it
    DoubleBooked,    // the doctor has another appointment that overlaps in time
    InvoiceHeld,     // a change asked of an invoice paid in part or printed, without the user's say
    Refused,         // any other refusal of the store
    // Opening, migrating, backing up and restoring the database file.
    FolderUnwritable,
    SeedUnreadable,
    MissingTables,   // the file lacks the clinic's tables
    NewerVersion,    // made by a newer version of the program
    FileMissing,     // no database or backup at the given path
    RestoreOnServer, // a restore asked of a clinic on a server (it goes to a new database instead)
    ServerTargetInvalid, // a server named neither by a connection URI nor a service, or with a password
    InstanceRunning, // the application is running on the data folder
};

// The kind of SQLite's (extended) result code; Other for a code no screen can act on.
FailureKind failureKindOfSqliteCode(int code);
// The kind of a PostgreSQL SQLSTATE ("23505"); Other for a code no screen can act on.
FailureKind failureKindOfSqlState(const QString& state);

class ClinicError : public std::runtime_error {
public:
    ClinicError(FailureKind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind_(kind)
    {
    }
    FailureKind kind() const { return kind_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    FailureKind kind_;
};

// The kind of any exception; Other for one that is not the data layer's.
FailureKind failureKindOf(const std::exception& error);

} // namespace clinic
