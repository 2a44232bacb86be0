// Two workstations on one server clinic: what one saves reaches the other's listener, with the
// patient it concerns, a burst of writes as one batch; and a workstation that loses the server
// refuses its saves at once while the link is down and works again by itself once the server is
// back. Runs only against a server (DORIRO_TEST_SERVER); stopping and starting it also needs its
// script (DORIRO_TEST_SERVER_SCRIPT).

#include "core/db/change_listener.h"
#include "core/db/server_link.h"
#include "support/billing_fixture.h"
#include "support/server_script.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace clinic;

namespace {

// The batches a listener handed on so far.
QList<ChangeBatch> batchesOf(const QSignalSpy& spy)
{
    QList<ChangeBatch> batches;
    for (const QList<QVariant>& arguments : spy)
        batches << arguments.at(0).value<ChangeBatch>();
    return batches;
}

// The other workstation: a connection and a repository of its own on the same clinic.
class OtherWorkstation {
public:
    explicit OtherWorkstation(const ServerTarget& target) : repo_(std::make_unique<ClinicRepo>(target.open(connection()))) {}
    ~OtherWorkstation()
    {
        repo_.reset();
        closeConnection(connection());
    }
    ClinicRepo& repo() { return *repo_; }

private:
    static QString connection() { return QStringLiteral("other-workstation"); }
    std::unique_ptr<ClinicRepo> repo_;
};

} // namespace

class TestLiveChanges : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::BillingFixture> reception_;
    std::unique_ptr<ChangeListener> listener_;
    std::unique_ptr<QSignalSpy> batches_;

    ServerTarget target() { return reception_->clinic.appDb().server(); }

private Q_SLOTS:
    void initTestCase()
    {
        if (test::ServerDatabase::serverUnderTest().isEmpty())
            QSKIP("needs a PostgreSQL server (DORIRO_TEST_SERVER)");
    }

    // A clinic with the second workstation's listener subscribed.
    void init()
    {
        reception_ = std::make_unique<test::BillingFixture>();
        listener_ = std::make_unique<ChangeListener>(target());
        QSignalSpy listening(listener_.get(), &ChangeListener::listening);
        QVERIFY(listening.wait(10000));
        batches_ = std::make_unique<QSignalSpy>(listener_.get(), &ChangeListener::changed);
    }
    void cleanup()
    {
        batches_.reset();
        listener_.reset();
        reception_.reset();
        QVERIFY(!ServerLink::instance().isWatched());
        QVERIFY(!ServerLink::instance().isDown());
    }

    void receiptReachesTheOtherWorkstationWithItsPatient()
    {
        const qint64 other = reception_->addPatient(QStringLiteral("سلمى"));
        QVERIFY(batches_->wait(5000));   // the patient added directly
        batches_->clear();
        reception_->repo().createReceipt(reception_->patientId, 50, QStringLiteral("كاش"), QString());
        QVERIFY(batches_->wait(5000));
        const ChangeBatch batch = batchesOf(*batches_).constFirst();
        QVERIFY(!batch.everything);
        QVERIFY(batch.tables.contains(QStringLiteral("receipts")));
        QVERIFY(batch.touchesPatient(reception_->patientId));
        QVERIFY(!batch.touchesPatient(other));
        QVERIFY(batch.touches({QStringLiteral("receipts")}));
        QVERIFY(!batch.touches({QStringLiteral("items"), QStringLiteral("labs")}));
    }

    // The appointment book follows the other workstations as the patient's documents do.
    void bookingReachesTheOtherWorkstationWithItsPatient()
    {
        ClinicRepo::AppointmentRequest booking;
        booking.patientId = reception_->patientId;
        booking.doctorId = reception_->doctorId;
        booking.start = QDateTime(QDate(2031, 3, 15), QTime(10, 0));
        reception_->repo().bookAppointment(booking);
        QVERIFY(batches_->wait(5000));
        const ChangeBatch batch = batchesOf(*batches_).constFirst();
        QVERIFY(batch.touches({QStringLiteral("appointments")}));
        QVERIFY(batch.touchesPatient(reception_->patientId));
    }

    // A hundred receipts of two patients, saved one after the other, come as one batch naming both.
    void burstOfWritesIsOneBatch()
    {
        const qint64 other = reception_->addPatient(QStringLiteral("سلمى"));
        QVERIFY(batches_->wait(5000));
        batches_->clear();
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < 100; ++i)
            reception_->repo().createReceipt(i % 2 ? other : reception_->patientId, 1, QStringLiteral("كاش"), QString());
        const qint64 took = burst.elapsed();
        QVERIFY(batches_->wait(5000));
        QTest::qWait(ChangeListener::kLongestMs * 2);
        // A burst longer than a batch may hold is handed on in turns, at most one per batch window.
        if (took < ChangeListener::kLongestMs)
            QCOMPARE(batches_->count(), 1);
        else
            QVERIFY2(batches_->count() <= took / ChangeListener::kLongestMs + 1, qPrintable(QString::number(took)));
        ChangeBatch all;
        for (const ChangeBatch& batch : batchesOf(*batches_)) {
            all.tables.unite(batch.tables);
            all.patientIds.unite(batch.patientIds);
        }
        QVERIFY(all.touchesPatient(reception_->patientId));
        QVERIFY(all.touchesPatient(other));
    }

    // The server stops during a session: the link is found lost, a save on either workstation is
    // refused at once with nothing written; once the server is back the link comes back by
    // itself, the listener hands on everything, and both workstations save again.
    void lostServerRefusesSavesAndComesBack()
    {
        OtherWorkstation doctor(target());
        const ServerLink& link = ServerLink::instance();
        QVERIFY(test::runServerScript(QStringLiteral("halt")));
        QTRY_VERIFY_WITH_TIMEOUT(link.isDown(), ChangeListener::kProbeMs * 5);

        for (ClinicRepo* repo : {&reception_->repo(), &doctor.repo()}) {
            QElapsedTimer refusal;
            refusal.start();
            try {
                repo->createReceipt(reception_->patientId, 20, QStringLiteral("كاش"), QString());
                QFAIL("a save went through while the server was down");
            } catch (const ClinicError& error) {
                QCOMPARE(error.kind(), FailureKind::ServerUnreachable);
            }
            // Refused before anything was sent: no connection attempt, no wait on a dead socket.
            QVERIFY2(refusal.elapsed() < ServerTarget::kConnectTimeoutSeconds * 1000, qPrintable(QString::number(refusal.elapsed())));
        }

        QVERIFY(test::runServerScript(QStringLiteral("resume")));
        QTRY_VERIFY_WITH_TIMEOUT(!link.isDown(), ChangeListener::kProbeMs * 10);
        QTRY_VERIFY_WITH_TIMEOUT(!batchesOf(*batches_).isEmpty() && batchesOf(*batches_).constLast().everything, 5000);

        reception_->repo().createReceipt(reception_->patientId, 30, QStringLiteral("كاش"), QString());
        doctor.repo().createReceipt(reception_->patientId, 40, QStringLiteral("كاش"), QString());
        QCOMPARE(reception_->count(QStringLiteral("receipts")), 2);
        QCOMPARE(reception_->sql().scalar(QStringLiteral("SELECT SUM(amount) FROM receipts")).toDouble(), 70.0);
    }

    // Without a watcher (tools, the store's own tests) a lost connection refuses only the
    // statement that met it: the next one opens the connection again.
    void unwatchedLinkIsNeverDown()
    {
        listener_.reset();
        ServerLink::instance().markLost();
        QVERIFY(!ServerLink::instance().isDown());
        reception_->repo().createReceipt(reception_->patientId, 10, QStringLiteral("كاش"), QString());
        QCOMPARE(reception_->count(QStringLiteral("receipts")), 1);
    }
};

QTEST_GUILESS_MAIN(TestLiveChanges)
#include "tst_live_changes.moc"
