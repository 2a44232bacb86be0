// Application accounts and the activity log.

#include "core/repo/clinic_repo.h"

#include "core/auth/password_key.h"
#include "core/format/format.h"
#include "core/repo/record_version.h"

namespace clinic {

namespace {

const int kActivityLogLimit = 300;

} // namespace

QString ClinicRepo::newPasswordKey(const QString& password)
{
    if (password.trimmed().isEmpty())
        throw StoreError(FailureKind::Required, QStringLiteral("password is required"));
    if (!isLongEnoughPassword(password))
        throw StoreError(FailureKind::PasswordTooShort, QStringLiteral("password is too short"));
    // Hashing is deliberately slow; callers run it before the write lock is taken.
    return passwordKey(password);
}

qint64 ClinicRepo::createUser(const QString& username, const QString& password, const QString& fullName,
                              const QString& role)
{
    requireAdmin();
    const QString name = username.trimmed();
    if (name.isEmpty())
        throw StoreError(FailureKind::Required, QStringLiteral("username is required"));
    const QString key = newPasswordKey(password);
    const QString full = fullName.trimmed();
    const QString trimmedRole = role.trimmed();

    Transaction tx(db_);
    const qint64 id = sql_.insert(
        QStringLiteral("INSERT INTO app_users (username, password_key, full_name, role, is_active, created_at) "
                       "VALUES (?, ?, ?, ?, 1, ?)"),
        {name, key, full.isEmpty() ? name : full, trimmedRole.isEmpty() ? words::kRoleUser : trimmedRole,
         sql_.now()});
    log(QStringLiteral("create"), QStringLiteral("app_users"), id, name);
    tx.commit();
    return id;
}

namespace {

const QString kUserColumns =
    QStringLiteral("SELECT id, username, full_name, role, is_active, created_at, last_login_at, row_version FROM app_users ");

} // namespace

Rows ClinicRepo::listUsers() const
{
    return sql_.rows(kUserColumns + QStringLiteral("ORDER BY id DESC"));
}

Row ClinicRepo::getUser(qint64 userId) const
{
    return sql_.row(kUserColumns + QStringLiteral("WHERE id = ?"), {userId});
}

Rows ClinicRepo::activityLog() const
{
    return sql_.rows(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC LIMIT ?"), {kActivityLogLimit});
}

void ClinicRepo::changePassword(const QString& currentPassword, const QString& newPassword)
{
    if (!currentUserId_)
        throw StoreError(FailureKind::Refused, QStringLiteral("not signed in"));
    const QString stored = sql_.scalar(QStringLiteral("SELECT password_key FROM app_users WHERE id = ?"),
                                       {*currentUserId_}).toString();
    if (!verifyPasswordKey(stored, currentPassword))
        throw StoreError(FailureKind::WrongPassword, QStringLiteral("current password is wrong"));
    const QString key = newPasswordKey(newPassword);
    Transaction tx(db_);
    // An administrator's reset opened before this change is refused rather than undoing it.
    sql_.exec(QStringLiteral("UPDATE app_users SET password_key = ?, %1 WHERE id = ?").arg(QLatin1String(kRaiseVersion)),
              {key, *currentUserId_});
    log(QStringLiteral("change_password"), QStringLiteral("app_users"), *currentUserId_, currentUsername_);
    tx.commit();
}

void ClinicRepo::resetUserPassword(qint64 userId, const QString& temporaryPassword, std::optional<qint64> seenVersion)
{
    requireAdmin();
    const QString key = newPasswordKey(temporaryPassword);
    Transaction tx(db_);
    const QVariant username = sql_.scalar(QStringLiteral("SELECT username FROM app_users WHERE id = ?"), {userId});
    if (!username.isValid())
        throw StoreError(FailureKind::NotFound, QStringLiteral("user not found"));
    updateRecord(sql_, {QStringLiteral("app_users"), userId, seenVersion, QStringLiteral("user not found")},
                 QStringLiteral("password_key = ?"), {key});
    log(QStringLiteral("reset_password"), QStringLiteral("app_users"), userId, username.toString());
    tx.commit();
}

void ClinicRepo::setUserActive(qint64 userId, bool active, std::optional<qint64> seenVersion)
{
    requireAdmin();
    // The count and the update share one write transaction, so two deactivations can never
    // leave the clinic without an administrator between them.
    Transaction tx(db_);
    const Row user = sql_.row(QStringLiteral("SELECT username, role, is_active FROM app_users WHERE id = ?"), {userId});
    if (user.isEmpty())
        throw StoreError(FailureKind::NotFound, QStringLiteral("user not found"));
    if (integer(user, QStringLiteral("is_active")) == (active ? 1 : 0))
        return;   // nothing changes, nothing is logged
    if (!active && text(user, QStringLiteral("role")) == words::kRoleAdmin) {
        const qint64 otherAdmins = sql_.scalar(QStringLiteral("SELECT COUNT(*) FROM app_users "
                                                              "WHERE role = ? AND is_active = 1 AND id <> ?"),
                                               {words::kRoleAdmin, userId})
                                       .toLongLong();
        if (otherAdmins == 0)
            throw StoreError(FailureKind::LastAdministrator, QStringLiteral("the last active administrator cannot be deactivated"));
    }
    updateRecord(sql_, {QStringLiteral("app_users"), userId, seenVersion, QStringLiteral("user not found")},
                 QStringLiteral("is_active = ?"), {active ? 1 : 0});
    log(active ? QStringLiteral("activate") : QStringLiteral("deactivate"), QStringLiteral("app_users"), userId,
        text(user, QStringLiteral("username")));
    tx.commit();
}

} // namespace clinic
