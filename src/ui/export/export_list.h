#pragma once
// "تصدير" from a section's title bar: the whole list written to a CSV file the user names, with
// a progress indicator when it takes more than a moment, and a cancel that leaves no file.

#include "core/repo/clinic_repo.h"

#include <QList>

class QWidget;

namespace clinic {

class AppBar;

// Asks where to save (the documents folder and a dated name by default), then exports. True
// when the file was written; the outcome is told in the snackbar.
bool exportList(QWidget* from, ClinicRepo& repo, ClinicRepo::ExportList list);

// The title bar's "تصدير CSV" action of a section (objectName "exportAction"): one list is
// exported at a click; a section of several lists offers them in a menu.
void addExportAction(AppBar* bar, QWidget* from, ClinicRepo& repo, const QList<ClinicRepo::ExportList>& lists);

// The same export to `path`, without asking where.
bool exportListToFile(QWidget* from, ClinicRepo& repo, ClinicRepo::ExportList list, const QString& path);

} // namespace clinic
