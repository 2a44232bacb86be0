/*
 * Keeps the bytes of attached files in a database table and copies them out to a local folder on
 * demand. Storing and removing work on the table alone; fetching compares the wanted paths with
 * what the folder holds, then reads and writes just the missing ones. The stored path ties both
 * sides together.
 */
#include "core/db/server_attachments.h"

#include "core/db/durable_file.h"
#include "core/db/failure.h"
#include "core/db/sql.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace clinic {

void ServerAttachments::createTable(const Sql& sql)
{
    sql.exec(QStringLiteral("CREATE TABLE attachment_files (stored_path TEXT PRIMARY KEY, content BYTEA NOT NULL)"));
}

QString ServerAttachments::cacheFolder(const QSqlDatabase& db)
{
    // One folder per server and database: two clinics never share cached files.
    const QString server = QStringLiteral("%1:%2/%3").arg(db.hostName()).arg(db.port()).arg(db.databaseName()) + db.connectOptions();
    // The first 16 hex digits (64 bits) of the hash make a short folder name. A service target has
    // no host of its own, so the connect options tell such clinics apart; changed options
    // therefore give a new, empty cache.
    const QString key = QString::fromLatin1(QCryptographicHash::hash(server.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("server-clinics/") + key);
}

void ServerAttachments::store(const Sql& sql, const QString& relativePath, const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw ClinicError(FailureKind::FileMissing, QStringLiteral("cannot read %1: %2").arg(file, in.errorString()));
    // Storing under a path already present replaces its content, since stored_path is the primary
    // key.
    sql.exec(QStringLiteral("INSERT INTO attachment_files (stored_path, content) VALUES (?, ?) "
                            "ON CONFLICT (stored_path) DO UPDATE SET content = excluded.content"),
             {relativePath, in.readAll()});
}

void ServerAttachments::remove(const Sql& sql, const QString& relativePath)
{
    sql.exec(QStringLiteral("DELETE FROM attachment_files WHERE stored_path = ?"), {relativePath});
}

void ServerAttachments::fetchMissing(const Sql& sql, const QStringList& relativePaths, const QString& folder)
{
    QStringList missing;
    for (const QString& path : relativePaths) {
        if (!path.isEmpty() && !QDir::isAbsolutePath(path) && !QFileInfo::exists(QDir(folder).filePath(path)))
            missing << path;
    }
    // An empty list would give "IN ()", which PostgreSQL rejects as a syntax error.
    if (missing.isEmpty())
        return;
    QStringList marks(missing.size(), QStringLiteral("?"));
    QVariantList values(missing.cbegin(), missing.cend());
    QSqlQuery query = sql.exec(QStringLiteral("SELECT stored_path, content FROM attachment_files WHERE stored_path IN (%1)")
                                   .arg(marks.join(QStringLiteral(", "))),
                               values);
    while (query.next()) {
        // cleanPath resolves "..": with folder "/c/k", "../k2/x" becomes "/c/k2/x", which the
        // slash in the prefix "/c/k/" keeps out.
        const QString target = QDir::cleanPath(QDir(folder).filePath(query.value(0).toString()));
        // Paths come from the clinic's records: only files inside the folder are written.
        if (!target.startsWith(QDir::cleanPath(folder) + QLatin1Char('/')))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QSaveFile puts the file in place at commit(), so a failed write leaves no partial file
        // that the exists() test would later accept.
        QSaveFile out(target);
        const QByteArray bytes = query.value(1).toByteArray();
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw ClinicError(FailureKind::FolderUnwritable, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        syncFile(target);
    }
}

} // namespace clinic
