#include "core/db/change_listener.h"

#include "core/db/dialect.h"
#include "core/db/server_link.h"
#include "core/db/sql.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>

namespace clinic {

void ChangeBatch::add(const QString& announcement)
{
    const qsizetype colon = announcement.lastIndexOf(QLatin1Char(':'));
    tables.insert(announcement.left(colon < 0 ? announcement.size() : colon));
    bool ok = false;
    const qint64 patientId = colon < 0 ? 0 : announcement.mid(colon + 1).toLongLong(&ok);
    if (ok && patientId > 0)
        patientIds.insert(patientId);
}

bool ChangeBatch::touches(const QStringList& anyOf) const
{
    if (everything)
        return true;
    for (const QString& table : anyOf) {
        if (tables.contains(table))
            return true;
    }
    return false;
}

// Lives in the listener's thread: its connection, its timers and the batch being gathered.
class ChangeListener::Watch : public QObject {
public:
    Watch(const ServerTarget& target, ChangeListener* owner) : target_(target), owner_(owner)
    {
        quiet_.setSingleShot(true);
        longest_.setSingleShot(true);
        connect(&quiet_, &QTimer::timeout, this, &Watch::handOn);
        connect(&longest_, &QTimer::timeout, this, &Watch::handOn);
        connect(&probe_, &QTimer::timeout, this, &Watch::probe);
    }

    ~Watch() override
    {
        disconnectFromServer();
        ServerLink::instance().stopWatching();
    }

    // In the listener's thread.
    void start()
    {
        ServerLink::markWatcherThread();
        probe_.start(kProbeMs);
        if (!connectAndListen())
            ServerLink::instance().markLost();
    }

private:
    bool connectAndListen()
    {
        // A name of its own for each connection: a new one is not taken for one that lived
        // through the loss.
        static QAtomicInt count;
        connection_ = QStringLiteral("clinic-changes-%1").arg(count.fetchAndAddRelaxed(1));
        bool subscribed = false;
        try {
            const QSqlDatabase db = target_.open(connection_);
            subscribed = db.driver()->subscribeToNotification(QString::fromLatin1(Dialect::kChangesChannel));
            if (subscribed)
                connect(db.driver(), &QSqlDriver::notification, this,
                        [this](const QString&, QSqlDriver::NotificationSource, const QVariant& payload) { heard(payload.toString()); });
        } catch (const ClinicError&) {
            // Not reached: tried again at the next probe.
        }
        if (!subscribed) {
            disconnectFromServer();
            return false;
        }
        up_ = true;
        QMetaObject::invokeMethod(owner_, [owner = owner_] { Q_EMIT owner->listening(); }, Qt::QueuedConnection);
        return true;
    }

    void disconnectFromServer()
    {
        up_ = false;
        if (!QSqlDatabase::contains(connection_))
            return;
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }

    // Up: a statement proves the link (a stopped server or a dead cable fails it). Down: a new
    // connection is tried; once made, what was missed meanwhile is handed on as everything.
    void probe()
    {
        ServerLink& link = ServerLink::instance();
        if (up_) {
            if (answers()) {
                // A statement of the window failed on its own connection while the server was fine.
                link.markRestored();
                return;
            }
            disconnectFromServer();
            link.markLost();
        }
        if (!connectAndListen())
            return;
        link.markRestored();
        pending_.everything = true;
        handOn();
    }

    bool answers() const
    {
        // The driver closes a connection whose server went away as it reads from it.
        const QSqlDatabase db = QSqlDatabase::database(connection_, false);
        return db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
    }

    void heard(const QString& announcement)
    {
        pending_.add(announcement);
        quiet_.start(kQuietMs);
        if (!longest_.isActive())
            longest_.start(kLongestMs);
    }

    void handOn()
    {
        quiet_.stop();
        longest_.stop();
        if (pending_.isEmpty())
            return;
        QMetaObject::invokeMethod(owner_, [owner = owner_, batch = pending_] { Q_EMIT owner->changed(batch); },
                                  Qt::QueuedConnection);
        pending_ = ChangeBatch();
    }

    ServerTarget target_;
    ChangeListener* owner_;
    QString connection_;
    // Children, so that they move to the listener's thread with the watch.
    QTimer quiet_{this};
    QTimer longest_{this};
    QTimer probe_{this};
    ChangeBatch pending_;
    bool up_ = false;
};

ChangeListener::ChangeListener(const ServerTarget& target, QObject* parent) : QObject(parent), watch_(new Watch(target, this))
{
    qRegisterMetaType<ChangeBatch>();
    ServerLink::instance().startWatching();
    thread_.setObjectName(QStringLiteral("clinic-changes"));
    watch_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(watch_, [watch = watch_] { watch->start(); }, Qt::QueuedConnection);
}

ChangeListener::~ChangeListener()
{
    // The connection is closed in the thread that opened it.
    QMetaObject::invokeMethod(watch_, [watch = watch_] { delete watch; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

} // namespace clinic
