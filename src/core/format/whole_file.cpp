#include "core/format/whole_file.h"

#include "core/db/failure.h"

#include <QDir>
#include <QSaveFile>

namespace clinic {

bool writeWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    // QSaveFile keeps the first failed write and then refuses to commit; a file it did not
    // commit is removed when it goes out of scope. The buffered tail is flushed and checked
    // here: commit() flushes it too but takes no notice of a failure there, and would put a
    // truncated file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ClinicError(FailureKind::FolderUnwritable,
                          QStringLiteral("cannot create %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (!write(file)) {
        file.cancelWriting();
        return false;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError || !file.commit()) {
        const ClinicError failure(file.error() == QFileDevice::ResourceError ? FailureKind::DiskFull : FailureKind::Io,
                                  QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        file.cancelWriting();
        throw failure;
    }
    return true;
}

} // namespace clinic
