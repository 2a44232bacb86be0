#include "support/test_clinic.h"

#include "core/auth/password_key.h"
#include "core/format/format.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

namespace clinic::test {

TestClinic::TestClinic(const QString& adminPassword)
{
    if (!dir_.isValid())
        qFatal("cannot create a temporary folder");
    openRepo(adminPassword);
}

TestClinic::~TestClinic()
{
    repo_.reset();
    db_ = QSqlDatabase();
    appDb_.reset();
}

void TestClinic::openRepo(const QString& adminPassword)
{
    appDb_ = std::make_unique<AppDb>(dir_.path());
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
    sql().exec(QStringLiteral("INSERT OR IGNORE INTO app_users (username, password_key, full_name, role, is_active, created_at) "
                              "VALUES ('tester', ?, 'مدير الاختبار', 'admin', 1, ?)"),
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
    return Sql(QSqlDatabase::database(name_, false));
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace clinic::test
