#pragma once
// Files the clinic hands out (printed papers, exported lists) are written whole or not at all:
// beside their target, every write checked, and renamed over it only once all of it is on
// disk. A failure leaves an earlier file of the same name as it was and no new file behind.

#include <QIODevice>
#include <QString>

#include <functional>

namespace clinic {

// Writes `path` through `write`, which returns false to stop (nothing is then saved) and may
// throw (nothing is saved either). Returns whether the file was saved. Throws ClinicError when
// it could not be: FolderUnwritable when the file cannot be made in its folder, DiskFull when
// the disk ran out of space, Io for any other failed write or the final rename.
bool writeWholeFile(const QString& path, const std::function<bool(QIODevice& out)>& write);

} // namespace clinic
