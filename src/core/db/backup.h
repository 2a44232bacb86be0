#pragma once
// Copies of the clinic: each is a database file written with VACUUM INTO through an open
// connection (a consistent snapshot, never a file copy of a live database; a clean file in
// rollback-journal mode, with no -wal beside it), plus the attached files it names, kept under
// "attachments" in the copy's folder and shared by every copy there (AttachmentStore).
//
// In the backups folder each kind of copy has its own name and is rotated apart from the others:
//   clinic-daily-20250307-090503.db         the day's copy; the newest 14 are kept
//   clinic-pre-migration-20250307-090503.db before the schema was brought up to date; newest 10
//   clinic-pre-restore-20250307-090503.db   the clinic as it was before a restore; newest 10
//   clinic-manual-20250307-090503.db        a copy asked for by hand or by --backup; newest 10
//   clinic-damaged-20250307-090503.db       a file too damaged to be read, kept byte for byte
//                                           with its journal before a restore replaced it
// A second copy of the same second takes "-2", "-3", ... Age is the file's modification time,
// never the time in its name, which a wrong clock may have written.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace clinic {

class Sql;

enum class BackupKind { Daily, PreMigration, PreRestore, Manual, Damaged };

class BackupFiles {
public:
    static constexpr int kKeptDaily = 14;
    static constexpr int kKeptOfOtherKinds = 10;

    // "clinic-daily-20250307-090503.db"
    static QString fileNameFor(BackupKind kind, const QDateTime& when);
    // A path in `folder` under that name that no file (nor one being written) takes yet.
    static QString freePathIn(const QString& folder, BackupKind kind, const QDateTime& when);

    // Writes a copy of `db` into `folder` (created when missing) under the name of its kind and
    // `when`, with a suffix when a copy of that second is there, and returns its path; of the
    // pre-migration, pre-restore and manual kinds the newest 10 in `folder` are kept. The copy
    // is written beside its final name and renamed into place once it and the attachments it
    // names are on the disk, so a copy that is there is complete. Throws DbError (disk full, ...)
    // or ClinicError (FolderUnwritable naming the folder).
    static QString writeInto(const QSqlDatabase& db, const QString& folder,
                             const QDateTime& when = QDateTime::currentDateTime(),
                             BackupKind kind = BackupKind::Manual);
    // The same, to the path `file`, which must not exist yet; the attachments go to
    // "attachments" beside it.
    static QString writeAs(const QSqlDatabase& db, const QString& file);

    // Every copy in `folder` (all kinds, and the names of older versions), newest first.
    static QStringList list(const QString& folder);
    // The copies of one kind, newest first.
    static QStringList list(const QString& folder, BackupKind kind);
    static QString newest(const QString& folder);
    // The newest copy that check() accepts; "" when none does.
    static QString newestUsable(const QString& folder);

    // Once a day: a copy into `folder` unless a daily copy of that date is there, then only the
    // newest `keep` daily copies are kept, never the one just written. Returns the path
    // written, or "" when the day had one.
    static QString writeDaily(const QSqlDatabase& db, const QString& folder,
                              const QDateTime& now = QDateTime::currentDateTime(), int keep = kKeptDaily);

    // Removes the oldest copies of `kind` in `folder` beyond the newest `keep`; never `spare`.
    static void rotate(const QString& folder, BackupKind kind, int keep, const QString& spare = QString());

    // Refuses, with a ClinicError of the reason's kind, a file that cannot be put in place of
    // the clinic's database: missing, not a database, damaged (integrity check), without the
    // clinic's tables, or of a newer schema version than the program's. Reads only.
    static void check(const QString& path);
    // The same checks on an open connection to the file at `path`.
    static void check(const Sql& sql, const QString& path);
};

} // namespace clinic
