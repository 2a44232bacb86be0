#pragma once
// The one way the program asks for a file or a folder on disk. Where the platform has a dialog of
// its own, that one shows; otherwise Qt's, whose file list writes its modification dates in the
// system's locale (an English "18 Dec 2026" on an English system): here they follow the
// program's, as every other date in the window does. Each gives the chosen path, empty when the
// person cancels.

#include <QString>

class QWidget;

namespace clinic {

QString chooseFileToOpen(QWidget* parent, const QString& caption = QString(), const QString& folder = QString(),
                         const QString& filter = QString());
// `suggested` is the path offered: its folder is opened and its name is typed in.
QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);
QString chooseFolder(QWidget* parent, const QString& caption, const QString& startIn);

} // namespace clinic
