#pragma once
// Files that are either whole on the disk or not there: synced before they count, renamed into
// place over the old ones, and their folder synced so that the rename survives a power cut.

#include <QString>

namespace clinic {

// Flushes the file's bytes to the disk. Throws ClinicError(Io).
void syncFile(const QString& path);
// Flushes a folder's entries (a rename or a new file in it). No-op where folders cannot be synced.
void syncFolder(const QString& path);
// Renames `from` over `to` in one step (the same folder). Throws ClinicError(Io).
void renameOver(const QString& from, const QString& to);
// Copies `from` to `to` (which must not exist) through "<to>.part", synced and renamed into place.
// The copy takes the permissions of a new file, never those of the source. Throws ClinicError.
void copyDurably(const QString& from, const QString& to);

} // namespace clinic
