// Patients and their treating doctors. A patient's balance is never stored: it is read from the
// patient's invoices and receipts with every patient read.

#include "core/repo/clinic_repo.h"
#include "core/repo/stored_text.h"

#include "core/format/format.h"

#include <cmath>

namespace clinic {

namespace {

// Invoices less receipts of the patient whose id the SQL expression `patientId` gives.
QString balanceOf(const QString& patientId)
{
    return QStringLiteral("((SELECT TOTAL(total) FROM invoices WHERE patient_id = %1) - "
                          "(SELECT TOTAL(amount) FROM receipts WHERE patient_id = %1))")
        .arg(patientId);
}

// Patient rows with their doctor (null when the doctor row is missing) and the balance rounded
// to two decimals, all in one statement.
template <typename Result>
Result selectPatients(const Sql& sql, const QString& filter, const QVariantList& values)
{
    Result rows = sql.read<Result>(QStringLiteral("SELECT p.*, d.name AS doctor_name, d.commission_percent AS doctor_commission_percent, "
                                        "%1 AS balance FROM patients p LEFT JOIN doctors d ON d.id = p.doctor_id %2")
                             .arg(balanceOf(QStringLiteral("p.id")), filter),
                         values);
    setColumn(rows, QStringLiteral("balance"), [](const auto& row) { return round2(number(row.value(QStringLiteral("balance")))); });
    return rows;
}

// The map's doctor_id truncated to an integer; a patient is never stored without a doctor.
qint64 requiredDoctorId(const Row& values)
{
    const double id = std::trunc(number(values, QStringLiteral("doctor_id")));
    if (!(id >= 1 && id < 9.0e18))
        throw StoreError(FailureKind::Required, QStringLiteral("doctor_id is required for patient"));
    return static_cast<qint64>(id);
}

QString trimmedText(const Row& values, const QString& key) { return storedText(text(values, key)); }

// The patients listPatients gives, from below `beforeId` and at most `limit` (all when negative).
template <typename Result>
Result listedPatients(const Sql& sql, const QString& q, std::optional<qint64> beforeId, int limit)
{
    QStringList conditions;
    QVariantList values;
    const QString search = q.trimmed();
    if (!search.isEmpty()) {
        const QString pattern = containsPattern(search);
        // The doctors matching the text are found once, rather than joined and tested per patient.
        const Dialect& d = sql.dialect();
        conditions << QStringLiteral("(%1 OR %2 OR %3 OR p.doctor_id IN (SELECT id FROM doctors WHERE %4))")
                          .arg(d.contains(QStringLiteral("p.name")), d.contains(QStringLiteral("p.phone")),
                               d.contains(QStringLiteral("p.code")), d.contains(QStringLiteral("name")));
        values << pattern << pattern << pattern << pattern;
    }
    if (beforeId) {
        conditions << QStringLiteral("p.id < ?");
        values << *beforeId;
    }
    QString filter = conditions.isEmpty() ? QString()
                                          : QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    filter += QStringLiteral("ORDER BY p.id DESC LIMIT ?");
    values << sql.dialect().limit(limit);
    return selectPatients<Result>(sql, filter, values);
}

} // namespace

Rows ClinicRepo::listPatients(const QString& q) const
{
    return listedPatients<Rows>(sql_, q, std::nullopt, -1);
}

CompactRows ClinicRepo::listPatientsPage(const QString& q, std::optional<qint64> beforeId, int limit) const
{
    return listedPatients<CompactRows>(sql_, q, beforeId, limit);
}

Row ClinicRepo::getPatient(qint64 id) const
{
    const Rows rows = selectPatients<Rows>(sql_, QStringLiteral("WHERE p.id = ? LIMIT 1"), {id});
    return rows.isEmpty() ? Row() : rows.first();
}

Row ClinicRepo::patientsOverview() const
{
    // A balance shows above 0.00 exactly when it is at least 0.005: two decimals are written from
    // the exact binary value, and 0.005 as a double lies just above five thousandths.
    return sql_.row(QStringLiteral("SELECT (SELECT COUNT(*) FROM patients) AS patients, "
                                   "(SELECT COUNT(*) FROM patients p WHERE %1 >= ?) AS owing, "
                                   "(SELECT name FROM patients ORDER BY id DESC LIMIT 1) AS newest_name")
                        .arg(balanceOf(QStringLiteral("p.id"))),
                    {0.005});
}

double ClinicRepo::patientBalance(qint64 id) const
{
    return sql_.scalar(QStringLiteral("SELECT %1").arg(balanceOf(QStringLiteral("?"))), {id, id}).toDouble();
}

qint64 ClinicRepo::createPatient(const Row& values, GivenCode given, QString* savedCode)
{
    Row patient = values;
    patient.insert(QStringLiteral("doctor_id"), requiredDoctorId(values));
    return createCodedRecord(QStringLiteral("patients"), patient, &ClinicRepo::nextPatientCode, LoggedAs::CodeAndName,
                             given, savedCode);
}

void ClinicRepo::updatePatient(qint64 id, const Row& values)
{
    Row patient = values;
    patient.insert(QStringLiteral("doctor_id"), requiredDoctorId(values));
    updateCodedRecord(QStringLiteral("patients"), id, patient);
}

void ClinicRepo::deletePatient(qint64 id)
{
    // The database removes the patient's plans and their items with it, and refuses the delete
    // while invoices, receipts, visits, lab orders or attachments refer to the patient.
    deleteRecord(QStringLiteral("patients"), id);
}

qint64 ClinicRepo::createDoctor(const Row& values)
{
    Transaction tx(db_);
    QString code = trimmedText(values, QStringLiteral("code"));
    if (code.isEmpty())
        code = nextDoctorCode();
    const QVariant active = values.value(QStringLiteral("is_active"));
    const qint64 id = sql_.insert(
        QStringLiteral("INSERT INTO doctors (code, name, phone, commission_percent, notes, is_active, created_at, created_by) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {code, trimmedText(values, QStringLiteral("name")), trimmedText(values, QStringLiteral("phone")),
         number(values, QStringLiteral("commission_percent")), trimmedText(values, QStringLiteral("notes")),
         active.isNull() ? 1 : integer(values, QStringLiteral("is_active")), sql_.now(), userIdValue()});
    log(QStringLiteral("create"), QStringLiteral("doctors"), id, text(values, QStringLiteral("name")));
    tx.commit();
    return id;
}

Rows ClinicRepo::listDoctors() const
{
    return sql_.rows(QStringLiteral(
        "SELECT d.*, "
        "(SELECT COUNT(*) FROM patients p WHERE p.doctor_id = d.id) AS patients_count, "
        "(SELECT COUNT(*) FROM clinic_cases c WHERE c.doctor_id = d.id) AS cases_count, "
        "(SELECT TOTAL(total) FROM invoices i WHERE i.doctor_id = d.id) AS total_billed, "
        "(SELECT TOTAL(amount) FROM receipts r WHERE r.doctor_id = d.id) AS total_collected "
        "FROM doctors d ORDER BY d.is_active DESC, d.id DESC"));
}

} // namespace clinic
