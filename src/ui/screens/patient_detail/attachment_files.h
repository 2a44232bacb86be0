#pragma once
// Where the attachments tab keeps its copies and how it reaches the desktop: the native
// open-file dialog and opening a file with its default application. Both desktop services sit
// behind AttachmentDesktop so that tests replace them and never open a real dialog or program.

#include <QString>

#include <functional>

class QWidget;

namespace clinic {

class ClinicRepo;

struct AttachmentDesktop {
    // The path of one picked file of any type, or "" when the user cancelled.
    std::function<QString(QWidget* parent)> pickFile;
    // Hands the file to the system's default application; the outcome is not awaited.
    std::function<void(const QString& path)> openFile;

    // The services in use: the real desktop unless a test replaced them.
    static AttachmentDesktop& current();
};

// "attachments" beside the clinic's database file ("<Documents>/doriro_clinic/attachments").
QString attachmentsFolder(const ClinicRepo& repo);

// The copy of one picked file in the attachments folder.
struct StoredCopy {
    QString path;    // native separators; empty when the copy failed
    QString error;   // why it failed (Arabic), empty on success
};

// True when `path` names a file inside `folder` (or one of its subfolders), symbolic links and
// ".." resolved: the only files the application may delete for an attachment record.
bool liesInside(const QString& path, const QString& folder);

// Copies `source` into `folder` (created with its parents when missing) as
// "<epochMs>_<base name>". An existing file is never overwritten: the next free prefix is taken.
StoredCopy storeAttachmentCopy(const QString& source, const QString& folder, qint64 epochMs);

} // namespace clinic
