// Shared services of the repository: signed-in user, activity log, document numbers and the
// guarded map writes that several store areas use.

#include "core/repo/clinic_repo.h"

#include "core/auth/password_key.h"
#include "core/format/format.h"
#include "core/repo/record_version.h"
#include "core/repo/stored_text.h"

#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <limits>

namespace clinic {

namespace {

// The host name does not change while the program runs; asking the system once is enough.
QString thisMachineHost()
{
    static const QString host = QSysInfo::machineHostName();
    return host;
}

} // namespace

ClinicRepo::ClinicRepo(QSqlDatabase db) : db_(db), sql_(db), host_(thisMachineHost()) {}

QVariant ClinicRepo::userIdValue() const
{
    return currentUserId_ ? QVariant(*currentUserId_) : QVariant(QMetaType(QMetaType::LongLong));
}

void ClinicRepo::log(const QString& action, const QString& entity, const QVariant& entityId,
                     const QString& details) const
{
    sql_.exec(QStringLiteral("INSERT INTO activity_log (dt, user_id, username, host, action, entity, entity_id, details) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              {sql_.now(), userIdValue(), currentUsername_, host_, action, entity, entityId, storedText(details)});
}

void ClinicRepo::requireAdmin() const
{
    // The account is read again at every administrator-only write: one deactivated or demoted
    // since its sign-in (by itself or by another administrator) loses its rights at once.
    const Row account = currentUserId_
                            ? sql_.row(QStringLiteral("SELECT role, is_active FROM app_users WHERE id = ?"),
                                       {*currentUserId_})
                            : Row();
    if (text(account, QStringLiteral("role")) != words::kRoleAdmin || integer(account, QStringLiteral("is_active")) != 1)
        throw StoreError(FailureKind::AdminOnly, QStringLiteral("only an active administrator can do this"));
}

QString ClinicRepo::nextCode(const QString& prefix, const QString& table, int width, const QString& column) const
{
    // The counter continues from the highest number stored with the prefix, not the highest
    // text, so P-10000 follows P-9999. Numbers are compared by their digits: the longest codes
    // come first through the (length, code) index, and a shorter group is looked at only while
    // it could still hold a larger number (hand-typed codes with extra leading zeros).
    // Codes whose counter is not all digits are not counted. Table and column are fixed names.
    // Drawn inside the transaction that writes the document, the number is the workstation's
    // alone until that transaction ends.
    sql_.dialect().serialiseNumbers(sql_, table);
    const int counterStart = prefix.size() + 2;
    const Dialect::Condition numbered = sql_.dialect().numberedWith(column, prefix);
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND length(%1) < ? "
                                             "ORDER BY length(%1) DESC, %1 DESC LIMIT 1")
                                  .arg(column, table, numbered.sql);
    qint64 highest = 0;
    qint64 shorterThan = std::numeric_limits<int>::max();
    for (;;) {
        const QVariant found = sql_.scalar(statement, numbered.values + QVariantList{shorterThan});
        if (found.isNull())
            break;
        const QString value = found.toString();
        const QString digits = value.mid(counterStart - 1);
        highest = std::max(highest, digits.toLongLong());
        if (digits.size() <= QString::number(highest).size())
            break;
        shorterThan = value.size();
    }
    return prefix + QLatin1Char('-') + QString::number(highest + 1).rightJustified(width, QLatin1Char('0'));
}

QString ClinicRepo::nextPatientCode() const { return nextCode(QStringLiteral("P"), QStringLiteral("patients"), 4); }
QString ClinicRepo::nextDoctorCode() const { return nextCode(QStringLiteral("DR"), QStringLiteral("doctors"), 4); }
QString ClinicRepo::nextCaseNo() const
{
    return nextCode(QStringLiteral("CASE"), QStringLiteral("clinic_cases"), 6, QStringLiteral("case_no"));
}
QString ClinicRepo::nextVisitNo() const
{
    return nextCode(QStringLiteral("VIS"), QStringLiteral("visits"), 6, QStringLiteral("visit_no"));
}
QString ClinicRepo::nextInvNo() const
{
    return nextCode(QStringLiteral("INV"), QStringLiteral("invoices"), 6, QStringLiteral("inv_no"));
}
QString ClinicRepo::nextReceiptNo() const
{
    return nextCode(QStringLiteral("RCPT"), QStringLiteral("receipts"), 6, QStringLiteral("receipt_no"));
}
QString ClinicRepo::nextLabCode() const { return nextCode(QStringLiteral("LAB"), QStringLiteral("labs"), 4); }
QString ClinicRepo::nextLabOrderNo() const
{
    return nextCode(QStringLiteral("LABO"), QStringLiteral("lab_orders"), 6, QStringLiteral("order_no"));
}
QString ClinicRepo::nextLabPaymentNo() const
{
    return nextCode(QStringLiteral("LABP"), QStringLiteral("lab_payments"), 6, QStringLiteral("voucher_no"));
}
QString ClinicRepo::nextSupplierCode() const { return nextCode(QStringLiteral("SUP"), QStringLiteral("suppliers"), 4); }
QString ClinicRepo::nextItemSku() const
{
    return nextCode(QStringLiteral("ITM"), QStringLiteral("items"), 4, QStringLiteral("sku"));
}
QString ClinicRepo::nextPurchaseNo() const
{
    return nextCode(QStringLiteral("PINV"), QStringLiteral("purchase_invoices"), 6, QStringLiteral("purchase_no"));
}
QString ClinicRepo::nextSupplierPaymentNo() const
{
    return nextCode(QStringLiteral("SPAY"), QStringLiteral("supplier_payments"), 6, QStringLiteral("voucher_no"));
}

Row ClinicRepo::login(const QString& username, const QString& password)
{
    Row account = sql_.row(QStringLiteral("SELECT * FROM app_users WHERE username = ? AND is_active = 1"),
                           {username.trimmed()});
    if (account.isEmpty())
        return {};
    const QString key = text(account, QStringLiteral("password_key"));
    if (!verifyPasswordKey(key, password))
        return {};
    account.remove(QStringLiteral("password_key"));

    const auto previousId = currentUserId_;
    const QString previousName = currentUsername_, previousFull = currentFullName_, previousRole = currentRole_;
    const auto previousSession = session_;
    const qint64 id = integer(account, QStringLiteral("id"));
    const QString name = text(account, QStringLiteral("username"));
    const QString fullName = text(account, QStringLiteral("full_name"));
    currentUserId_ = id;
    currentUsername_ = name.isEmpty() ? QStringLiteral("user") : name;
    currentFullName_ = fullName.isEmpty() ? currentUsername_ : fullName;
    currentRole_ = text(account, QStringLiteral("role"));
    try {
        Transaction tx(db_);
        const QString now = sql_.now();
        if (passwordKeyNeedsRehash(key))
            sql_.exec(QStringLiteral("UPDATE app_users SET last_login_at = ?, password_key = ? WHERE id = ?"),
                      {now, passwordKey(password), id});
        else
            sql_.exec(QStringLiteral("UPDATE app_users SET last_login_at = ? WHERE id = ?"), {now, id});
        log(QStringLiteral("login"), QStringLiteral("app_users"), id, currentUsername_);
        // An earlier sign-in of this workstation ends here, and sessions no longer seen go.
        sql_.exec(QStringLiteral("DELETE FROM workstation_sessions WHERE id = ? OR last_seen_at < ?"),
                  {session_ ? QVariant(session_->id) : QVariant(QMetaType(QMetaType::LongLong)), sessionSeenSince(now)});
        session_ = insertSession(now, now);
        tx.commit();
        account.insert(QStringLiteral("last_login_at"), now);
    } catch (...) {
        currentUserId_ = previousId;
        currentUsername_ = previousName;
        currentFullName_ = previousFull;
        currentRole_ = previousRole;
        session_ = previousSession;
        throw;
    }
    return account;
}

void ClinicRepo::signOut()
{
    if (!currentUserId_)
        return;
    // The workstation is handed back to the system user even when the entry cannot be written;
    // its session then drops off the list of who is signed in once it is no longer seen.
    const auto backToSystem = qScopeGuard([this] { endSessionWithoutLog(); });
    Transaction tx(db_);
    if (session_)
        sql_.exec(QStringLiteral("DELETE FROM workstation_sessions WHERE id = ?"), {session_->id});
    log(QStringLiteral("logout"), QStringLiteral("app_users"), *currentUserId_, currentUsername_);
    tx.commit();
}

void ClinicRepo::endSessionWithoutLog()
{
    currentUserId_.reset();
    currentUsername_ = QStringLiteral("system");
    currentFullName_ = QStringLiteral("System");
    currentRole_.clear();
    session_.reset();
}

bool ClinicRepo::adminNeedsPassword() const
{
    const QVariant key = sql_.scalar(QStringLiteral("SELECT password_key FROM app_users WHERE username = 'admin'"));
    return key.isValid() && isUnusablePasswordKey(key.toString());
}

void ClinicRepo::setInitialAdminPassword(const QString& password)
{
    const QString key = newPasswordKey(password);
    Transaction tx(db_);
    const Row admin = sql_.row(QStringLiteral("SELECT id, password_key FROM app_users WHERE username = 'admin'"));
    if (admin.isEmpty() || !isUnusablePasswordKey(text(admin, QStringLiteral("password_key"))))
        throw StoreError(FailureKind::AlreadySet, QStringLiteral("administrator password is already set"));
    sql_.exec(QStringLiteral("UPDATE app_users SET password_key = ? WHERE id = ?"),
              {key, admin.value(QStringLiteral("id"))});
    log(QStringLiteral("update"), QStringLiteral("app_users"), admin.value(QStringLiteral("id")), QStringLiteral("admin"));
    tx.commit();
}

namespace {

// Qt binds a null QString as NULL: a text a form leaves blank is stored as the empty text.
QVariant columnValue(const QVariant& value)
{
    return value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
}

} // namespace

void ClinicRepo::requireKnownColumns(const QString& table, const Row& values) const
{
    const QStringList columns = sql_.dialect().columns(sql_, table);
    const QSet<QString> known(columns.cbegin(), columns.cend());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!known.contains(it.key()))
            throw StoreError(FailureKind::UnknownColumn, QStringLiteral("unknown column %1 for %2").arg(it.key(), table));
    }
}

qint64 ClinicRepo::insertRow(const QString& table, const Row& values) const
{
    requireKnownColumns(table, values);
    QStringList columns, marks;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        bound << columnValue(it.value());
    }
    if (columns.isEmpty())
        return sql_.insert(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    return sql_.insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       bound);
}

qint64 ClinicRepo::createCodedRecord(const QString& table, Row values, QString (ClinicRepo::*nextCode)() const,
                                     LoggedAs loggedAs, GivenCode given, QString* savedCode)
{
    Transaction tx(db_);
    QString code = storedText(text(values, QStringLiteral("code")));
    if (code.isEmpty()) {
        code = (this->*nextCode)();
    } else if (given == GivenCode::Preview) {
        // The next code is drawn first: its lock then keeps other workstations from saving the
        // preview before this transaction ends.
        const QString next = (this->*nextCode)();
        const QString taken = QStringLiteral("SELECT 1 FROM %1 WHERE code = ? LIMIT 1").arg(table);
        if (!sql_.scalar(taken, {code}).isNull())
            code = next;
    }
    values.insert(QStringLiteral("code"), code);
    values.insert(QStringLiteral("created_at"), sql_.now());
    values.insert(QStringLiteral("created_by"), userIdValue());
    const qint64 id = insertRow(table, values);
    const QString name = text(values, QStringLiteral("name"));
    log(QStringLiteral("create"), table, id, loggedAs == LoggedAs::CodeAndName ? code + QLatin1Char(' ') + name : name);
    tx.commit();
    if (savedCode)
        *savedCode = code;
    return id;
}

void ClinicRepo::updateCodedRecord(const QString& table, qint64 id, Row values)
{
    const QString name = text(values, QStringLiteral("name"));
    values.remove(QStringLiteral("id"));
    values.remove(QStringLiteral("code"));
    values.remove(QStringLiteral("created_at"));
    values.insert(QStringLiteral("updated_by"), userIdValue());
    Transaction tx(db_);
    updateRow(table, id, values);
    log(QStringLiteral("update"), table, id, name);
    tx.commit();
}

void ClinicRepo::deleteRecord(const QString& table, qint64 id)
{
    Transaction tx(db_);
    sql_.deleteRow(table, id);
    log(QStringLiteral("delete"), table, id);
    tx.commit();
}

void ClinicRepo::updateRow(const QString& table, qint64 id, Row values) const
{
    const std::optional<qint64> seenVersion = takeSeenVersion(values);
    requireKnownColumns(table, values);
    QStringList sets;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << QLatin1Char('"') + it.key() + QStringLiteral("\" = ?");
        bound << columnValue(it.value());
    }
    updateRecord(sql_, {table, id, seenVersion, QStringLiteral("%1 %2 not found").arg(table).arg(id)},
                 sets.join(QStringLiteral(", ")), bound);
}

} // namespace clinic
