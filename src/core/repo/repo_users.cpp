// Application accounts and the activity log.

#include "core/repo/clinic_repo.h"

#include "core/auth/password_key.h"
#include "core/format/format.h"

namespace clinic {

namespace {

const int kActivityLogLimit = 300;

} // namespace

qint64 ClinicRepo::createUser(const QString& username, const QString& password, const QString& fullName,
                              const QString& role)
{
    if (!currentUserIsAdmin())
        throw StoreError(FailureKind::AdminOnly, QStringLiteral("only an administrator can create accounts"));
    const QString name = username.trimmed();
    if (name.isEmpty())
        throw StoreError(FailureKind::Required, QStringLiteral("username is required"));
    if (password.trimmed().isEmpty())
        throw StoreError(FailureKind::Required, QStringLiteral("password is required"));
    const QString full = fullName.trimmed();
    const QString trimmedRole = role.trimmed();

    // Hashing is deliberately slow; it runs before the write lock is taken.
    const QString key = passwordKey(password);
    Transaction tx(db_);
    const qint64 id = sql_.insert(
        QStringLiteral("INSERT INTO app_users (username, password_key, full_name, role, is_active, created_at) "
                       "VALUES (?, ?, ?, ?, 1, ?)"),
        {name, key, full.isEmpty() ? name : full, trimmedRole.isEmpty() ? QStringLiteral("user") : trimmedRole,
         nowIso()});
    log(QStringLiteral("create"), QStringLiteral("app_users"), id, name);
    tx.commit();
    return id;
}

Rows ClinicRepo::listUsers() const
{
    return sql_.rows(QStringLiteral("SELECT id, username, full_name, role, is_active, created_at, last_login_at "
                                    "FROM app_users ORDER BY id DESC"));
}

Rows ClinicRepo::activityLog() const
{
    return sql_.rows(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC LIMIT ?"), {kActivityLogLimit});
}

} // namespace clinic
