#pragma once
// ClinicRepo: the one object through which every screen reads and writes the clinic's data.
// Methods are synchronous on the single connection; a write that spans several tables runs in
// one transaction together with its activity-log entry. Reads return rows as column -> value maps.
// Failures throw DbError (the database's own error) or StoreError (a refusal with a short message).

#include "core/db/sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace clinic {

class ClinicRepo {
public:
    explicit ClinicRepo(QSqlDatabase db);
    ClinicRepo(const ClinicRepo&) = delete;
    ClinicRepo& operator=(const ClinicRepo&) = delete;

    QSqlDatabase database() const { return db_; }

    // ---- Signed-in user ------------------------------------------------------------------
    // The system user until a login succeeds: no id, "system", "System".
    std::optional<qint64> currentUserId() const { return currentUserId_; }
    QString currentUsername() const { return currentUsername_; }
    QString currentFullName() const { return currentFullName_; }
    // Role of the signed-in account ("" for the system user); guards administrator-only writes.
    QString currentRole() const { return currentRole_; }
    bool currentUserIsAdmin() const { return currentRole_ == QLatin1String("admin"); }

    // Signs in an active account; returns its row, or an empty row when the name and password
    // do not match. A legacy key that verifies is replaced by an Argon2id key.
    Row login(const QString& username, const QString& password);

    // First start without an installation password: the "admin" account holds a key that never
    // verifies until a password is set here. Refused once the account has a usable key.
    bool adminNeedsPassword() const;
    void setInitialAdminPassword(const QString& password);

    // ---- Document numbers ----------------------------------------------------------------
    QString nextPatientCode() const;
    QString nextDoctorCode() const;
    QString nextCaseNo() const;
    QString nextVisitNo() const;
    QString nextInvNo() const;
    QString nextReceiptNo() const;
    QString nextLabCode() const;
    QString nextLabOrderNo() const;
    QString nextLabPaymentNo() const;
    QString nextSupplierCode() const;
    QString nextItemSku() const;
    QString nextPurchaseNo() const;
    QString nextSupplierPaymentNo() const;

    // ---- Patients and doctors ------------------------------------------------------------

    // ---- Treatment plans -----------------------------------------------------------------
    // A case with patient_name, doctor_name and commission_percent; empty when there is none.
    Row getCase(qint64 caseId) const;
    // Gives every invoice and visit line of the case a plan item (see syncTreatmentPlanItemsOn);
    // writes nothing when the items are already up to date.
    void backfillTreatmentPlanItemsFromMovements(qint64 caseId) const;
    // Status rule of plan-item synchronisation; pure.
    static QString mergePlanItemStatus(const QString& current, const QString& incoming);

    // ---- Visits --------------------------------------------------------------------------

    // ---- Invoices and receipts -----------------------------------------------------------

    // ---- Patient statement ---------------------------------------------------------------

    // ---- Attachments ---------------------------------------------------------------------

    // ---- Laboratories --------------------------------------------------------------------

    // ---- Inventory -----------------------------------------------------------------------

    // ---- Suppliers and purchases ---------------------------------------------------------

    // ---- Users and activity log ----------------------------------------------------------

    // ---- Dashboard -----------------------------------------------------------------------

private:
    // One activity-log entry; inside a transaction when the caller has one open.
    void log(const QString& action, const QString& entity, const QVariant& entityId,
             const QString& details = QString()) const;
    // Next number "PREFIX-000123": continues from the highest numeric counter stored with the
    // prefix (so P-10000 follows P-9999), zero-filled to the width.
    QString nextCode(const QString& prefix, const QString& table, int width,
                     const QString& column = QStringLiteral("code")) const;

    // The signed-in user's id for created_by / updated_by (null before any login).
    QVariant userIdValue() const;

    // ---- Treatment-plan synchronisation (owned by the treatment plans area) --------------
    friend class TestPlans;  // drives the synchronisation helpers directly
    // Brings a plan's items up to date with executed or billed lines (entries carry
    // procedure_name, qty, price and the origin note under "__plan_note"). Runs on the
    // connection, so inside the caller's transaction when there is one. Writes no log entry.
    void syncTreatmentPlanItemsOn(const Rows& entries, const QVariant& caseId, const QString& statusWord) const;
    // The case's doctor when the case exists, otherwise the given doctor id (or none) and the
    // trimmed doctor text. Result keys: "doctor_id" (integer or null) and "doctor" (text).
    Row resolveCaseDoctor(const QVariant& caseId, const QVariant& doctorId, const QString& doctor = QString()) const;

    // Writes of "a map of columns": only columns of the table are accepted, every value bound.
    // An unknown key throws StoreError before anything is written.
    void requireKnownColumns(const QString& table, const Row& values) const;
    qint64 insertRow(const QString& table, const Row& values) const;
    void updateRow(const QString& table, qint64 id, const Row& values) const;

    QSqlDatabase db_;
    Sql sql_;
    std::optional<qint64> currentUserId_;
    QString currentUsername_ = QStringLiteral("system");
    QString currentFullName_ = QStringLiteral("System");
    QString currentRole_;
};

} // namespace clinic
