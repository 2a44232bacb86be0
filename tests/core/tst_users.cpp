// Accounts and the activity log.

#include "support/test_clinic.h"

#include "core/format/format.h"

#include <QtTest>

using namespace clinic;

namespace {

int count(test::TestClinic& clinic, const QString& table)
{
    return clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

} // namespace

class TestUsers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createUserDefaultsAndSignIn()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        const qint64 id = repo.createUser(QStringLiteral("  reem "), QStringLiteral(" temp-pass "), QStringLiteral("   "),
                                          QStringLiteral(" "));

        const Row row = clinic.sql().row(QStringLiteral("SELECT * FROM app_users WHERE id = ?"), {id});
        QCOMPARE(text(row, QStringLiteral("username")), QStringLiteral("reem"));
        QCOMPARE(text(row, QStringLiteral("full_name")), QStringLiteral("reem"));
        QCOMPARE(text(row, QStringLiteral("role")), QStringLiteral("user"));
        QCOMPARE(integer(row, QStringLiteral("is_active")), 1);
        QVERIFY(text(row, QStringLiteral("password_key")).startsWith(QLatin1String("$argon2id$")));
        QVERIFY(row.value(QStringLiteral("last_login_at")).isNull());
        const Row entry = clinic.sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC"));
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("create"));
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("app_users"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("reem"));

        const qint64 doctor = repo.createUser(QStringLiteral("dr.sami"), QStringLiteral("x"), QStringLiteral(" د. سامي "),
                                              QStringLiteral(" doctor "));
        const Rows users = repo.listUsers();
        QCOMPARE(integer(users.first(), QStringLiteral("id")), doctor);
        QCOMPARE(text(users.first(), QStringLiteral("full_name")), QStringLiteral("د. سامي"));
        QCOMPARE(text(users.first(), QStringLiteral("role")), QStringLiteral("doctor"));
        for (const Row& user : users)
            QVERIFY(!user.contains(QStringLiteral("password_key")));

        // The temporary password works at once, surrounding spaces or not.
        QVERIFY(!repo.login(QStringLiteral("reem"), QStringLiteral("temp-pass")).isEmpty());
        QCOMPARE(repo.currentUserId(), std::optional<qint64>(id));
    }

    void createUserRefusals()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const int users = count(clinic, QStringLiteral("app_users"));
        const auto refusal = [&](const QString& username, const QString& password) -> QString {
            try {
                repo.createUser(username, password, QString(), QStringLiteral("admin"));
            } catch (const StoreError& e) {
                return e.message();
            }
            return QString();
        };

        // Before any login the system user is no administrator.
        QCOMPARE(refusal(QStringLiteral("intruder"), QStringLiteral("x")),
                 QStringLiteral("only an administrator can create accounts"));

        clinic.signInAsAdmin();
        repo.createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"), QStringLiteral("موظف"), QStringLiteral("user"));
        QCOMPARE(refusal(QStringLiteral(" "), QStringLiteral("x")), QStringLiteral("username is required"));
        QCOMPARE(refusal(QStringLiteral("someone"), QStringLiteral("  ")), QStringLiteral("password is required"));
        try {
            repo.createUser(QStringLiteral(" clerk "), QStringLiteral("y"));
            QFAIL("a second account with the same user name was created");
        } catch (const DbError& e) {
            QVERIFY(e.isUnique());
        }

        QVERIFY(!repo.login(QStringLiteral("clerk"), QStringLiteral("clerk-pass")).isEmpty());
        QCOMPARE(repo.currentUserIsAdmin(), false);
        const int logged = count(clinic, QStringLiteral("activity_log"));
        QCOMPARE(refusal(QStringLiteral("boss"), QStringLiteral("x")),
                 QStringLiteral("only an administrator can create accounts"));
        QCOMPARE(count(clinic, QStringLiteral("app_users")), users + 2);    // tester and clerk only
        QCOMPARE(count(clinic, QStringLiteral("activity_log")), logged);
    }

    void activityLogKeepsTheLatest300()
    {
        test::TestClinic clinic;
        Sql sql = clinic.sql();
        Transaction tx(sql.database());    // one disk sync for the whole batch
        for (int i = 1; i <= 305; ++i)
            sql.exec(QStringLiteral("INSERT INTO activity_log (dt, username, action, entity, entity_id, details) "
                                    "VALUES (?, 'system', 'create', 'items', ?, '')"),
                     {nowIso(), i});
        tx.commit();
        const Rows entries = clinic.repo().activityLog();
        QCOMPARE(entries.size(), 300);
        QCOMPARE(integer(entries.first(), QStringLiteral("entity_id")), 305);
        QCOMPARE(integer(entries.last(), QStringLiteral("entity_id")), 6);
        QVERIFY(entries.first().contains(QStringLiteral("details")));
        QCOMPARE(count(clinic, QStringLiteral("activity_log")), 305);
    }
};

QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
