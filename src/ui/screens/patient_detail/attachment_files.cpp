#include "ui/screens/patient_detail/attachment_files.h"

#include "core/repo/clinic_repo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace clinic {

namespace {
// Taken names are skipped one millisecond at a time; a folder with this many copies of one
// name in a row is not a real case, only a guard against looping on a broken folder.
constexpr int kMaxNameTries = 10000;
} // namespace

AttachmentDesktop& AttachmentDesktop::current()
{
    static AttachmentDesktop desktop{
        [](QWidget* parent) { return QFileDialog::getOpenFileName(parent); },
        [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
    };
    return desktop;
}

QString attachmentsFolder(const ClinicRepo& repo)
{
    const QString database = repo.database().databaseName();
    return QDir::toNativeSeparators(QFileInfo(database).absoluteDir().filePath(QStringLiteral("attachments")));
}

bool liesInside(const QString& path, const QString& folder)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty())
        return false;
    return file.startsWith(root + QLatin1Char('/'));
}

StoredCopy storeAttachmentCopy(const QString& source, const QString& folder, qint64 epochMs)
{
    const QFileInfo picked(source);
    if (!picked.isFile())
        return {QString(), QStringLiteral("الملف المختار غير موجود")};
    const QDir dir(folder);
    if (!QDir().mkpath(folder))
        return {QString(), QStringLiteral("تعذر إنشاء مجلد المرفقات")};
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        const QString target = dir.filePath(QString::number(epochMs + attempt) + QLatin1Char('_') + picked.fileName());
        if (QFileInfo::exists(target))
            continue;
        // QFile::copy never replaces an existing file, so a name taken meanwhile fails here too.
        if (QFile::copy(picked.absoluteFilePath(), target))
            return {QDir::toNativeSeparators(target), QString()};
        if (!QFileInfo::exists(target))
            return {QString(), QStringLiteral("تعذر نسخ الملف إلى مجلد المرفقات")};
    }
    return {QString(), QStringLiteral("تعذر نسخ الملف إلى مجلد المرفقات")};
}

} // namespace clinic
