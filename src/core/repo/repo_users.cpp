// Application accounts, the activity log and the workstations signed in.

#include "core/repo/clinic_repo.h"

#include "core/auth/password_key.h"
#include "core/format/format.h"
#include "core/repo/record_version.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTimeZone>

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
    // leave the clinic without an administrator between them: on the file it holds the write
    // lock, on the server the active administrators' rows, taken before anything is read.
    Transaction tx(db_);
    sql_.dialect().serialiseRows(sql_, QStringLiteral("app_users"),
                                 {QStringLiteral("role = ? AND is_active = 1"), {words::kRoleAdmin}});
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

bool ClinicRepo::sessionNeedsHeartbeat() const
{
    return sql_.dialect().onServer();
}

std::optional<qint64> ClinicRepo::currentSessionId() const
{
    return session_ ? std::optional<qint64>(session_->id) : std::nullopt;
}

QString ClinicRepo::sessionSeenSince(const QString& now)
{
    // The clock's text read as it stands (no time zone of this machine applies to it), so that
    // the server's time stamps keep their meaning.
    const QDateTime seen(QDate::fromString(now.left(10), Qt::ISODate),
                         QTime::fromString(now.mid(11), QStringLiteral("HH:mm:ss")), QTimeZone::utc());
    return seen.addSecs(-kSessionSeenWithinSeconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

ClinicRepo::WorkstationSession ClinicRepo::insertSession(const QString& signedInAt, const QString& now) const
{
    const qint64 id = sql_.insert(QStringLiteral("INSERT INTO workstation_sessions (user_id, host, signed_in_at, last_seen_at) "
                                                 "VALUES (?, ?, ?, ?)"),
                                  {userIdValue(), host_, signedInAt, now});
    return {id, signedInAt};
}

void ClinicRepo::keepSessionAlive()
{
    // A write of the clinic's own that is under way (a dialog's nested event loop) is left alone:
    // a failure here would doom it. The next heartbeat comes soon enough.
    if (!session_ || Transaction::isOpen(db_))
        return;
    const QString now = sql_.now();
    const QSqlQuery touched = sql_.exec(QStringLiteral("UPDATE workstation_sessions SET last_seen_at = ? WHERE id = ?"),
                                        {now, session_->id});
    if (touched.numRowsAffected() == 0)
        session_ = insertSession(session_->signedInAt, now);
}

Rows ClinicRepo::signedInWorkstations() const
{
    // On the file the only workstation is this one: rows left by a stop without signing out
    // are not someone signed in, and its own session is never refreshed.
    QString which;
    QVariant bound;
    if (sessionNeedsHeartbeat()) {
        which = QStringLiteral("s.last_seen_at >= ?");
        bound = sessionSeenSince(sql_.now());
    } else {
        if (!session_)
            return {};
        which = QStringLiteral("s.id = ?");
        bound = session_->id;
    }
    return sql_.rows(QStringLiteral("SELECT s.id, s.user_id, u.username, u.full_name, s.host, s.signed_in_at, s.last_seen_at "
                                    "FROM workstation_sessions s LEFT JOIN app_users u ON u.id = s.user_id "
                                    "WHERE %1 ORDER BY s.signed_in_at DESC, s.id DESC")
                         .arg(which),
                     {bound});
}

} // namespace clinic
