/*
 * Gives a test a clinic of its own: a temporary folder, an AppDb opened on it and a ClinicRepo
 * over that connection, with the data in a freshly created server database when the environment
 * names a server. The constructor and reopen share openRepo, so a second start takes the same path
 * as the first. The handles depend on one another, so they are let go from the repository down to
 * the server database. Server databases and raw connections get their names from counters that
 * last as long as the process, which keeps several alive at once apart.
 */
#include "support/test_clinic.h"

#include "core/auth/password_key.h"
#include "core/format/format.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

namespace clinic::test {

QString ServerDatabase::serverUnderTest()
{
    return qEnvironmentVariable("DORIRO_TEST_SERVER");
}

ServerDatabase::ServerDatabase()
{
    // The process id separates test programs running side by side, the counter separates databases
    // within one: process 4321 makes clinic_test_4321_1, then clinic_test_4321_2.
    static int count = 0;
    name_ = QStringLiteral("clinic_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
    const ServerTarget server = ServerTarget::parse(serverUnderTest());
    const QString connection = QStringLiteral("maintenance-") + name_;
    {
        // The braces end this handle before closeConnection runs; Qt warns when a connection is
        // removed while still in use.
        const Sql sql(server.open(connection));
        // The name is made here of letters, digits and "_".
        sql.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
        sql.exec(QStringLiteral("CREATE DATABASE %1").arg(name_));
    }
    closeConnection(connection);
    target_ = server.onDatabase(name_);
}

ServerDatabase::~ServerDatabase()
{
    const QString connection = QStringLiteral("maintenance-") + name_;
    // An exception leaving a destructor would end the test program, so a failed drop is only
    // reported.
    try {
        const Sql sql(ServerTarget::parse(serverUnderTest()).open(connection));
        // PostgreSQL refuses to drop a database that has sessions; FORCE ends those still
        // connected.
        sql.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const ClinicError& e) {
        qWarning("cannot drop the test database %s: %s", qPrintable(name_), e.what());
    }
    closeConnection(connection);
}

TestClinic::TestClinic(const QString& adminPassword)
{
    if (!dir_.isValid())
        qFatal("cannot create a temporary folder");
    if (!ServerDatabase::serverUnderTest().isEmpty())
        server_ = std::make_unique<ServerDatabase>();
    openRepo(adminPassword);
}

TestClinic::~TestClinic()
{
    repo_.reset();
    // Assigning an empty handle releases this copy of the connection before AppDb goes.
    db_ = QSqlDatabase();
    appDb_.reset();
    server_.reset();
}

void TestClinic::openRepo(const QString& adminPassword)
{
    appDb_ = std::make_unique<AppDb>(dir_.path());
    // The server and the first password have to be set before open(), which works with both.
    if (server_)
        appDb_->setServer(server_->target());
    appDb_->setInitialAdminPassword(adminPassword);
    db_ = appDb_->open();
    repo_ = std::make_unique<ClinicRepo>(db_);
}

void TestClinic::reopen(const QString& adminPassword)
{
    repo_.reset();
    db_ = QSqlDatabase();
    appDb_.reset();
    openRepo(adminPassword);
}

void TestClinic::signInAsAdmin()
{
    static const QString key = passwordKey(QStringLiteral("test-admin"));
    sql().exec(sql().dialect().insertOrIgnore(
                   QStringLiteral("app_users (username, password_key, full_name, role, is_active, created_at)"),
                   QStringLiteral("('tester', ?, 'مدير الاختبار', 'admin', 1, ?)")),
               {key, nowIso()});
    const Row row = repo_->login(QStringLiteral("tester"), QStringLiteral("test-admin"));
    if (row.isEmpty())
        qFatal("test administrator could not sign in");
}

RawConnection::RawConnection(const QString& path, const QString& options)
{
    static int count = 0;
    name_ = QStringLiteral("raw-%1").arg(++count);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(path));
}

RawConnection::~RawConnection()
{
    closeConnection(name_);
}

Sql RawConnection::sql() const
{
    // With false, Qt returns the named connection as it stands and does not try to reopen it.
    return Sql(QSqlDatabase::database(name_, false));
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace clinic::test
