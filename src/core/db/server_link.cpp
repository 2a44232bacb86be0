/*
 * Holds the link's state in atomics, so threads change it without a lock; a signal goes out just
 * when the state really flips.
 */
#include "core/db/server_link.h"

#include "core/db/sql.h"

namespace clinic {

namespace {
thread_local bool watcherThread = false;
} // namespace

ServerLink& ServerLink::instance()
{
    static ServerLink link;
    return link;
}

void ServerLink::startWatching()
{
    watchers_.fetchAndAddOrdered(1);
}

void ServerLink::stopWatching()
{
    // fetchAndAddOrdered returns the count before the change: 1 means the last watcher left.
    if (watchers_.fetchAndAddOrdered(-1) == 1)
        markRestored();
}

void ServerLink::markLost()
{
    // When several threads report one loss, the swap succeeds for one, which counts it.
    if (!isWatched() || !down_.testAndSetOrdered(0, 1))
        return;
    losses_.fetchAndAddOrdered(1);
    Q_EMIT lost();
}

void ServerLink::markRestored()
{
    if (down_.testAndSetOrdered(1, 0))
        Q_EMIT restored();
}

void ServerLink::refuseWhileDown() const
{
    if (isDown() && !watcherThread)
        throw DbError(FailureKind::ServerUnreachable, QStringLiteral("the connection to the server is lost; retrying"), QString());
}

void ServerLink::markWatcherThread()
{
    watcherThread = true;
}

} // namespace clinic
