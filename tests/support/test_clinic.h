#pragma once
// A fresh clinic database in a temporary folder, opened through AppDb like the application does,
// with the repository on it. When DORIRO_TEST_SERVER names a PostgreSQL server (a connection URI
// whose user may create databases), the clinic lives instead in a new database of its own there,
// dropped with the object: the same cases then run on the server.

#include "core/db/app_db.h"
#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace clinic::test {

// A database of its own on the test server, dropped with the object.
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    ServerTarget target() const { return target_; }

    // The server the tests run against, "" when they run on the file.
    static QString serverUnderTest();

private:
    QString name_;
    ServerTarget target_;
};

class TestClinic {
public:
    // adminPassword empty: the admin account waits for its first password (no hashing cost).
    explicit TestClinic(const QString& adminPassword = QString());
    ~TestClinic();

    ClinicRepo& repo() { return *repo_; }
    AppDb& appDb() { return *appDb_; }
    Sql sql() const { return Sql(db_); }
    QString folder() const { return dir_.path(); }
    bool onServer() const { return server_ != nullptr; }

    // Closes and opens the same folder again, as a second start of the application would.
    void reopen(const QString& adminPassword = QString());

    // Creates an administrator account and signs it in (the key is hashed once per process).
    void signInAsAdmin();

private:
    void openRepo(const QString& adminPassword);

    QTemporaryDir dir_;
    std::unique_ptr<ServerDatabase> server_;
    std::unique_ptr<AppDb> appDb_;
    std::unique_ptr<ClinicRepo> repo_;
    QSqlDatabase db_;
};

// A connection of its own on a database file, as another program (or an older version of the
// program) would hold one; closed and removed with the object.
class RawConnection {
public:
    explicit RawConnection(const QString& path, const QString& options = QString());
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    Sql sql() const;

private:
    QString name_;
};

// The kind of failure an action ends in; Other when it succeeds (or fails outside the store).
inline FailureKind failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ClinicError& error) {
        return error.kind();
    }
    return FailureKind::Other;
}

// SHA-256 of a file's bytes (empty when it cannot be read): a file left untouched keeps it.
QByteArray fileHash(const QString& path);

} // namespace clinic::test
