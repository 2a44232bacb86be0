#pragma once
// How a copy of the clinic is named to the person choosing it: its kind, the time of its last
// write, how many patients and documents it holds, and a warning when the clock looks wrong.

#include <QString>

namespace clinic {

struct BackupCopy;

QString backupCopyText(const BackupCopy& copy);

// Why a file of the data folder that a restore replaces cannot be the copy restored.
QString restoreReplacesSourceText();
// A disk that ran out of room while writing into `folder`.
QString diskFullText(const QString& folder);

} // namespace clinic
