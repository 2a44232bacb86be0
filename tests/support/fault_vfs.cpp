/*
 * Puts an SQLite VFS in front of the default one so that a test can refuse a chosen read, write or
 * sync, or cut the power at a chosen write or sync. Writes and truncations are recorded with what
 * they replace before they reach the real file, and a successful sync or delete drops the records
 * of that path. A cut uses the remaining records to rewrite the files as a disk might be left,
 * after which input and output are refused until restorePower. Connections share one State behind
 * a mutex, and install must run before they open.
 */
#include "support/fault_vfs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace clinic::test {

namespace {

// The unit in which a write is torn. It is separate from the sector size SQLite is told, which
// comes from the wrapped VFS.
constexpr int kTornSectorSize = 512;

// One write or truncation that no sync has made durable yet, with what it replaced so that a
// cut can put the synced content back.
struct UnsyncedChange {
    bool truncation = false;
    sqlite3_int64 offset = 0;        // a truncation: the new size
    std::string bytes;               // a write: the bytes written
    std::string replaced;            // the bytes the write overwrote or the truncation cut off
    // Lets undo shrink a file that the write had made longer.
    sqlite3_int64 sizeBefore = 0;
};

void writeAt(int fd, const char* data, size_t size, sqlite3_int64 offset)
{
    // pwrite may write fewer bytes than asked, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size, offset);
        if (done <= 0)
            throw std::runtime_error("the power cut could not rewrite a file");
        data += done;
        size -= size_t(done);
        offset += done;
    }
}

void resize(int fd, sqlite3_int64 size)
{
    if (::ftruncate(fd, size) != 0)
        throw std::runtime_error("the power cut could not resize a file");
}

// The disk as a power cut leaves it: per file, the synced content plus, of each change made
// since the last sync, all of it, none of it or some of its sectors.
class UnsyncedChanges {
public:
    // Changes stay in the order they were made, which cut relies on in both directions. The class
    // takes no lock itself; callers hold the state mutex.
    void add(const std::string& path, UnsyncedChange change) { byPath_[path].push_back(std::move(change)); }
    void synced(const std::string& path) { byPath_.erase(path); }
    void forget() { byPath_.clear(); }

    FaultVfs::Cut cut(std::mt19937& random)
    {
        FaultVfs::Cut report;
        for (const auto& [path, changes] : byPath_) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;   // deleted since: deletions are durable
            ++report.files;
            // Newest first, because a later record holds the bytes an earlier write left. If A
            // replaced X and B then replaced A, undoing B brings back A, and undoing A brings back
            // X.
            for (auto change = changes.rbegin(); change != changes.rend(); ++change)
                undo(fd, *change);
            // Oldest first, and each change draws its own fate, so a later write can survive while
            // an earlier one is lost.
            for (const UnsyncedChange& change : changes)
                replay(fd, change, random, report);
            ::fsync(fd);
            ::close(fd);
        }
        byPath_.clear();
        return report;
    }

private:
    static void undo(int fd, const UnsyncedChange& change)
    {
        // Both a write and a truncation replaced the bytes from their offset on.
        if (!change.replaced.empty())
            writeAt(fd, change.replaced.data(), change.replaced.size(), change.offset);
        // For a 4096-byte write at the end of an 8192-byte file nothing was replaced, and this
        // cuts the file back to 8192. For a truncation the bytes cut off are back already and the
        // size agrees.
        resize(fd, change.sizeBefore);
    }

    static void replay(int fd, const UnsyncedChange& change, std::mt19937& random, FaultVfs::Cut& report)
    {
        // 0 drops the change, 1 keeps it and 2 tears it. A truncation cannot be torn, so both 1
        // and 2 keep it.
        const int fate = int(random() % 3);
        if (fate == 0) {
            ++report.dropped;
            return;
        }
        if (change.truncation) {
            ++report.kept;   // a truncation is all or nothing
            resize(fd, change.offset);
            return;
        }
        if (fate == 1) {
            ++report.kept;
            writeAt(fd, change.bytes.data(), change.bytes.size(), change.offset);
            return;
        }
        ++report.torn;
        // The sectors the write spans, in the order the disk happened to reach them; the cut
        // stops it after a random number of them.
        std::vector<std::pair<size_t, size_t>> sectors;   // offset in the write, length
        size_t from = 0;
        while (from < change.bytes.size()) {
            // Cuts at sector borders of the file, not of the write. 1000 bytes at offset 100 give
            // pieces of 412, 512 and 76 bytes, ending at file offsets 512, 1024 and 1100.
            const size_t sectorEnd = size_t((change.offset + sqlite3_int64(from)) / kTornSectorSize + 1) * kTornSectorSize
                                     - size_t(change.offset);
            const size_t to = std::min(sectorEnd, change.bytes.size());
            sectors.emplace_back(from, to - from);
            from = to;
        }
        std::shuffle(sectors.begin(), sectors.end(), random);
        // The count runs from none to all of the sectors, so a write reported as torn may also be
        // missing or complete.
        sectors.resize(random() % (sectors.size() + 1));
        for (const auto& [start, length] : sectors)
            writeAt(fd, change.bytes.data() + start, length, change.offset + sqlite3_int64(start));
    }

    std::map<std::string, std::vector<UnsyncedChange>> byPath_;
};

// Shared by the SQLite callbacks and the FaultVfs methods, which may run on different threads; the
// settings, counters and records below are used under the mutex.
struct State {
    std::mutex mutex;
    sqlite3_vfs* wrapped = nullptr;   // the unix VFS
    int filesOpened = 0;
    // The armed failure.
    int failCall = -1;
    // Counted from 1, against the calls of the armed kind since failNth.
    int failAt = 0;
    int failSeen = 0;
    bool failed = false;
    // The armed power cut.
    int cutAt = 0;
    int cutSeen = 0;
    std::mt19937 cutRandom;
    bool powerOff = false;
    FaultVfs::Cut lastCut;
    UnsyncedChanges unsynced;
};

State& state()
{
    static State s;
    return s;
}

// Whether a read, write or sync is refused: the power is off, it is the armed failure, or it is
// the call at which the power goes off (the cut happens before it, so it never reaches the disk).
bool refused(FaultVfs::Call call)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.powerOff)
        return true;
    // Only calls of the armed kind are counted. The failure disarms itself when it strikes, so a
    // retry of the same call goes through.
    if (s.failCall == int(call) && ++s.failSeen == s.failAt) {
        s.failCall = -1;
        s.failed = true;
        return true;
    }
    // Writes, truncations and syncs count; reads do not. With cutPowerAt(3), the calls write,
    // read, write, sync lose the power at the sync, which makes nothing durable.
    if (call != FaultVfs::Call::Read && s.cutAt > 0 && ++s.cutSeen == s.cutAt) {
        s.cutAt = 0;
        // Runs under the lock, so no other thread can add a record while the files are being
        // rewritten.
        s.lastCut = s.unsynced.cut(s.cutRandom);
        s.powerOff = true;
        return true;
    }
    return false;
}

bool isOff()
{
    std::lock_guard lock(state().mutex);
    return state().powerOff;
}

// ---- The file: a unix file with the changes it makes recorded --------------------------------

struct File {
    // Must stay the first member: SQLite passes a pointer to it, and the callbacks cast that
    // pointer back to File.
    sqlite3_file base;
    sqlite3_file* real;
    const char* path;   // valid until xClose; null for a temporary file, which no cut keeps
};

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->real;
}

void record(File* file, UnsyncedChange change)
{
    if (!file->path)
        return;
    std::lock_guard lock(state().mutex);
    state().unsynced.add(file->path, std::move(change));
}

sqlite3_int64 sizeOf(sqlite3_file* file)
{
    sqlite3_int64 size = 0;
    file->pMethods->xFileSize(file, &size);
    return size;
}

std::string bytesAt(sqlite3_file* file, sqlite3_int64 offset, sqlite3_int64 length)
{
    // A length below zero counts as zero; it arises when a write starts past the end of the file
    // or a truncation asks for more than the current size.
    std::string bytes(size_t(std::max<sqlite3_int64>(length, 0)), '\0');
    if (!bytes.empty())
        file->pMethods->xRead(file, bytes.data(), int(bytes.size()), offset);
    return bytes;
}

int fileClose(sqlite3_file* file)
{
    // The records of the path stay, because closing a file does not make its content durable.
    return real(file)->pMethods->xClose(real(file));
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    if (refused(FaultVfs::Call::Read))
        return SQLITE_IOERR_READ;
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int fileWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    if (refused(FaultVfs::Call::Write))
        return SQLITE_IOERR_WRITE;
    auto* own = reinterpret_cast<File*>(file);
    if (own->path) {
        UnsyncedChange change;
        change.offset = offset;
        change.bytes.assign(static_cast<const char*>(data), size_t(amount));
        change.sizeBefore = sizeOf(own->real);
        // Has to be read before the real write overwrites it, and only as far as the file reaches:
        // 4096 bytes at offset 6144 of an 8192-byte file replace 2048. The read goes to the
        // wrapped file directly, so it does not count towards an armed failure.
        change.replaced = bytesAt(own->real, offset, std::min<sqlite3_int64>(amount, change.sizeBefore - offset));
        record(own, std::move(change));
    }
    return own->real->pMethods->xWrite(own->real, data, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    // A truncation counts as a write for both the armed failure and the power cut.
    if (refused(FaultVfs::Call::Write))
        return SQLITE_IOERR_TRUNCATE;
    auto* own = reinterpret_cast<File*>(file);
    if (own->path) {
        UnsyncedChange change;
        change.truncation = true;
        change.offset = size;
        change.sizeBefore = sizeOf(own->real);
        change.replaced = bytesAt(own->real, size, change.sizeBefore - size);
        record(own, std::move(change));
    }
    return own->real->pMethods->xTruncate(own->real, size);
}

int fileSync(sqlite3_file* file, int flags)
{
    if (refused(FaultVfs::Call::Sync))
        return SQLITE_IOERR_FSYNC;
    auto* own = reinterpret_cast<File*>(file);
    const int rc = own->real->pMethods->xSync(own->real, flags);
    // Only a successful sync makes the changes durable; after a failed one they remain open to a
    // later cut.
    if (rc == SQLITE_OK && own->path) {
        std::lock_guard lock(state().mutex);
        state().unsynced.synced(own->path);
    }
    return rc;
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int fileLock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int fileUnlock(sqlite3_file* file, int level)
{
    // Unlocking still works with the power off, as does closing, so a connection can be shut down
    // after a cut.
    return real(file)->pMethods->xUnlock(real(file), level);
}

int fileCheckReservedLock(sqlite3_file* file, int* out)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}

int fileControl(sqlite3_file* file, int op, void* arg)
{
    // The unix VFS grows a file for a size hint by itself, past xWrite and xTruncate; without
    // the hint every byte of growth is a recorded write. SQLite treats the hint as optional.
    if (op == SQLITE_FCNTL_SIZE_HINT)
        return SQLITE_NOTFOUND;
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}

int fileSectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int fileDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    // Writes to the shared memory are not recorded. It holds only the index of the write-ahead
    // log, which SQLite can rebuild from the log.
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, out);
}

int fileShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}

void fileShmBarrier(sqlite3_file* file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}

int fileShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

// Version 2: no xFetch, so SQLite reads every page through xRead, where a failure can be put.
const sqlite3_io_methods kFileMethods = {
    2,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    nullptr,
    nullptr,
};

// ---- The VFS ---------------------------------------------------------------------------------

sqlite3_vfs* unixVfs()
{
    return state().wrapped;
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* own = reinterpret_cast<File*>(file);
    // SQLite calls xClose only on a file whose pMethods is set, so a refused open must leave it
    // null.
    own->base.pMethods = nullptr;
    // The wrapped VFS's own file structure lies directly behind File, in the room that szOsFile
    // asks for.
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    own->path = name;
    if (isOff())
        return SQLITE_CANTOPEN;
    const int rc = unixVfs()->xOpen(unixVfs(), name, own->real, flags, outFlags);
    // Decided by the wrapped file and not by rc: SQLite closes a file with methods even when its
    // open failed, and that close has to reach the wrapped one.
    if (own->real->pMethods)
        own->base.pMethods = &kFileMethods;
    if (rc == SQLITE_OK) {
        std::lock_guard lock(state().mutex);
        ++state().filesOpened;
    }
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDirectory)
{
    if (isOff())
        return SQLITE_IOERR_DELETE;
    const int rc = unixVfs()->xDelete(unixVfs(), name, syncDirectory);
    if (rc == SQLITE_OK) {
        std::lock_guard lock(state().mutex);
        // A deletion counts as durable at once. A new file of the same name then starts without
        // old records, which a cut would otherwise apply to it.
        state().unsynced.synced(name);
    }
    return rc;
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return unixVfs()->xAccess(unixVfs(), name, flags, out);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return unixVfs()->xFullPathname(unixVfs(), name, size, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char* name)
{
    return unixVfs()->xDlOpen(unixVfs(), name);
}

void vfsDlError(sqlite3_vfs*, int size, char* out)
{
    unixVfs()->xDlError(unixVfs(), size, out);
}

void (*vfsDlSym(sqlite3_vfs*, void* library, const char* symbol))(void)
{
    return unixVfs()->xDlSym(unixVfs(), library, symbol);
}

void vfsDlClose(sqlite3_vfs*, void* library)
{
    unixVfs()->xDlClose(unixVfs(), library);
}

int vfsRandomness(sqlite3_vfs*, int size, char* out)
{
    return unixVfs()->xRandomness(unixVfs(), size, out);
}

int vfsSleep(sqlite3_vfs*, int microseconds)
{
    return unixVfs()->xSleep(unixVfs(), microseconds);
}

int vfsCurrentTime(sqlite3_vfs*, double* out)
{
    return unixVfs()->xCurrentTime(unixVfs(), out);
}

int vfsGetLastError(sqlite3_vfs*, int size, char* out)
{
    return unixVfs()->xGetLastError(unixVfs(), size, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return unixVfs()->xCurrentTimeInt64(unixVfs(), out);
}

} // namespace

FaultVfs& FaultVfs::install()
{
    static FaultVfs vfs;
    static sqlite3_vfs registered = [] {
        sqlite3_initialize();
        // Taken before the new VFS is registered as the default; afterwards this lookup would
        // return the wrapper itself.
        sqlite3_vfs* wrapped = sqlite3_vfs_find(nullptr);
        if (!wrapped)
            throw std::runtime_error("SQLite has no default VFS to wrap");
        state().wrapped = wrapped;
        sqlite3_vfs v{};
        v.iVersion = 2;
        // SQLite allocates this many bytes for each open file: File and, behind it, the wrapped
        // structure.
        v.szOsFile = int(sizeof(File)) + wrapped->szOsFile;
        v.mxPathname = wrapped->mxPathname;
        v.zName = "clinic-fault";
        v.xOpen = vfsOpen;
        v.xDelete = vfsDelete;
        v.xAccess = vfsAccess;
        v.xFullPathname = vfsFullPathname;
        v.xDlOpen = vfsDlOpen;
        v.xDlError = vfsDlError;
        v.xDlSym = vfsDlSym;
        v.xDlClose = vfsDlClose;
        v.xRandomness = vfsRandomness;
        v.xSleep = vfsSleep;
        v.xCurrentTime = vfsCurrentTime;
        v.xGetLastError = vfsGetLastError;
        v.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        return v;
    }();
    // The 1 makes it the default, so connections opened from now on use it without naming it,
    // while open ones keep theirs. SQLite keeps the pointer, so the structure has to be static.
    static const bool made = sqlite3_vfs_register(&registered, 1) == SQLITE_OK;
    if (!made)
        throw std::runtime_error("cannot register the fault VFS");
    return vfs;
}

int FaultVfs::filesOpened() const
{
    std::lock_guard lock(state().mutex);
    return state().filesOpened;
}

// With n = 1 the next call of that kind fails. Arming again replaces the earlier failure and
// clears failed().
void FaultVfs::failNth(Call call, int n)
{
    std::lock_guard lock(state().mutex);
    state().failCall = int(call);
    state().failAt = n;
    state().failSeen = 0;
    state().failed = false;
}

bool FaultVfs::failed() const
{
    std::lock_guard lock(state().mutex);
    return state().failed;
}

// Clears failed() as well, so read that first. An armed power cut is left as it is.
void FaultVfs::disarm()
{
    std::lock_guard lock(state().mutex);
    state().failCall = -1;
    state().failed = false;
}

// The seed decides what the cut keeps, drops and tears, so the same unsynced changes end the same
// way. Changes recorded before this call are part of the cut too.
void FaultVfs::cutPowerAt(int n, quint32 seed)
{
    std::lock_guard lock(state().mutex);
    state().cutAt = n;
    state().cutSeen = 0;
    state().cutRandom.seed(seed);
}

bool FaultVfs::powerIsOff() const
{
    return isOff();
}

FaultVfs::Cut FaultVfs::lastCut() const
{
    std::lock_guard lock(state().mutex);
    return state().lastCut;
}

void FaultVfs::restorePower()
{
    std::lock_guard lock(state().mutex);
    state().powerOff = false;
    state().cutAt = 0;
    // What the files hold now becomes the durable starting point, so a later cut cannot undo
    // anything written before this call.
    state().unsynced.forget();
}

} // namespace clinic::test
