#include "ui/screens/patient_detail/attachment_files.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace clinic {

AttachmentDesktop& AttachmentDesktop::current()
{
    static AttachmentDesktop desktop{
        [](QWidget* parent) { return QFileDialog::getOpenFileName(parent); },
        [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
    };
    return desktop;
}

} // namespace clinic
