/*
 * Builds a ready clinic by inserting rows with plain SQL, then gives tests short helpers to add
 * more rows, read them back and make a chosen table event fail. The insert helpers return new ids,
 * and the constructor keeps these in public fields that later inserts refer to. Codes come from
 * counters inside the fixture, and rows get a fixed creation time. failOn and stopFailing work as
 * a pair and carry separate SQL for SQLite and for the PostgreSQL server. The free functions at
 * the end build ClinicRepo requests and check that a call throws DbError.
 */
#pragma once
// A signed-in clinic with one doctor, one patient, one treatment plan led by that doctor and one
// laboratory, written directly so that the visits, billing and labs tests depend on nothing
// but the operations they test.

#include "support/test_clinic.h"

#include <QtTest>

namespace clinic::test {

class BillingFixture {
public:
    BillingFixture()
    {
        clinic.signInAsAdmin();
        // The order matters: addPatient binds doctorId, and addCase is given both ids, so each row
        // must exist before the one that refers to it.
        doctorId = addDoctor(QStringLiteral("د. سامي"));
        patientId = addPatient(QStringLiteral("مريم"));
        caseId = addCase(patientId, doctorId, QStringLiteral("خطة تقويم"));
        labId = addLab(QStringLiteral("معمل النور"));
    }

    ClinicRepo& repo() { return clinic.repo(); }
    Sql sql() const { return clinic.sql(); }
    // Gives -1 when the repository has no current user.
    QVariant userId() { return QVariant(clinic.repo().currentUserId().value_or(-1)); }

    qint64 addDoctor(const QString& name)
    {
        // The counter goes up before it is used: the constructor's doctor is DR-1, and the first
        // one a test adds is DR-2.
        return sql().insert(QStringLiteral("INSERT INTO doctors (code, name, created_at) VALUES (?, ?, '2025-01-01 08:00:00')"),
                            {QStringLiteral("DR-%1").arg(++doctors_), name});
    }
    qint64 addPatient(const QString& name)
    {
        return sql().insert(QStringLiteral("INSERT INTO patients (code, name, doctor_id, created_at) VALUES (?, ?, ?, '2025-01-01 08:00:00')"),
                            {QStringLiteral("P-%1").arg(++patients_), name, doctorId});
    }
    qint64 addCase(qint64 patient, qint64 doctor, const QString& title)
    {
        return sql().insert(QStringLiteral("INSERT INTO clinic_cases (case_no, patient_id, doctor_id, title, created_at) "
                                           "VALUES (?, ?, ?, ?, '2025-01-01 08:00:00')"),
                            {QStringLiteral("CASE-%1").arg(++cases_), patient, doctor, title});
    }
    qint64 addLab(const QString& name, const QString& phone = QString(), const QString& code = QString())
    {
        // A given code is stored as it stands and leaves the counter alone.
        return sql().insert(QStringLiteral("INSERT INTO labs (code, name, phone, created_at) VALUES (?, ?, ?, '2025-01-01 08:00:00')"),
                            {code.isEmpty() ? QStringLiteral("LAB-X%1").arg(++labs_) : code, name, phone});
    }
    qint64 addPlanItem(qint64 plan, const QString& name, double qty, double price,
                       const QString& status = QStringLiteral("مخطط"))
    {
        // The plan is a clinic_cases id such as caseId. The line total is worked out here: 2 at
        // 150 is stored as 300.
        return sql().insert(QStringLiteral("INSERT INTO treatment_plan_items (plan_id, procedure_name, qty, price, line_total, status, note, created_at) "
                                           "VALUES (?, ?, ?, ?, ?, ?, '', '2025-01-01 08:00:00')"),
                            {plan, name, qty, price, qty * price, status});
    }

    int count(const QString& table, const QString& where = QStringLiteral("TRUE"), const QVariantList& values = {}) const
    {
        // Table and condition become part of the SQL text, while values fill the condition's
        // placeholders. The default TRUE keeps the statement valid without a condition.
        return sql().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values).toInt();
    }
    Row rowOf(const QString& table, qint64 id) const
    {
        return sql().row(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
    }
    Rows rowsOf(const QString& table, const QString& where = QStringLiteral("TRUE"), const QVariantList& values = {}) const
    {
        return sql().rows(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY id").arg(table, where), values);
    }
    // The newest activity-log entry.
    Row lastLog() const { return sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC LIMIT 1")); }

    // A test-only trigger that makes the named event fail, e.g. "BEFORE INSERT ON lab_orders",
    // optionally only when a condition on NEW holds.
    void failOn(const QString& event, const QString& when = QString())
    {
        const QString condition = when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when);
        if (!clinic.onServer()) {
            // A TEMP trigger belongs to this connection and goes away with it. RAISE(ABORT) undoes
            // the failing statement but leaves an open transaction for the caller to roll back.
            sql().exec(QStringLiteral("CREATE TEMP TRIGGER test_failure %1 %2 BEGIN SELECT RAISE(ABORT, 'test failure'); END")
                           .arg(event, condition));
            return;
        }
        // PostgreSQL needs the table name to drop a trigger, so the event must end with it:
        // "BEFORE INSERT ON lab_orders" gives "lab_orders".
        failingTable_ = event.section(QLatin1Char(' '), -1);
        // The function stays behind after stopFailing, so a later failOn has to be able to replace
        // it.
        sql().exec(QStringLiteral("CREATE OR REPLACE FUNCTION test_failure() RETURNS trigger LANGUAGE plpgsql "
                                  "AS $$ BEGIN RAISE EXCEPTION 'test failure'; END $$"));
        sql().exec(QStringLiteral("CREATE TRIGGER test_failure %1 FOR EACH ROW %2 EXECUTE FUNCTION test_failure()")
                       .arg(event, condition));
    }
    void stopFailing()
    {
        sql().exec(clinic.onServer() ? QStringLiteral("DROP TRIGGER test_failure ON %1").arg(failingTable_)
                                     : QStringLiteral("DROP TRIGGER test_failure"));
    }

    TestClinic clinic;
    qint64 doctorId = 0;
    qint64 patientId = 0;
    qint64 caseId = 0;
    qint64 labId = 0;

private:
    int doctors_ = 0;
    int patients_ = 0;
    int cases_ = 0;
    int labs_ = 0;
    QString failingTable_;
};

// A draft line of the visit and invoice editors.
inline ClinicRepo::LineItem line(const QString& name, double qty, double price)
{
    ClinicRepo::LineItem item;
    item.procedureName = name;
    item.qty = qty;
    item.price = price;
    return item;
}

inline ClinicRepo::LabOrderRequest labRequest(qint64 labId, const QString& workType, double cost,
                                              const QString& note = QString(),
                                              std::optional<qint64> visitId = std::nullopt)
{
    ClinicRepo::LabOrderRequest request;
    request.labId = labId;
    request.workType = workType;
    request.cost = cost;
    request.note = note;
    request.visitId = visitId;
    return request;
}

// Runs the call and checks that it failed with the database's error.
template <typename Call>
void expectDbError(Call call)
{
    // Only DbError is caught; another exception passes on to the caller. QFAIL returns from this
    // function, not from the test that called it.
    try {
        call();
        QFAIL("the call did not fail");
    } catch (const DbError&) {
    }
}

} // namespace clinic::test
