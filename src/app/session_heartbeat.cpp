#include "app/session_heartbeat.h"

#include "core/repo/clinic_repo.h"

#include <QTimer>

namespace clinic {

static_assert(SessionHeartbeat::kIntervalMs * 3 <= ClinicRepo::kSessionSeenWithinSeconds * 1000,
              "a workstation misses two heartbeats before it drops off the list");

SessionHeartbeat::SessionHeartbeat(ClinicRepo& repo, QObject* parent) : QObject(parent), repo_(repo), timer_(new QTimer(this))
{
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, &SessionHeartbeat::beat);
    if (repo_.sessionNeedsHeartbeat())
        timer_->start();
}

bool SessionHeartbeat::isBeating() const
{
    return timer_->isActive();
}

void SessionHeartbeat::beat()
{
    try {
        repo_.keepSessionAlive();
    } catch (const std::exception&) {
        // Out of reach for now: nothing to tell the user; the next beat tries again.
    }
}

} // namespace clinic
