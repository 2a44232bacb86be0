#pragma once
// Copies of the clinic: each is a database file written with VACUUM INTO through an open
// connection (a consistent snapshot, never a file copy of a live database; a clean file in
// rollback-journal mode, with no -wal beside it), plus the attached files it names, kept under
// "attachments" in the copy's folder and shared by every copy there (AttachmentStore).
//
// In the backups folder each kind of copy has its own name:
//   clinic-daily-20250307-090503.db         the day's copy
//   clinic-pre-migration-20250307-090503.db before the schema was brought up to date
//   clinic-pre-restore-20250307-090503.db   the clinic as it was before a restore
//   clinic-manual-20250307-090503.db        a copy asked for by hand or by --backup
//   clinic-damaged-20250307-090503.db       a file too damaged to be read, kept byte for byte
//                                           with its journal before a restore replaced it
// A second copy of the same second takes "-2", "-3", ... What a copy holds is read from inside it
// (HistoryMarks), never from its file's time or its name, which a wrong clock may have written:
// copies are offered by what they hold, and removed only when another kept copy holds all of it.

#include "core/db/history_marks.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace clinic {

class Sql;

enum class BackupKind { Daily, PreMigration, PreRestore, Manual, Damaged };

// A copy as read from inside it, for choosing among copies.
struct BackupCopy {
    // What the times say against what the copy holds.
    enum class Clock {
        Fine,
        WrittenAhead,     // its last write lies in the future
        TimesDisagree,    // it holds newer work than a copy whose file or last write is later
    };

    QString path;         // "" for no copy
    BackupKind kind = BackupKind::Manual;
    bool readable = false;   // false: not readable as a database; marks and counts unknown
    HistoryMarks marks;
    qint64 patients = 0;
    qint64 documents = 0;    // visits, invoices and receipts
    QDateTime fileTime;
    Clock clock = Clock::Fine;
};

class BackupFiles {
public:
    // The rotation keeps the newest copy of each of the last 14 days and of the last 12 months
    // on which the clinic was worked on.
    static constexpr int kKeptDays = 14;
    static constexpr int kKeptMonths = 12;

    // "clinic-daily-20250307-090503.db"
    static QString fileNameFor(BackupKind kind, const QDateTime& when);
    // A path in `folder` under that name that no file (nor one being written) takes yet.
    static QString freePathIn(const QString& folder, BackupKind kind, const QDateTime& when);

    // Writes a copy of `db` into `folder` (created when missing) under the name of its kind and
    // `when`, with a suffix when a copy of that second is there, and returns its path; the
    // clinic's own backups folder is then rotated (rotate()). The copy
    // is written beside its final name and renamed into place once it and the attachments it
    // names are on the disk, so a copy that is there is complete. Throws DbError (disk full, ...)
    // or ClinicError (FolderUnwritable naming the folder).
    static QString writeInto(const QSqlDatabase& db, const QString& folder,
                             const QDateTime& when = QDateTime::currentDateTime(),
                             BackupKind kind = BackupKind::Manual);
    // The same, to the path `file`, which must not exist yet; the attachments go to
    // "attachments" beside it.
    static QString writeAs(const QSqlDatabase& db, const QString& file);

    // Every copy in `folder` (all kinds, and the names of older versions), read from inside, in
    // the order they are offered: those of the clinic `clinicId` ("": every clinic) by what they
    // hold, the highest generation first, then the latest write; then copies written before the
    // marks, which carry nothing else, by their file time; then other clinics' copies; last those
    // that cannot be read. `now` judges a last write in the future.
    static QList<BackupCopy> survey(const QString& folder, const QString& clinicId = QString(),
                                    const QDateTime& now = QDateTime::currentDateTimeUtc());
    // One copy read from inside, as survey() reads each.
    static BackupCopy read(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());
    // The paths of survey(), and of one kind.
    static QStringList list(const QString& folder);
    static QStringList list(const QString& folder, BackupKind kind);
    static QString newest(const QString& folder);
    // The first copy of survey() that check() accepts, never another clinic's than `clinicId`;
    // one with an empty path when none.
    static BackupCopy newestUsable(const QString& folder, const QString& clinicId = QString());

    // Once a day: a copy into `folder` unless a daily copy of that date (by the clock's name) is
    // there, then the folder is rotated. Returns the path written, or "" when the day had one.
    static QString writeDaily(const QSqlDatabase& db, const QString& folder,
                              const QDateTime& now = QDateTime::currentDateTime());

    // Removes from `folder` only copies whose work another kept copy holds, going from the newest
    // work back: a copy is kept when no copy kept before it holds all its work, or when it is the
    // newest of one of the last kKeptDays days or kKeptMonths months of work, told by the time
    // of its last write in its marks and counted in the order of the work, so that days a wrong
    // clock named stay days; of copies holding the same work one is kept. Never removes `spare`
    // (kept first), a damaged file, a copy without marks or one of a clinic of which it is the
    // only copy. All kinds are rotated together; a copy is a copy, whoever wrote it.
    static void rotate(const QString& folder, const QString& spare = QString());

    // True when `source` is one of the files a restore of the clinic at `databasePath` replaces or
    // removes on its way (the clinic's file, the copy it brings in, their journals and logs):
    // such a file cannot be the copy restored.
    static bool restoreWouldReplace(const QString& databasePath, const QString& source);

    // Refuses, with a ClinicError of the reason's kind, a file that cannot be put in place of
    // the clinic's database: missing, not a database, damaged (integrity check), without the
    // clinic's tables, or of a newer schema version than the program's. Reads only.
    static void check(const QString& path);
    // The same checks on an open connection to the file at `path`.
    static void check(const Sql& sql, const QString& path);
};

} // namespace clinic
