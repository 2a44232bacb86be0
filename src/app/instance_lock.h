#pragma once
// One running application per data folder: a lock file beside the database. A lock left behind
// by a process that no longer runs (a crash, a power cut) is taken over.

#include <QLockFile>
#include <QString>

namespace clinic {

class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    explicit InstanceLock(const QString& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting. Creates the folder when it does not exist yet.
    Result acquire();
    QString path() const { return path_; }

private:
    QString folder_;
    QString path_;
    QLockFile lock_;
};

} // namespace clinic
