/*
 * On each timer tick the clock's date is compared with the last one tried; a new date leads to one
 * attempt through BackupFiles, whose outcome goes out as a signal.
 */
#include "core/db/daily_backup.h"

#include "core/db/backup.h"

namespace clinic {

DailyBackupTimer::DailyBackupTimer(QSqlDatabase db, QString folder, Clock clock, QObject* parent)
    : QObject(parent), db_(std::move(db)), folder_(std::move(folder)), clock_(std::move(clock))
{
    connect(&timer_, &QTimer::timeout, this, &DailyBackupTimer::backUpIfDue);
}

void DailyBackupTimer::start(int intervalMs)
{
    timer_.start(intervalMs);
}

void DailyBackupTimer::backUpIfDue()
{
    const QDateTime now = clock_();
    // A closed database does not use up the day's attempt.
    if (now.date() == triedOn_ || !db_.isOpen())
        return;
    // Set before writing, so a failure is not repeated every tick.
    triedOn_ = now.date();
    try {
        const QString written = BackupFiles::writeDaily(db_, folder_, now);
        if (!written.isEmpty())
            Q_EMIT this->written(written);
    } catch (const std::exception& error) {
        Q_EMIT failed(failureKindOf(error), QString::fromUtf8(error.what()));
    }
}

} // namespace clinic
