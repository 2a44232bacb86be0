#pragma once
// The clinic's attached files live in "attachments" beside the database; a record keeps the
// place of its file relative to the data folder ("attachments/1712345678901_xray.png"), so that
// a clinic moved or restored to another folder or computer finds its files again.
//
// A backup's folder is laid out like a data folder: the copies of the database and, under its
// "attachments", the files they name. Attached files are never overwritten (each takes a new
// name), so one file there serves every copy that names it.

#include <QString>
#include <QStringList>

namespace clinic {

class Sql;

class AttachmentStore {
public:
    // "attachments": the folder's name, and the first part of every relative stored path.
    static QString folderName();
    // "thumbnails" beside the attachments folder `attachmentsFolder`: the previews of its files,
    // a cache made again when missing. Backups copy only the files records name, never these.
    static QString thumbnailsFolder(const QString& attachmentsFolder);

    // The relative stored path of `absolutePath` when the file sits directly in the attachments
    // folder of `dataFolder`; "" otherwise.
    static QString relativePath(const QString& dataFolder, const QString& absolutePath);
    // The file a stored path names: a relative one against `dataFolder`, an absolute one as it is.
    static QString resolve(const QString& dataFolder, const QString& storedPath);

    // Copies `source` into `folder` (created with its parents when missing) as
    // "<epochMs>_<file name>", synced before it counts, and returns the copy's path in native
    // separators. An existing file is never overwritten: the next free prefix is taken. Throws
    // ClinicError: FileMissing when `source` is not a file, FolderUnwritable or Io when the copy
    // cannot be written (nothing is left behind then).
    static QString storeCopy(const QString& source, const QString& folder, qint64 epochMs);
    // True when `path` names a file inside `folder` (or one of its subfolders), symbolic links and
    // ".." resolved: the only files the clinic may delete for an attachment record.
    static bool liesInside(const QString& path, const QString& folder);

    // The relative stored paths the clinic's records name, each once.
    static QStringList namedBy(const Sql& sql);

    // Copies each file of `relativePaths` from `fromFolder` to `toFolder` unless it is there
    // already (synced, never overwriting). A file missing from `fromFolder` is skipped; returns how
    // many were. Throws ClinicError when a copy cannot be written.
    static int copyMissing(const QStringList& relativePaths, const QString& fromFolder, const QString& toFolder);
};

} // namespace clinic
