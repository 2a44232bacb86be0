#pragma once
// The database server a clinic lives on, named the usual way by the installation: a libpq
// connection URI ("postgresql://clinic@server/doriro?sslmode=require") or the name of a service
// in pg_service.conf. It never holds a password: libpq reads one from ~/.pgpass or the service
// file, so the program neither asks for one nor stores one.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace clinic {

class ServerTarget {
public:
    // Throws ClinicError(FailureKind::ServerTargetInvalid) for a target that is neither, or that
    // carries a password.
    static ServerTarget parse(const QString& target);

    // As it was given, to be remembered in the settings.
    QString text() const { return text_; }
    // The database's name, "" when libpq chooses it (a service, the user's name).
    QString databaseName() const { return databaseName_; }
    // The same server and user, on another database (tests and the copy's checks).
    ServerTarget onDatabase(const QString& databaseName) const;

    // Seconds a connection attempt waits for the server before it fails: the window never waits
    // longer for an unreachable server.
    static constexpr int kConnectTimeoutSeconds = 5;

    // Why a connection failed, read from libpq's message, so that a screen can say it in its own
    // words.
    enum class Unreachable { Refused, TimedOut, UnknownHost, NotAllowed, WrongLogin, NoDatabase, Other };
    static Unreachable reasonOf(const QString& message);

    // Opens (or reopens) a connection on the server with the settings every clinic connection
    // uses. Throws DbError (FailureKind::ServerUnreachable with the server's reason) when it
    // cannot connect.
    QSqlDatabase open(const QString& connectionName) const;

private:
    QString text_;
    QString host_;
    int port_ = -1;
    QString user_;
    QString databaseName_;
    QStringList options_;   // libpq keyword=value pairs
};

} // namespace clinic
