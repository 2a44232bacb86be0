#pragma once
// Whether this workstation can reach the clinic's server, as one state for the whole process.
// The change listener watches the link on a connection of its own and sets the state; every
// statement on a server reads it first, so that while the link is down a save is refused at once,
// before anything is sent, instead of going half way or waiting on a dead connection. A
// connection that lived through a loss is opened afresh before its next statement, since its
// socket may be dead without knowing it. Nobody watching (tools, tests of the store): the link
// is never down and statements run as they always did.

#include <QAtomicInt>
#include <QObject>

namespace clinic {

class ServerLink : public QObject {
    Q_OBJECT
public:
    static ServerLink& instance();

    // True while a watcher keeps an eye on the link (the application on a server).
    bool isWatched() const { return watchers_.loadAcquire() > 0; }
    bool isDown() const { return down_.loadAcquire() != 0; }
    // How many times the link was lost since the process started.
    int losses() const { return losses_.loadAcquire(); }

    // Called by a watcher when it starts and stops; the link is up when the last one stops.
    void startWatching();
    void stopWatching();
    // The link was found lost (by the watcher, or by a statement that failed on it); nothing
    // happens while nobody watches, since nobody would find it back. Any thread.
    void markLost();
    // The watcher reached the server again. Any thread.
    void markRestored();

    // Throws DbError(FailureKind::ServerUnreachable) while the link is down, except on the
    // watcher's own thread, which needs its statements to find the server again.
    void refuseWhileDown() const;
    // The watcher's thread says so once.
    static void markWatcherThread();

Q_SIGNALS:
    // Emitted on the thread that changed the state; connect with a queued connection.
    void lost();
    void restored();

private:
    ServerLink() = default;

    QAtomicInt watchers_;
    QAtomicInt down_;
    QAtomicInt losses_;
};

} // namespace clinic
