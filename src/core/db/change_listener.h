#pragma once
// What the other workstations change, heard as it happens. On a server every committed write to a
// clinic table is announced on Dialect::kChangesChannel ("<table>:<patient id>"); a
// ChangeListener hears them on a connection of its own, in a thread of its own so that connecting
// and reconnecting never hold up the window, and hands them on in batches: what arrives while
// notifications keep coming (within a short window) becomes one ChangeBatch, so a burst of a
// hundred writes is one batch. It also watches the link (ServerLink): a probe every few seconds,
// and while the link is lost, an attempt to reconnect at the same pace; once back it listens
// again and hands on a batch of everything, since what was announced meanwhile was missed.

#include "core/db/server_target.h"

#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

namespace clinic {

// The tables and patients a batch of writes touched.
struct ChangeBatch {
    QSet<QString> tables;
    QSet<qint64> patientIds;
    // Announcements may have been missed: anything may have changed.
    bool everything = false;

    // Adds one announcement, "<table>:<patient id or empty>".
    void add(const QString& announcement);
    bool isEmpty() const { return !everything && tables.isEmpty(); }
    // True when the batch may have changed one of `anyOf` (everything, or one of them written).
    bool touches(const QStringList& anyOf) const;
    // True when the batch may have changed a row of the patient's.
    bool touchesPatient(qint64 patientId) const { return everything || patientIds.contains(patientId); }
};

class ChangeListener : public QObject {
    Q_OBJECT
public:
    // A batch is handed on once nothing more arrived for kQuietMs, and at the latest kLongestMs
    // after its first announcement, so that a screen is never more than a second behind.
    static constexpr int kQuietMs = 200;
    static constexpr int kLongestMs = 600;
    // How often the link is probed, and a lost one tried again.
    static constexpr int kProbeMs = 2000;

    // Starts listening to the clinic at `target` and watching the link at once.
    explicit ChangeListener(const ServerTarget& target, QObject* parent = nullptr);
    ~ChangeListener() override;
    ChangeListener(const ChangeListener&) = delete;
    ChangeListener& operator=(const ChangeListener&) = delete;

Q_SIGNALS:
    // On the thread that made the listener.
    void changed(const clinic::ChangeBatch& batch);
    // Subscribed to the announcements: at the start, and again after each reconnection.
    void listening();

private:
    class Watch;
    QThread thread_;
    Watch* watch_;
};

} // namespace clinic

Q_DECLARE_METATYPE(clinic::ChangeBatch)
