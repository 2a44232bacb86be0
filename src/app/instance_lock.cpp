#include "app/instance_lock.h"

#include <QDir>

namespace clinic {

InstanceLock::InstanceLock(const QString& folder)
    : folder_(folder), path_(QDir(folder).filePath(QStringLiteral("doriro_clinic.lock"))), lock_(path_)
{
    // A running application holds the lock for hours: only a lock whose process is gone is
    // stale, never one that is merely old.
    lock_.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::acquire()
{
    if (!QDir().mkpath(folder_))
        return Result::Failed;
    if (lock_.tryLock(0))
        return Result::Acquired;
    return lock_.error() == QLockFile::LockFailedError ? Result::HeldElsewhere : Result::Failed;
}

} // namespace clinic
