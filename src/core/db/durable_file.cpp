#include "core/db/durable_file.h"

#include "core/db/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace clinic {

void syncFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw ClinicError(FailureKind::Io, QStringLiteral("cannot reopen %1 to flush it").arg(path));
#ifdef Q_OS_WIN
    const int synced = ::_commit(file.handle());
#else
    const int synced = ::fsync(file.handle());
#endif
    if (synced != 0)
        throw ClinicError(FailureKind::Io, QStringLiteral("cannot flush %1").arg(path));
}

void syncFolder(const QString& path)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(path);   // NTFS journals its folder entries itself.
#endif
}

namespace {

// The path as the file system spells it: UTF-16 on Windows, the locale's bytes elsewhere (never
// a wide-string conversion, which fails on Arabic names under the C locale).
std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// The failure of a write that failed just now (`error` is its errno): a disk that ran out of room,
// or a file the system will not let grow, is named as a full disk, whatever words it comes in.
ClinicError writeFailure(const QFile& target, int error, const QString& to)
{
    const bool full = target.error() == QFileDevice::ResourceError || error == ENOSPC || error == EFBIG
#ifdef EDQUOT
                      || error == EDQUOT
#endif
        ;
    const QString folder = QDir::toNativeSeparators(QFileInfo(to).absolutePath());
    if (full)
        return ClinicError(FailureKind::DiskFull, QStringLiteral("the disk is full: cannot write %1 in %2").arg(QFileInfo(to).fileName(), folder));
    return ClinicError(FailureKind::Io, QStringLiteral("cannot write %1 in %2: %3").arg(QFileInfo(to).fileName(), folder, target.errorString()));
}

} // namespace

void renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        throw ClinicError(FailureKind::Io, QStringLiteral("cannot rename %1 to %2: %3")
                                               .arg(from, to, QString::fromStdString(error.message())));
}

void copyDurably(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        throw ClinicError(FailureKind::Refused, QStringLiteral("%1 exists already").arg(to));
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    QFile source(from);
    QFile target(partial);
    if (!source.open(QIODevice::ReadOnly))
        throw ClinicError(FailureKind::Io, QStringLiteral("cannot read %1: %2").arg(from, source.errorString()));
    // Unbuffered: a write that fails says so at once, with its own errno.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw ClinicError(FailureKind::FolderUnwritable, QStringLiteral("cannot write in %1: %2")
                                                             .arg(QFileInfo(to).absolutePath(), target.errorString()));
    try {
        while (!source.atEnd()) {
            const QByteArray block = source.read(1 << 20);
            if (block.isEmpty() && source.error() != QFileDevice::NoError)
                throw ClinicError(FailureKind::Io, QStringLiteral("cannot read %1: %2").arg(from, source.errorString()));
            errno = 0;
            if (target.write(block) != block.size())
                throw writeFailure(target, errno, to);
        }
        errno = 0;
        if (!target.flush())
            throw writeFailure(target, errno, to);
        target.close();
        syncFile(partial);
        renameOver(partial, to);
    } catch (...) {
        target.close();
        QFile::remove(partial);
        throw;
    }
    syncFolder(QFileInfo(to).absolutePath());
}

} // namespace clinic
