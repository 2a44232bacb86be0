#pragma once
// How the attachments tab reaches the desktop: the native open-file dialog and opening a file
// with its default application. Both services sit behind AttachmentDesktop so that tests
// replace them and never open a real dialog or program. The copies are the store's
// (ClinicRepo::attachFile).

#include <QString>

#include <functional>

class QWidget;

namespace clinic {

struct AttachmentDesktop {
    // The path of one picked file of any type, or "" when the user cancelled.
    std::function<QString(QWidget* parent)> pickFile;
    // Hands the file to the system's default application; the outcome is not awaited.
    std::function<void(const QString& path)> openFile;

    // The services in use: the real desktop unless a test replaced them.
    static AttachmentDesktop& current();
};

} // namespace clinic
