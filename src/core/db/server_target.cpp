#include "core/db/server_target.h"

#include "core/db/dialect.h"
#include "core/db/failure.h"
#include "core/db/sql.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

namespace clinic {

namespace {

// Milliseconds a statement waits for the server to acknowledge what was sent before the
// connection counts as lost.
constexpr int kStatementLinkTimeoutMs = 10000;

[[noreturn]] void refuse(const QString& why)
{
    throw ClinicError(FailureKind::ServerTargetInvalid, why);
}

// libpq reads an unquoted value up to the next space; the driver turns ";" into a space. Only
// values that need no quoting are taken, so that nothing in a target can add a keyword.
bool plainValue(const QString& value)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.:/@+-]+$"));
    return plain.match(value).hasMatch();
}

// libpq takes the scheme in any case, as URIs do.
bool isConnectionUri(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

} // namespace

// No refusal repeats the target: it may hold a password, and refusals are printed and shown.
ServerTarget ServerTarget::parse(const QString& given)
{
    ServerTarget target;
    target.text_ = given.trimmed();
    const QString& text = target.text_;
    if (isConnectionUri(text)) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            refuse(QStringLiteral("not a connection URI"));   // QUrl's reason quotes the whole URI
        if (!url.password().isEmpty())
            refuse(QStringLiteral("the URI holds a password; put it in ~/.pgpass instead"));
        target.host_ = url.host();
        target.port_ = url.port(-1);
        target.user_ = url.userName();
        target.databaseName_ = url.path().mid(1);
        if (target.databaseName_.contains(QLatin1Char('/')))
            refuse(QStringLiteral("the URI names more than one database"));
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            static const QRegularExpression keyword(QStringLiteral("^[a-z_]+$"));
            if (!keyword.match(key).hasMatch())
                refuse(QStringLiteral("the URI holds a parameter that is no libpq keyword"));
            if (!plainValue(value) || key == QLatin1String("password"))
                refuse(QStringLiteral("the URI's parameter %1 cannot be used").arg(key));
            target.options_ << key + QLatin1Char('=') + value;
        }
    } else {
        // "user:password@host/db" without its scheme is no service: it would be remembered
        // whole in the settings.
        if (text.contains(QLatin1Char(':')) || text.contains(QLatin1Char('@')))
            refuse(QStringLiteral("a service name holds no ':' nor '@'; a connection URI starts with postgresql://"));
        if (!plainValue(text) || text.contains(QLatin1Char('=')))
            refuse(QStringLiteral("neither a connection URI nor a service name"));
        target.options_ << QStringLiteral("service=") + text;
    }
    for (const QString& part : {target.host_, target.user_, target.databaseName_}) {
        if (!part.isEmpty() && !plainValue(part))
            refuse(QStringLiteral("the URI holds characters a connection cannot take: %1").arg(part));
    }
    return target;
}

ServerTarget::Unreachable ServerTarget::reasonOf(const QString& message)
{
    const auto says = [&](const char* text) { return message.contains(QLatin1String(text), Qt::CaseInsensitive); };
    if (says("connection refused"))
        return Unreachable::Refused;
    if (says("timeout expired") || says("timed out"))
        return Unreachable::TimedOut;
    if (says("could not translate host name") || says("name or service not known"))
        return Unreachable::UnknownHost;
    if (says("no pg_hba.conf entry"))
        return Unreachable::NotAllowed;
    if (says("password authentication failed") || says("no password supplied") || (says("role") && says("does not exist")))
        return Unreachable::WrongLogin;
    if (says("database") && says("does not exist"))
        return Unreachable::NoDatabase;
    return Unreachable::Other;
}

ServerTarget ServerTarget::onDatabase(const QString& databaseName) const
{
    ServerTarget other = *this;
    other.databaseName_ = databaseName;
    other.text_.clear();
    return other;
}

QSqlDatabase ServerTarget::open(const QString& connectionName) const
{
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(Dialect::kServerDriver)))
        throw ClinicError(FailureKind::ServerUnreachable,
                          QStringLiteral("the PostgreSQL driver of Qt (libqt6sql6-psql) is not installed"));
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QString::fromLatin1(Dialect::kServerDriver), connectionName);
    db.setHostName(host_);
    if (port_ > 0)
        db.setPort(port_);
    db.setUserName(user_);
    db.setDatabaseName(databaseName_);
    QStringList options = options_;
    options << QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds)
            << QStringLiteral("application_name=doriro-clinic")
            // A server that vanished (a cable pulled) is noticed within seconds, not hours.
            << QStringLiteral("keepalives_idle=10") << QStringLiteral("keepalives_interval=5")
            << QStringLiteral("keepalives_count=3")
            // A statement sent on a link that died fails within seconds instead of the minutes of
            // the system's retransmissions.
            << QStringLiteral("tcp_user_timeout=%1").arg(kStatementLinkTimeoutMs);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        throw DbError(FailureKind::ServerUnreachable, db.lastError().text().trimmed(), QString());
    try {
        configureConnection(db);
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

} // namespace clinic
