#pragma once
// How a copy of the clinic is named to the person choosing it: its kind, the time of its last
// write, how many patients and documents it holds, and a warning when the clock looks wrong.

#include <QString>

namespace clinic {

struct BackupCopy;

QString backupCopyText(const BackupCopy& copy);

} // namespace clinic
