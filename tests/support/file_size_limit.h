#pragma once
// A full disk for the files this process writes: while a FileSizeLimit lives, every write past
// `bytes` into any file fails (EFBIG), as a write on a disk that ran out of space does. Works
// without privileges, root included.

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

namespace clinic::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        // The signal that would end the process is ignored: the write reports the error instead.
        signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signalBefore_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*signalBefore_)(int) = nullptr;
};

} // namespace clinic::test
