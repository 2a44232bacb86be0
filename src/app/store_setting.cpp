/*
 * Reads and writes one key of an INI file in the data folder; each call opens the file anew, so
 * the object caches no setting.
 */
#include "app/store_setting.h"

#include "core/db/failure.h"

#include <QDir>
#include <QSettings>

namespace clinic {

namespace {
const char* const kServerKey = "store/server";
}

QString StoreSetting::path() const
{
    return QDir(folder_).filePath(QStringLiteral("settings.ini"));
}

QString StoreSetting::server() const
{
    return QSettings(path(), QSettings::IniFormat).value(QLatin1String(kServerKey)).toString().trimmed();
}

void StoreSetting::setServer(const QString& target) const
{
    QDir().mkpath(folder_);
    QSettings settings(path(), QSettings::IniFormat);
    if (target.trimmed().isEmpty())
        settings.remove(QLatin1String(kServerKey));
    else
        settings.setValue(QLatin1String(kServerKey), target.trimmed());
    // Written out now, since QSettings otherwise defers the write and status() would not yet show
    // its failure.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw ClinicError(FailureKind::FolderUnwritable,
                          QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path())));
}

} // namespace clinic
