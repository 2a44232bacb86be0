#pragma once
// Copies of the clinic's database: written with VACUUM INTO through an open connection (a
// consistent snapshot, never a file copy of a live database), named clinic-YYYYMMDD-HHMMSS.db,
// and checked before one is put back in place.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace clinic {

class BackupFiles {
public:
    // Newest automatic backups kept in the backups folder.
    static constexpr int kKeptDaily = 14;

    // "clinic-20250307-090503.db"
    static QString fileNameFor(const QDateTime& when);

    // Writes a copy of `db` into `folder` (created when missing) under the name of `when`, with
    // a suffix when a copy of that second is there, and returns its path. The copy is written
    // beside its final name and renamed into place once flushed to the disk, so a copy that is
    // there is complete. Throws DbError (disk full, read-only, ...) or ClinicError.
    static QString writeInto(const QSqlDatabase& db, const QString& folder,
                             const QDateTime& when = QDateTime::currentDateTime());
    // The same, to the path `file`, which must not exist yet.
    static QString writeAs(const QSqlDatabase& db, const QString& file);

    // The backups in `folder`, newest first (by name, which is by time).
    static QStringList list(const QString& folder);
    static QString newest(const QString& folder);

    // Once a day: a copy into `folder` unless one of that day is there, then only the newest
    // `keep` are kept. Returns the path written, or "" when the day had one.
    static QString writeDaily(const QSqlDatabase& db, const QString& folder,
                              const QDateTime& now = QDateTime::currentDateTime(), int keep = kKeptDaily);

    // Refuses, with a ClinicError of the reason's kind, a file that cannot be put in place of
    // the clinic's database: missing, not a database, damaged (integrity check), without the
    // clinic's tables, or of a newer schema version than the program's. Reads only.
    static void check(const QString& path);
};

} // namespace clinic
