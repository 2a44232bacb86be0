#pragma once
// The day's copy of the clinic: taken at start and again whenever the date changes while the
// program runs, so that a workstation left on for weeks still gets one copy a day.

#include "core/db/failure.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

#include <functional>

namespace clinic {

class DailyBackupTimer : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Copies `db` into `folder` (BackupFiles::writeDaily); `clock` tells the time (tests set it).
    DailyBackupTimer(QSqlDatabase db, QString folder, Clock clock = &QDateTime::currentDateTime,
                     QObject* parent = nullptr);

    // Looks at the clock every `intervalMs` from now on.
    void start(int intervalMs = 60 * 1000);
    // Writes the day's copy unless the date has one or its copy was already tried today.
    void backUpIfDue();

Q_SIGNALS:
    void written(const QString& path);
    // The day's copy failed; it is tried again on the next date.
    void failed(clinic::FailureKind kind, const QString& details);

private:
    QSqlDatabase db_;
    QString folder_;
    Clock clock_;
    QDate triedOn_;
    QTimer timer_;
};

} // namespace clinic
