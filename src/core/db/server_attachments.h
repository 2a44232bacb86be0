#pragma once
// The attached files of a clinic on a server live in the server's database, next to their
// records, so that every workstation reaches every one of them without a shared folder to set up,
// and every write of a file and its record is one transaction. Each workstation keeps the files it
// has shown in a cache laid out like a data folder ("<cache>/attachments/..."), where the records'
// relative paths resolve and from where the desktop opens them.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace clinic {

class Sql;

class ServerAttachments {
public:
    // The table of the files; created with a new clinic on the server.
    static void createTable(const Sql& sql);

    // This workstation's cache for the clinic of `db`: plays the part of the data folder.
    static QString cacheFolder(const QSqlDatabase& db);

    // Stores the bytes of `file` under `relativePath` (as the record names it). Throws
    // ClinicError(FileMissing) when the file cannot be read.
    static void store(const Sql& sql, const QString& relativePath, const QString& file);
    static void remove(const Sql& sql, const QString& relativePath);
    // Writes into `folder` those of `relativePaths` it lacks, read from the server in one
    // statement (synced, never overwriting). Throws ClinicError when a file cannot be written.
    static void fetchMissing(const Sql& sql, const QStringList& relativePaths, const QString& folder);
};

} // namespace clinic
