/*
 * Builds the pair of desktop services on first use and returns it by reference, so assigning to
 * its members changes what later callers get.
 */
#include "ui/screens/patient_detail/attachment_files.h"

#include "ui/widgets/file_choice.h"

#include <QDesktopServices>
#include <QUrl>

namespace clinic {

AttachmentDesktop& AttachmentDesktop::current()
{
    static AttachmentDesktop desktop{
        [](QWidget* parent) { return chooseFileToOpen(parent); },
        [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
    };
    return desktop;
}

} // namespace clinic
