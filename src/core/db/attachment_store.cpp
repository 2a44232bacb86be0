/*
 * Translates between the two forms an attachment's place takes, a path on disk and a path relative
 * to the data folder, and copies the files themselves. relativePath accepts what storeCopy returns
 * when the copy went into the data folder's own attachments, and resolve turns the result back
 * into a path on disk. For a backup, namedBy reads the paths out of the records and copyMissing
 * carries those files across, joining them to both folders without checking them again. No state
 * is kept between calls.
 */
#include "core/db/attachment_store.h"

#include "core/db/durable_file.h"
#include "core/db/failure.h"
#include "core/db/sql.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace clinic {

QString AttachmentStore::folderName()
{
    return QStringLiteral("attachments");
}

QString AttachmentStore::storeCopy(const QString& source, const QString& folder, qint64 epochMs)
{
    // Taken names are skipped one millisecond at a time; a folder with this many copies of one
    // name in a row is not a real case, only a guard against looping on a broken folder.
    constexpr int kMaxNameTries = 10000;
    const QFileInfo picked(source);
    if (!picked.isFile())
        throw ClinicError(FailureKind::FileMissing, QStringLiteral("no file at %1").arg(source));
    if (!QDir().mkpath(folder))
        throw ClinicError(FailureKind::FolderUnwritable, QStringLiteral("cannot create the folder %1").arg(folder));
    const QDir dir(folder);
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        const QString target = dir.filePath(QString::number(epochMs + attempt) + QLatin1Char('_') + picked.fileName());
        // A leftover or unfinished ".part" also makes the name taken. With epochMs 1712345678901
        // and xray.png, a taken first name leads to 1712345678902_xray.png.
        if (QFileInfo::exists(target) || QFileInfo::exists(target + QStringLiteral(".part")))
            continue;
        copyDurably(picked.absoluteFilePath(), target);
        return QDir::toNativeSeparators(target);
    }
    throw ClinicError(FailureKind::FolderUnwritable, QStringLiteral("no free name for %1 in %2").arg(picked.fileName(), folder));
}

bool AttachmentStore::liesInside(const QString& path, const QString& folder)
{
    // canonicalFilePath gives an empty string for a path that does not exist, so a missing file or
    // folder answers false.
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty())
        return false;
    // The added slash keeps a sibling such as "attachments2" from matching "attachments"; the
    // folder itself does not match either.
    return file.startsWith(root + QLatin1Char('/'));
}

QString AttachmentStore::relativePath(const QString& dataFolder, const QString& absolutePath)
{
    const QFileInfo file(QDir::fromNativeSeparators(absolutePath));
    if (!file.isAbsolute())
        return QString();
    const QString folder = QDir::cleanPath(QDir(dataFolder).absoluteFilePath(folderName()));
    const Qt::CaseSensitivity sensitivity =
#ifdef Q_OS_WIN
        Qt::CaseInsensitive;
#else
        Qt::CaseSensitive;
#endif
    if (QDir::cleanPath(file.absolutePath()).compare(folder, sensitivity) != 0 || file.fileName().isEmpty())
        return QString();
    // Built from folderName() rather than cut from the input: where case is ignored, "Attachments"
    // still yields the exact prefix namedBy compares.
    return folderName() + QLatin1Char('/') + file.fileName();
}

QString AttachmentStore::thumbnailsFolder(const QString& attachmentsFolder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(attachmentsFolder).filePath(QStringLiteral("../thumbnails"))));
}

QString AttachmentStore::resolve(const QString& dataFolder, const QString& storedPath)
{
    // Without the empty case, a record with no path would resolve to the data folder itself.
    if (storedPath.isEmpty() || QDir::isAbsolutePath(storedPath))
        return storedPath;
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(dataFolder).absoluteFilePath(storedPath)));
}

QStringList AttachmentStore::namedBy(const Sql& sql)
{
    QStringList paths;
    QSet<QString> seen;
    const QString prefix = folderName() + QLatin1Char('/');
    for (const Row& r : sql.rows(QStringLiteral("SELECT DISTINCT stored_path FROM patient_attachments "
                                                "WHERE stored_path LIKE 'attachments/%'"))) {
        const QString path = text(r, QStringLiteral("stored_path"));
        // Only a plain file name under the folder: a record never leads a copy elsewhere.
        const QString name = path.mid(prefix.size());
        // SQLite's LIKE ignores ASCII case, so the prefix is tested again exactly.
        // "attachments/../clinic.db" leaves the name "../clinic.db", and its slash drops it.
        if (!path.startsWith(prefix) || name.isEmpty() || name.contains(QLatin1Char('/'))
            || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") || seen.contains(path))
            continue;
        seen.insert(path);
        paths << path;
    }
    return paths;
}

int AttachmentStore::copyMissing(const QStringList& relativePaths, const QString& fromFolder, const QString& toFolder)
{
    // Returns before mkpath, so a clinic without attachments gets no empty folder.
    if (relativePaths.isEmpty())
        return 0;
    const QDir from(fromFolder);
    const QDir to(toFolder);
    if (!QDir().mkpath(to.filePath(folderName())))
        throw ClinicError(FailureKind::FolderUnwritable,
                          QStringLiteral("cannot create the folder %1").arg(to.filePath(folderName())));
    int missing = 0;
    for (const QString& path : relativePaths) {
        const QString target = to.filePath(path);
        // Presence is judged by name alone, and before the source is looked at: a file already
        // there never counts as missing.
        if (QFileInfo::exists(target))
            continue;
        const QString source = from.filePath(path);
        if (!QFileInfo(source).isFile()) {
            ++missing;
            continue;
        }
        // A throw here leaves the earlier copies in place, and a repeated call skips them.
        copyDurably(source, target);
    }
    return missing;
}

} // namespace clinic
