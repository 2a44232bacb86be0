#pragma once
// Keeps this workstation in the list of who is signed in while the shell is open: on a server it
// tells the clinic every third of the time a session stays listed that the sign-in is still
// there. A heartbeat that fails (the server out of reach) is silent; the next one tries again.
// On the file, where one workstation works, nothing is written.

#include <QObject>

class QTimer;

namespace clinic {

class ClinicRepo;

class SessionHeartbeat : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 20 * 1000;

    explicit SessionHeartbeat(ClinicRepo& repo, QObject* parent = nullptr);

    bool isBeating() const;

private:
    void beat();

    ClinicRepo& repo_;
    QTimer* timer_;
};

} // namespace clinic
