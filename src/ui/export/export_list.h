#pragma once
// "تصدير" from a section's title bar: the whole list written to a CSV file the user names, with
// a progress indicator when it takes more than a moment, and a cancel that leaves no file.

#include "core/repo/clinic_repo.h"

class QWidget;

namespace clinic {

// Asks where to save (the documents folder and a dated name by default), then exports. True
// when the file was written; the outcome is told in the snackbar.
bool exportList(QWidget* from, ClinicRepo& repo, ClinicRepo::ExportList list);

// The same export to `path`, without asking where.
bool exportListToFile(QWidget* from, ClinicRepo& repo, ClinicRepo::ExportList list, const QString& path);

} // namespace clinic
