// Patients and doctors: guarded writes with their log entries, balances, search and the
// doctors' figures.

#include "support/test_clinic.h"

#include <QtTest>

using namespace clinic;

namespace {

// Writes the row in plain SQL rather than through createDoctor, so it adds nothing to activity_log
// and the tests can count the entries made by the repository calls alone. The commission is fixed
// at 10, which searchAndMissingDoctor reads back through the patient list, and the returned id is
// what the tests store as doctor_id. Pass 0 for active to get a retired doctor.
qint64 insertDoctor(const Sql& sql, const QString& code, const QString& name, int active = 1)
{
    return sql.insert(QStringLiteral("INSERT INTO doctors (code, name, is_active, commission_percent, created_at) "
                                     "VALUES (?, ?, ?, 10, 'x')"),
                      {code, name, active});
}

// Values as the patient form would hand them over: gender is a null QString and age a typed null,
// and the two must end up differently, gender as an empty text and age as NULL. The doctor is a
// QVariant so that doctorIsRequired can pass reals, text and negative numbers through the same
// helper.
Row patientValues(const QString& name, const QVariant& doctorId)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("phone"), QStringLiteral("0790000000")},
            {QStringLiteral("doctor_id"), doctorId}, {QStringLiteral("gender"), QString()},
            {QStringLiteral("age"), QVariant(QMetaType(QMetaType::LongLong))}};
}

// A table name cannot be a bound parameter, so it is pasted into the statement; pass only fixed
// names written in the tests.
int count(const Sql& sql, const QString& table)
{
    return sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// Inserts just the columns that the balances and the doctors' figures are summed from, with no
// plan, lines or log entry behind them. A doctor or case left out is an invalid QVariant, which Qt
// binds as NULL, so the invoice then counts for the patient but for no doctor.
void addInvoice(const Sql& sql, qint64 patientId, double total, const QVariant& doctorId = QVariant(),
                const QVariant& caseId = QVariant())
{
    sql.exec(QStringLiteral("INSERT INTO invoices (dt, patient_id, doctor_id, case_id, total) VALUES ('x', ?, ?, ?, ?)"),
             {patientId, doctorId, caseId, total});
}

// The counterpart of addInvoice: the amount is taken off what the patient owes and, when a doctor
// is given, adds to what that doctor collected.
void addReceipt(const Sql& sql, qint64 patientId, double amount, const QVariant& doctorId = QVariant(),
                const QVariant& caseId = QVariant())
{
    sql.exec(QStringLiteral("INSERT INTO receipts (dt, patient_id, doctor_id, case_id, amount) VALUES ('x', ?, ?, ?, ?)"),
             {patientId, doctorId, caseId, amount});
}

} // namespace

// Each test makes its own TestClinic and starts from empty tables, which is why codes can be
// expected to begin at 0001 and row counts can be compared exactly. A function ending in _data
// supplies the rows for the test of the same name, which Qt Test then runs once per row.
class TestPatients : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follows one new patient through everything createPatient adds to the given values: the code,
    // the creation time, the user and the log entry. It then creates a second one from the same
    // values with an explicit code.
    void createPatientStampsCodeAndLogs()
    {
        test::TestClinic clinic;
        // The created_by check below compares with the current user's id, so somebody has to be
        // signed in before the patient is written.
        clinic.signInAsAdmin();
        const Sql sql = clinic.sql();
        const qint64 doctor = insertDoctor(sql, QStringLiteral("DR-0001"), QStringLiteral("د. سامي"));
        ClinicRepo& repo = clinic.repo();
        Row values = patientValues(QStringLiteral("مريم"), doctor);
        // A code made of spaces counts as no code at all, so the first number, P-0001, is assigned
        // instead of the blanks being stored.
        values.insert(QStringLiteral("code"), QStringLiteral("  "));
        const qint64 id = repo.createPatient(values);
        const Row stored = sql.row(QStringLiteral("SELECT * FROM patients WHERE id = ?"), {id});
        QCOMPARE(text(stored, QStringLiteral("code")), QStringLiteral("P-0001"));
        QCOMPARE(integer(stored, QStringLiteral("doctor_id")), doctor);
        // The form hands a blank gender as a null QString, which Qt would bind as NULL.
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE gender IS NULL")).toInt(), 0);
        // This comparison alone could not tell an empty text from NULL, because a NULL converts to
        // an empty QString too. The count above is what rules NULL out.
        QCOMPARE(sql.scalar(QStringLiteral("SELECT gender FROM patients WHERE id = ?"), {id}).toString(), QStringLiteral(""));
        // Age keeps its NULL, unlike gender: an unknown age must not turn into 0 or an empty text.
        QVERIFY(stored.value(QStringLiteral("age")).isNull());
        QCOMPARE(integer(stored, QStringLiteral("created_by")), repo.currentUserId().value_or(-1));
        QVERIFY(!text(stored, QStringLiteral("created_at")).isEmpty());
        const Row entry = sql.row(QStringLiteral("SELECT * FROM activity_log WHERE entity = 'patients'"));
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("create"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("P-0001 مريم"));

        // A given code is kept (trimmed); numbering continues from the highest stored code.
        values.insert(QStringLiteral("code"), QStringLiteral(" P-0010 "));
        // P-0001 and P-0010 are now stored, so the next code is P-0011; numbering by the count of
        // rows would have given P-0003.
        repo.createPatient(values);
        QCOMPARE(repo.nextPatientCode(), QStringLiteral("P-0011"));
    }

    // The id is judged after conversion to a whole number: 0.9 becomes 0 and is refused like zero,
    // while 2.7 becomes 2 and is accepted. The accepted rows all lead to doctor 2 and not to
    // doctor 1, so falling back on the first doctor would show.
    void doctorIsRequired_data()
    {
        QTest::addColumn<QVariant>("doctorId");
        QTest::addColumn<qint64>("stored");  // 0: refused
        QTest::newRow("missing") << QVariant() << qint64(0);
        QTest::newRow("zero") << QVariant(0) << qint64(0);
        QTest::newRow("below one") << QVariant(0.9) << qint64(0);
        QTest::newRow("negative") << QVariant(-3) << qint64(0);
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << qint64(0);
        QTest::newRow("2.0 stores 2") << QVariant(2.0) << qint64(2);
        QTest::newRow("truncated") << QVariant(2.7) << qint64(2);
        QTest::newRow("numeric text") << QVariant(QStringLiteral("2")) << qint64(2);
    }

    // Puts the same values through createPatient and updatePatient, because both must apply the
    // same rule with the same message. A refusal must leave the patients and the log as they were;
    // an acceptance must leave two patients with the expected doctor.
    void doctorIsRequired()
    {
        QFETCH(QVariant, doctorId);
        QFETCH(qint64, stored);
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        insertDoctor(sql, QStringLiteral("DR-0001"), QStringLiteral("أ"));
        const qint64 doctor2 = insertDoctor(sql, QStringLiteral("DR-0002"), QStringLiteral("ب"));
        // The data rows name doctor 2 by number, so the test means something only if the second
        // insert really got that id.
        QCOMPARE(doctor2, 2);
        ClinicRepo& repo = clinic.repo();
        // The existing patient starts with doctor 1, so an accepted update has to move it to
        // doctor 2 to be counted at the end.
        const qint64 existing = repo.createPatient(patientValues(QStringLiteral("قائم"), 1));
        const int logBefore = count(sql, QStringLiteral("activity_log"));
        Row values = patientValues(QStringLiteral("سعاد"), doctorId);
        // The invalid QVariant of the "missing" row stands for an absent key, so the key is taken
        // out rather than passed with a null value.
        if (!doctorId.isValid())
            values.remove(QStringLiteral("doctor_id"));
        // The first pass creates and the second updates. Both run even when the first is refused,
        // since the exception is caught inside the loop.
        for (int update = 0; update < 2; ++update) {
            try {
                if (update)
                    repo.updatePatient(existing, values);
                else
                    repo.createPatient(values);
                // Reached only when the write did not throw, so the row must be one that expects
                // an id; the handler checks the reverse.
                QVERIFY(stored > 0);
            } catch (const StoreError& e) {
                QCOMPARE(stored, qint64(0));
                QCOMPARE(e.message(), QStringLiteral("doctor_id is required for patient"));
            }
        }
        // After two refusals the only patient is the one created beforehand, still under its old
        // name, so the unfiltered SELECT below can mean no other row.
        if (stored == 0) {
            QCOMPARE(count(sql, QStringLiteral("patients")), 1);
            QCOMPARE(count(sql, QStringLiteral("activity_log")), logBefore);
            QCOMPARE(text(sql.row(QStringLiteral("SELECT name FROM patients")), QStringLiteral("name")), QStringLiteral("قائم"));
            return;
        }
        // Two patients are expected: the one just created and the existing one, moved over from
        // doctor 1.
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE doctor_id = ?"), {stored}).toInt(), 2);
        // On the file, stored as an integer rather than as text or a real; the server's column
        // holds nothing else.
        if (!clinic.onServer())
            QCOMPARE(sql.scalar(QStringLiteral("SELECT typeof(doctor_id) FROM patients WHERE id = ?"), {existing}).toString(),
                     QStringLiteral("integer"));
    }

    // Keys are columns only when they are columns of patients; anything else is refused whole.
    void unknownColumnsAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("listed figure") << QStringLiteral("balance");
        QTest::newRow("joined alias") << QStringLiteral("doctor_name");
        // The quote in this key would end a quoted column name. The whole key has to be compared
        // with the real columns, and it matches none of them.
        QTest::newRow("SQL in a key") << QStringLiteral("name\") VALUES ('x'); DROP TABLE patients; --");
    }

    // The name and doctor that go with the bad key are valid, so a write that merely dropped the
    // key would succeed and show up here as a second patient or a changed name. The refusal has to
    // cover the whole call, its log entry included.
    void unknownColumnsAreRefused()
    {
        QFETCH(QString, key);
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        const qint64 doctor = insertDoctor(sql, QStringLiteral("DR-0001"), QStringLiteral("أ"));
        ClinicRepo& repo = clinic.repo();
        const qint64 id = repo.createPatient(patientValues(QStringLiteral("قائم"), doctor));
        const int logBefore = count(sql, QStringLiteral("activity_log"));
        Row values = patientValues(QStringLiteral("جديد"), doctor);
        values.insert(key, 1);
        QVERIFY_THROWS_EXCEPTION(StoreError, repo.createPatient(values));
        QVERIFY_THROWS_EXCEPTION(StoreError, repo.updatePatient(id, values));
        QCOMPARE(count(sql, QStringLiteral("patients")), 1);
        QCOMPARE(text(sql.row(QStringLiteral("SELECT name FROM patients")), QStringLiteral("name")), QStringLiteral("قائم"));
        QCOMPARE(count(sql, QStringLiteral("activity_log")), logBefore);
    }

    // The code, the creation time and the id are real columns of patients, so passing them does
    // not make the update fail as an unknown key would. They are left out of the write while the
    // other values go through, which lets a form hand back a complete row.
    void updateKeepsCodeAndCreationTime()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        const Sql sql = clinic.sql();
        const qint64 doctor = insertDoctor(sql, QStringLiteral("DR-0001"), QStringLiteral("أ"));
        const qint64 other = insertDoctor(sql, QStringLiteral("DR-0002"), QStringLiteral("ب"));
        ClinicRepo& repo = clinic.repo();
        const qint64 id = repo.createPatient(patientValues(QStringLiteral("مريم"), doctor));
        const Row before = sql.row(QStringLiteral("SELECT * FROM patients WHERE id = ?"), {id});
        Row values = patientValues(QStringLiteral("مريم أحمد"), other);
        values.insert(QStringLiteral("code"), QStringLiteral("P-9999"));
        values.insert(QStringLiteral("created_at"), QStringLiteral("2000-01-01 00:00:00"));
        values.insert(QStringLiteral("id"), id + 100);   // a caller can never rewrite the key
        // A null QString for notes must be stored as an empty text on update as well, as gender
        // is; the count below covers both columns.
        values.insert(QStringLiteral("notes"), QString());
        repo.updatePatient(id, values);
        // Looked up by the old id: had the key been rewritten to id + 100, this row would come
        // back empty and the comparisons below would fail.
        const Row after = sql.row(QStringLiteral("SELECT * FROM patients WHERE id = ?"), {id});
        QCOMPARE(count(sql, QStringLiteral("patients")), 1);
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE notes IS NULL OR gender IS NULL")).toInt(), 0);
        QCOMPARE(text(after, QStringLiteral("code")), text(before, QStringLiteral("code")));
        QCOMPARE(text(after, QStringLiteral("created_at")), text(before, QStringLiteral("created_at")));
        QCOMPARE(text(after, QStringLiteral("name")), QStringLiteral("مريم أحمد"));
        QCOMPARE(integer(after, QStringLiteral("doctor_id")), other);
        QCOMPARE(integer(after, QStringLiteral("updated_by")), repo.currentUserId().value_or(-1));
        // Creating the patient was logged too, so the entry is picked by its action. Its details
        // hold the new name alone, whereas a create entry puts the code before the name.
        const Row entry = sql.row(QStringLiteral("SELECT * FROM activity_log WHERE action = 'update'"));
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("patients"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("مريم أحمد"));
    }

    // Checks that the three ways to read a balance agree: patientBalance, the single patient's row
    // and the patient list. The first patient owes 200 + 100 - 120.5 = 179.5.
    void balances()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        const qint64 doctor = insertDoctor(sql, QStringLiteral("DR-0001"), QStringLiteral("أ"));
        ClinicRepo& repo = clinic.repo();
        const qint64 owes = repo.createPatient(patientValues(QStringLiteral("أ"), doctor));
        // With no invoices or receipts, an SQL sum yields NULL rather than 0; this patient checks
        // that the balance still comes out as 0.
        const qint64 nothing = repo.createPatient(patientValues(QStringLiteral("ب"), doctor));
        const qint64 inexact = repo.createPatient(patientValues(QStringLiteral("ج"), doctor));
        addInvoice(sql, owes, 200);
        addInvoice(sql, owes, 100);
        addReceipt(sql, owes, 120.5);
        addInvoice(sql, inexact, 0.1);
        addInvoice(sql, inexact, 0.2);
        QCOMPARE(repo.patientBalance(owes), 179.5);
        QCOMPARE(repo.patientBalance(nothing), 0.0);
        QCOMPARE(repo.patientBalance(inexact), 0.1 + 0.2);  // not rounded
        QCOMPARE(number(repo.getPatient(owes), QStringLiteral("balance")), 179.5);
        QCOMPARE(number(repo.getPatient(inexact), QStringLiteral("balance")), 0.3);
        // This was the last patient created, so the next id belongs to nobody. An unknown id gives
        // an empty row, not an exception.
        QVERIFY(repo.getPatient(inexact + 1).isEmpty());
        QHash<qint64, double> listed;
        for (const Row& r : repo.listPatients())
            listed.insert(integer(r, QStringLiteral("id")), number(r, QStringLiteral("balance")));
        QCOMPARE(listed.value(owes), 179.5);
        QCOMPARE(listed.value(nothing), 0.0);
        QCOMPARE(listed.value(inexact), 0.3);
    }

    void searchAndMissingDoctor_data()
    {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("names");  // newest first
        QTest::newRow("blank lists all") << QStringLiteral("   ")
                                         << QStringList{QStringLiteral("بلا طبيب"), QStringLiteral("رقم"), QStringLiteral("كود"),
                                                        QStringLiteral("طبيبه 05"), QStringLiteral("اسم05")};
        // The search text is trimmed before matching, otherwise " 05 " with its spaces would find
        // none of these. The patient without a doctor is the one left out, since neither its name,
        // its code P-0006 nor its phone contains 05.
        QTest::newRow("05 between spaces, four columns")
            << QStringLiteral(" 05 ")
            << QStringList{QStringLiteral("رقم"), QStringLiteral("كود"), QStringLiteral("طبيبه 05"), QStringLiteral("اسم05")};
        // No patient has this text in its own name, code or phone; the three are found through the
        // doctor they belong to.
        QTest::newRow("doctor's name") << QStringLiteral("سامي")
                                       << QStringList{QStringLiteral("رقم"), QStringLiteral("كود"), QStringLiteral("اسم05")};
        QTest::newRow("Latin letters ignore case") << QStringLiteral("abc") << QStringList{QStringLiteral("كود")};
        QTest::newRow("no match") << QStringLiteral("xyz") << QStringList{};
    }

    // Besides the matches, this checks their order, because comparing two lists compares positions
    // too: the patient added last must come first. Each returned row is then checked for its
    // doctor's columns.
    void searchAndMissingDoctor()
    {
        QFETCH(QString, q);
        QFETCH(QStringList, names);
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        const qint64 sami = insertDoctor(sql, QStringLiteral("DR-0001"), QStringLiteral("د. سامي"));
        const qint64 doctor05 = insertDoctor(sql, QStringLiteral("DR-0002"), QStringLiteral("د. 05"));
        // Inserts directly so that the codes and phones are exactly what the searches rely on, and
        // so that a patient can point to a doctor who does not exist.
        const auto add = [&](const QString& code, const QString& name, const QString& phone, qint64 doctor) {
            sql.exec(QStringLiteral("INSERT INTO patients (code, name, phone, doctor_id) VALUES (?, ?, ?, ?)"),
                     {code, name, phone, doctor});
        };
        add(QStringLiteral("P-0001"), QStringLiteral("اسم05"), QStringLiteral("0777"), sami);
        add(QStringLiteral("P-0002"), QStringLiteral("طبيبه 05"), QStringLiteral("0777"), doctor05);
        add(QStringLiteral("P-ABC05"), QStringLiteral("كود"), QStringLiteral("0777"), sami);
        add(QStringLiteral("P-0004"), QStringLiteral("رقم"), QStringLiteral("0505"), sami);
        // No doctor has id 99, yet the patient must stay in the list with NULL in the doctor's
        // columns; a join that kept only matched rows would lose it. The code skips P-0005, which
        // the search for 05 would have found.
        add(QStringLiteral("P-0006"), QStringLiteral("بلا طبيب"), QStringLiteral("0777"), 99);
        QStringList found;
        const Rows rows = clinic.repo().listPatients(q);
        for (const Row& r : rows)
            found << text(r, QStringLiteral("name"));
        QCOMPARE(found, names);
        for (const Row& r : rows) {
            QVERIFY(r.contains(QStringLiteral("iban")));
            if (text(r, QStringLiteral("name")) == QStringLiteral("بلا طبيب")) {
                QVERIFY(r.value(QStringLiteral("doctor_name")).isNull());
                QVERIFY(r.value(QStringLiteral("doctor_commission_percent")).isNull());
            } else {
                QVERIFY(!text(r, QStringLiteral("doctor_name")).isEmpty());
                QCOMPARE(number(r, QStringLiteral("doctor_commission_percent")), 10.0);
            }
        }
    }

    // Each statement adds one kind of document and takes the patient's id as its single bound
    // value, so the test can run any of them the same way.
    void deleteRefusedWhileDocumentsExist_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("invoice") << QStringLiteral("INSERT INTO invoices (dt, patient_id, total) VALUES ('x', ?, 1)");
        QTest::newRow("receipt") << QStringLiteral("INSERT INTO receipts (dt, patient_id, amount) VALUES ('x', ?, 1)");
        QTest::newRow("visit") << QStringLiteral("INSERT INTO visits (dt, patient_id) VALUES ('x', ?)");
        QTest::newRow("attachment") << QStringLiteral("INSERT INTO patient_attachments (dt, patient_id) VALUES ('x', ?)");
    }

    // The plan goes with the patient in a successful delete, so a refused one must leave it whole.
    // The counts of cases and plan items at the end would reveal a delete that removed the plan
    // and then stopped at the document.
    void deleteRefusedWhileDocumentsExist()
    {
        QFETCH(QString, document);
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        const qint64 doctor = insertDoctor(sql, QStringLiteral("DR-0001"), QStringLiteral("أ"));
        ClinicRepo& repo = clinic.repo();
        const qint64 id = repo.createPatient(patientValues(QStringLiteral("م"), doctor));
        repo.saveTreatmentPlan(id, std::nullopt, doctor, QString(), QString(), QString(),
                               {ClinicRepo::PlanItem(QStringLiteral("X"))});
        sql.exec(document, {id});
        try {
            repo.deletePatient(id);
            QFAIL("delete was not refused");
        } catch (const DbError& e) {
            // Only a foreign key refusal counts here; any other database error would mean the
            // delete failed for a different reason.
            QVERIFY(e.isForeignKey());
        }
        QCOMPARE(count(sql, QStringLiteral("patients")), 1);
        QCOMPARE(count(sql, QStringLiteral("clinic_cases")), 1);
        QCOMPARE(count(sql, QStringLiteral("treatment_plan_items")), 1);
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE action = 'delete'")).toInt(), 0);
    }

    // Both patients get the same two-item plan, so four items exist before the delete and two must
    // remain. A delete that reached beyond the given patient would leave fewer.
    void deleteRemovesPlansWithThePatient()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        const qint64 doctor = insertDoctor(sql, QStringLiteral("DR-0001"), QStringLiteral("أ"));
        ClinicRepo& repo = clinic.repo();
        const qint64 id = repo.createPatient(patientValues(QStringLiteral("م"), doctor));
        const qint64 kept = repo.createPatient(patientValues(QStringLiteral("باق"), doctor));
        const ClinicRepo::PlanItems items{ClinicRepo::PlanItem(QStringLiteral("X")), ClinicRepo::PlanItem(QStringLiteral("Y"))};
        repo.saveTreatmentPlan(id, std::nullopt, doctor, QString(), QString(), QString(), items);
        repo.saveTreatmentPlan(kept, std::nullopt, doctor, QString(), QString(), QString(), items);
        repo.deletePatient(id);
        QCOMPARE(count(sql, QStringLiteral("patients")), 1);
        QCOMPARE(count(sql, QStringLiteral("clinic_cases")), 1);
        QCOMPARE(count(sql, QStringLiteral("treatment_plan_items")), 2);
        const Row entry = sql.row(QStringLiteral("SELECT * FROM activity_log WHERE action = 'delete'"));
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("patients"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        // The entry's details are blank, so the deleted patient can be identified from it only by
        // entity_id.
        QCOMPARE(text(entry, QStringLiteral("details")), QString());
    }

    // Unlike patients, an unknown key is ignored here instead of refused. The first doctor gives
    // only a name and shows the defaults: an assigned code, an empty phone, no commission and
    // active. The second gives every value, to show that given ones replace the defaults and that
    // texts are trimmed.
    void createDoctorBuildsItsRow()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        ClinicRepo& repo = clinic.repo();
        const qint64 first = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("  د. ليلى ")},
                                                {QStringLiteral("unknown"), QStringLiteral("ignored")}});
        Row stored = sql.row(QStringLiteral("SELECT * FROM doctors WHERE id = ?"), {first});
        QCOMPARE(text(stored, QStringLiteral("code")), QStringLiteral("DR-0001"));
        QCOMPARE(text(stored, QStringLiteral("name")), QStringLiteral("د. ليلى"));
        QCOMPARE(text(stored, QStringLiteral("phone")), QString());
        QCOMPARE(number(stored, QStringLiteral("commission_percent")), 0.0);
        QCOMPARE(integer(stored, QStringLiteral("is_active")), 1);
        QVERIFY(!text(stored, QStringLiteral("created_at")).isEmpty());
        const Row entry = sql.row(QStringLiteral("SELECT * FROM activity_log WHERE entity = 'doctors'"));
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("د. ليلى"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), first);

        const qint64 second = repo.createDoctor({{QStringLiteral("code"), QStringLiteral(" DR-0100 ")},
                                                 {QStringLiteral("name"), QStringLiteral("ب")},
                                                 {QStringLiteral("phone"), QStringLiteral(" 079 ")},
                                                 {QStringLiteral("commission_percent"), 12.5},
                                                 {QStringLiteral("notes"), QStringLiteral(" n ")},
                                                 {QStringLiteral("is_active"), 0}});
        stored = sql.row(QStringLiteral("SELECT * FROM doctors WHERE id = ?"), {second});
        QCOMPARE(text(stored, QStringLiteral("code")), QStringLiteral("DR-0100"));
        QCOMPARE(text(stored, QStringLiteral("phone")), QStringLiteral("079"));
        QCOMPARE(number(stored, QStringLiteral("commission_percent")), 12.5);
        QCOMPARE(text(stored, QStringLiteral("notes")), QStringLiteral("n"));
        // An explicit 0 must survive; treating it as not given would make the doctor active by
        // default.
        QCOMPARE(integer(stored, QStringLiteral("is_active")), 0);

        // A duplicate code is the database's refusal, with nothing logged.
        try {
            repo.createDoctor({{QStringLiteral("code"), QStringLiteral("DR-0100")}, {QStringLiteral("name"), QStringLiteral("ج")}});
            QFAIL("duplicate code accepted");
        } catch (const DbError& e) {
            QVERIFY(e.isUnique());
        }
        QCOMPARE(count(sql, QStringLiteral("doctors")), 2);
        // One entry for each of the two doctors created, and none for the refused third.
        QCOMPARE(count(sql, QStringLiteral("activity_log")), 2);
    }

    // Sets up three doctors whose figures and places in the list must differ: one with patients
    // and documents, one retired and one with nothing.
    void listDoctorsFiguresAndOrder()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        ClinicRepo& repo = clinic.repo();
        const qint64 busy = insertDoctor(sql, QStringLiteral("DR-0001"), QStringLiteral("أ"));
        const qint64 retired = insertDoctor(sql, QStringLiteral("DR-0002"), QStringLiteral("ب"), 0);
        const qint64 idle = insertDoctor(sql, QStringLiteral("DR-0003"), QStringLiteral("ج"));
        const qint64 p1 = repo.createPatient(patientValues(QStringLiteral("1"), busy));
        repo.createPatient(patientValues(QStringLiteral("2"), busy));
        // A plan without items still makes a case, which is what cases_count counts. The doctor's
        // other patient has no plan, so the two counts come out as 2 and 1.
        repo.saveTreatmentPlan(p1, std::nullopt, busy, QString(), QString(), QString(), {});
        addInvoice(sql, p1, 300, busy);
        addInvoice(sql, p1, 50.25, busy);
        // The patient belongs to the busy doctor but this invoice names the retired one. Billing
        // follows the doctor on the document, so the busy doctor's total stays 300 + 50.25 =
        // 350.25 without the 999.
        addInvoice(sql, p1, 999, retired);
        addReceipt(sql, p1, 120.5, busy);

        const Rows rows = repo.listDoctors();
        QCOMPARE(rows.size(), 3);
        QList<qint64> order;
        for (const Row& r : rows)
            order << integer(r, QStringLiteral("id"));
        // Active doctors come first and, among them, the newest: id 3 before id 1. The retired
        // doctor is last although newer than the busy one. The checks below use fixed positions
        // and depend on this order.
        QCOMPARE(order, (QList<qint64>{idle, busy, retired}));
        QCOMPARE(integer(rows[1], QStringLiteral("patients_count")), 2);
        QCOMPARE(integer(rows[1], QStringLiteral("cases_count")), 1);
        QCOMPARE(number(rows[1], QStringLiteral("total_billed")), 350.25);
        QCOMPARE(number(rows[1], QStringLiteral("total_collected")), 120.5);
        QCOMPARE(text(rows[1], QStringLiteral("code")), QStringLiteral("DR-0001"));
        for (const char* figure : {"patients_count", "cases_count", "total_billed", "total_collected"}) {
            // Checked for NULL before the value, so that a doctor with no patients or documents is
            // known to get a real 0 and not an absent figure.
            QVERIFY(!rows[0].value(QLatin1String(figure)).isNull());
            QCOMPARE(number(rows[0], QLatin1String(figure)), 0.0);
        }
    }
};

// Runs the tests with a core application only, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPatients)
#include "tst_patients.moc"
