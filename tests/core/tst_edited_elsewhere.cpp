// Two workstations editing one record: a save made over a version that the other has saved since
// is refused, and nothing of the other's save is lost. Runs on the file (two connections) and on
// a server alike.

#include "support/billing_fixture.h"
#include "support/second_workstation.h"

#include "core/auth/password_key.h"
#include "core/repo/record_version.h"

#include <QtTest>

#include <functional>
#include <future>
#include <thread>

using namespace clinic;
using clinic::test::failureOf;

namespace {
enum class Kind { Patient, Plan, Lab, Supplier, ClinicProfile, AccountState, AccountPassword };
} // namespace

Q_DECLARE_METATYPE(Kind)

namespace {

// A record as its dialog edits it: what the dialog reads (the version), a save over a version
// (`edit` 1 and 2 write different data), and what the saves change, to compare.
struct Record {
    std::function<qint64(ClinicRepo&)> version;
    std::function<void(ClinicRepo&, std::optional<qint64>, int edit)> save;
    std::function<QVariant(ClinicRepo&)> stored;
};

struct Fixture : test::BillingFixture {
    Fixture()
    {
        supplierId = repo().createSupplier({{QStringLiteral("name"), QStringLiteral("مورد")}});
        clerkId = sql().insert(QStringLiteral("INSERT INTO app_users (username, password_key, full_name, role, is_active, "
                                              "created_at) VALUES ('clerk', 'x', 'موظف', 'user', 1, '2025-01-01 08:00:00')"));
    }

    Record record(Kind kind)
    {
        const auto versionOf = [](const Row& row) { return integer(row, QString::fromLatin1(kRowVersion)); };
        const auto withVersion = [](Row values, std::optional<qint64> version) {
            if (version)
                values.insert(QString::fromLatin1(kRowVersion), *version);
            return values;
        };
        const QString name = QStringLiteral("اسم %1");
        switch (kind) {
        case Kind::Patient:
            return {[=, this](ClinicRepo& r) { return versionOf(r.getPatient(patientId)); },
                    [=, this](ClinicRepo& r, std::optional<qint64> v, int edit) {
                        r.updatePatient(patientId, withVersion({{QStringLiteral("name"), name.arg(edit)},
                                                                {QStringLiteral("doctor_id"), doctorId}}, v));
                    },
                    [this](ClinicRepo& r) { return r.getPatient(patientId).value(QStringLiteral("name")); }};
        case Kind::Plan:
            return {[this](ClinicRepo& r) { return integer(r.getCase(caseId), QStringLiteral("row_version")); },
                    [=, this](ClinicRepo& r, std::optional<qint64> v, int edit) {
                        r.saveTreatmentPlan(patientId, caseId, doctorId, name.arg(edit), QString(), QString(),
                                            {ClinicRepo::PlanItem(QStringLiteral("حشوة %1").arg(edit), 1, 100 * edit)}, v);
                    },
                    [this](ClinicRepo& r) {
                        QStringList plan{text(r.getCase(caseId), QStringLiteral("title"))};
                        for (const Row& item : r.listTreatmentPlanItems(caseId))
                            plan << text(item, QStringLiteral("procedure_name")) + QLatin1Char('/') + text(item, QStringLiteral("price"));
                        return QVariant(plan);
                    }};
        case Kind::Lab:
            return {[=, this](ClinicRepo& r) { return versionOf(r.getLab(labId)); },
                    [=, this](ClinicRepo& r, std::optional<qint64> v, int edit) {
                        r.updateLab(labId, withVersion({{QStringLiteral("name"), name.arg(edit)}}, v));
                    },
                    [this](ClinicRepo& r) { return r.getLab(labId).value(QStringLiteral("name")); }};
        case Kind::Supplier:
            return {[=, this](ClinicRepo& r) { return versionOf(r.getSupplier(supplierId)); },
                    [=, this](ClinicRepo& r, std::optional<qint64> v, int edit) {
                        r.updateSupplier(supplierId, withVersion({{QStringLiteral("name"), name.arg(edit)}}, v));
                    },
                    [this](ClinicRepo& r) { return r.getSupplier(supplierId).value(QStringLiteral("name")); }};
        case Kind::ClinicProfile:
            // The first save of all: no profile row yet on either workstation.
            return {[](ClinicRepo& r) { return r.clinicProfile().rowVersion.value_or(-1); },
                    [=](ClinicRepo& r, std::optional<qint64> v, int edit) {
                        ClinicRepo::ClinicProfile profile;
                        profile.name = name.arg(edit);
                        profile.rowVersion = v;
                        r.saveClinicProfile(profile);
                    },
                    [](ClinicRepo& r) { return r.clinicProfile().name; }};
        case Kind::AccountState:
            return {[=, this](ClinicRepo& r) { return versionOf(r.getUser(clerkId)); },
                    [this](ClinicRepo& r, std::optional<qint64> v, int edit) { r.setUserActive(clerkId, edit != 1, v); },
                    [this](ClinicRepo& r) { return r.getUser(clerkId).value(QStringLiteral("is_active")); }};
        case Kind::AccountPassword:
            return {[=, this](ClinicRepo& r) { return versionOf(r.getUser(clerkId)); },
                    [this](ClinicRepo& r, std::optional<qint64> v, int edit) {
                        r.resetUserPassword(clerkId, QStringLiteral("temporary-%1").arg(edit), v);
                    },
                    [this](ClinicRepo&) {
                        return sql().scalar(QStringLiteral("SELECT password_key FROM app_users WHERE id = ?"), {clerkId});
                    }};
        }
        return {};
    }

    int logEntries() const { return count(QStringLiteral("activity_log")); }

    qint64 supplierId = 0;
    qint64 clerkId = 0;
};

void addKinds()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("patient") << Kind::Patient;
    QTest::newRow("plan with its items") << Kind::Plan;
    QTest::newRow("laboratory") << Kind::Lab;
    QTest::newRow("supplier") << Kind::Supplier;
    QTest::newRow("clinic data") << Kind::ClinicProfile;
    QTest::newRow("account state") << Kind::AccountState;
    QTest::newRow("account password") << Kind::AccountPassword;
}

} // namespace

class TestEditedElsewhere : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both workstations open the record; the first saves, the second's save over the version it
    // read is refused and leaves the first one's data and the log as they were. Read again, the
    // second workstation saves.
    void secondSaveOverAnOlderVersionIsRefused_data() { addKinds(); }
    void secondSaveOverAnOlderVersionIsRefused()
    {
        QFETCH(Kind, kind);
        Fixture f;
        test::SecondWorkstation second(f.clinic);
        const Record record = f.record(kind);
        const qint64 firstRead = record.version(f.repo());
        const qint64 secondRead = record.version(second.repo());
        QCOMPARE(secondRead, firstRead);

        record.save(f.repo(), firstRead, 1);
        const QVariant firstSaved = record.stored(f.repo());
        const int entries = f.logEntries();
        QCOMPARE(failureOf([&] { record.save(second.repo(), secondRead, 2); }), FailureKind::EditedElsewhere);
        QCOMPARE(record.stored(f.repo()), firstSaved);
        QCOMPARE(record.stored(second.repo()), firstSaved);
        QCOMPARE(f.logEntries(), entries);

        record.save(second.repo(), record.version(second.repo()), 2);
        QVERIFY(record.stored(f.repo()) != firstSaved);
    }

    // A save without a version is written whatever the stored one (a caller that showed nobody
    // the record), and still raises it for the dialogs open elsewhere.
    void saveWithoutVersionWritesAndRaisesIt()
    {
        Fixture f;
        const Record record = f.record(Kind::Lab);
        const qint64 read = record.version(f.repo());
        record.save(f.repo(), std::nullopt, 1);
        record.save(f.repo(), std::nullopt, 2);
        QCOMPARE(record.version(f.repo()), read + 2);
        QCOMPARE(failureOf([&] { record.save(f.repo(), read, 1); }), FailureKind::EditedElsewhere);
    }

    // A record deleted on the other workstation: the save is the store's usual refusal, with or
    // without a version, and nothing is created in its place.
    void saveOfADeletedRecordIsNotFound()
    {
        Fixture f;
        test::SecondWorkstation second(f.clinic);
        const Record record = f.record(Kind::Supplier);
        const qint64 read = record.version(second.repo());
        f.repo().deleteSupplier(f.supplierId);
        QCOMPARE(failureOf([&] { record.save(second.repo(), read, 2); }), FailureKind::NotFound);
        QCOMPARE(failureOf([&] { record.save(second.repo(), std::nullopt, 2); }), FailureKind::NotFound);
        QCOMPARE(f.count(QStringLiteral("suppliers")), 0);
    }

    // Writes that change a record outside its own dialog refuse a dialog opened before them;
    // writes that change nothing a dialog shows, or that the next read would make again, do not.
    void writesBesideTheDialog_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<std::function<void(Fixture&)>>("write");
        QTest::addColumn<bool>("refused");
        QTest::newRow("visit on the plan") << Kind::Plan << std::function<void(Fixture&)>([](Fixture& f) {
            f.repo().createVisit(f.patientId, f.caseId, QString(), QString(), {{QStringLiteral("خلع"), 1, 50, {}}}, true);
        }) << true;
        QTest::newRow("lab order of the plan received") << Kind::Plan << std::function<void(Fixture&)>([](Fixture& f) {
            const qint64 order = f.repo().createLabOrder(f.patientId, f.labId, QStringLiteral("تاج"), 80, true, QString(),
                                                         QString(), f.caseId);
            f.repo().markLabOrderReceived(order);
        }) << true;
        QTest::newRow("plan items read up to date") << Kind::Plan << std::function<void(Fixture&)>([](Fixture& f) {
            // An invoice line that no plan item stands for yet: the read writes its item.
            const qint64 invoice = f.sql().insert(
                QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, case_id, total) "
                               "VALUES ('INV-X1', '2025-01-02 09:00:00', ?, ?, 30)"),
                {f.patientId, f.caseId});
            f.sql().exec(QStringLiteral("INSERT INTO invoice_items (invoice_id, procedure_name, qty, price, line_total) "
                                        "VALUES (?, 'تنظيف', 1, 30, 30)"),
                         {invoice});
            QCOMPARE(f.repo().listTreatmentPlanItems(f.caseId).size(), 1);
        }) << false;
        QTest::newRow("plan saved with another doctor") << Kind::Patient << std::function<void(Fixture&)>([](Fixture& f) {
            f.repo().saveTreatmentPlan(f.patientId, std::nullopt, f.addDoctor(QStringLiteral("د. ليلى")), QString(),
                                       QString(), QString(), {});
        }) << true;
        QTest::newRow("plan saved with the same doctor") << Kind::Patient << std::function<void(Fixture&)>([](Fixture& f) {
            f.repo().saveTreatmentPlan(f.patientId, std::nullopt, f.doctorId, QString(), QString(), QString(), {});
        }) << false;
        QTest::newRow("own password changed") << Kind::AccountPassword << std::function<void(Fixture&)>([](Fixture& f) {
            // The clerk changes the password while an administrator's reset dialog is open.
            f.sql().exec(QStringLiteral("UPDATE app_users SET password_key = ? WHERE id = ?"),
                         {passwordKey(QStringLiteral("clerk-pass")), f.clerkId});
            test::SecondWorkstation clerk(f.clinic, QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
            clerk.repo().changePassword(QStringLiteral("clerk-pass"), QStringLiteral("clerk-new-pass"));
        }) << true;
    }
    void writesBesideTheDialog()
    {
        QFETCH(Kind, kind);
        QFETCH(std::function<void(Fixture&)>, write);
        QFETCH(bool, refused);
        Fixture f;
        const Record record = f.record(kind);
        const qint64 read = record.version(f.repo());
        write(f);
        const FailureKind outcome = failureOf([&] { record.save(f.repo(), read, 1); });
        QCOMPARE(outcome, refused ? FailureKind::EditedElsewhere : FailureKind::Other);
    }

    // A patient deleted on one workstation while the other records a receipt for them: the
    // delete waits for the receipt and is then refused; the patient and the receipt both stay.
    void deleteWhileAnotherWorkstationUsesTheRecord()
    {
        Fixture f;
        std::promise<void> ready;
        std::promise<void> go;
        FailureKind deleteOutcome = FailureKind::Other;
        std::thread other([&] {
            test::SecondWorkstation second(f.clinic);
            ready.set_value();
            go.get_future().wait();
            deleteOutcome = failureOf([&] { second.repo().deletePatient(f.patientId); });
        });
        ready.get_future().wait();
        Transaction receipt(f.repo().database());
        f.repo().createReceipt(f.patientId, 40, QString(), QString());
        go.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the delete is waiting
        receipt.commit();
        other.join();
        QCOMPARE(deleteOutcome, FailureKind::ForeignKey);
        QCOMPARE(f.count(QStringLiteral("patients"), QStringLiteral("id = ?"), {f.patientId}), 1);
        QCOMPARE(f.count(QStringLiteral("receipts"), QStringLiteral("patient_id = ?"), {f.patientId}), 1);
    }
};

QTEST_GUILESS_MAIN(TestEditedElsewhere)
#include "tst_edited_elsewhere.moc"
