// Accounts and the activity log.

#include "support/second_workstation.h"
#include "support/test_clinic.h"

#include "core/format/format.h"

#include "core/auth/password_key.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace clinic;

namespace {

// The table name goes into the SQL text itself, because a bound placeholder can stand for a value
// but not for a table; the tests pass fixed names. Counting before and after a refused call is how
// they show that it wrote nothing.
int count(test::TestClinic& clinic, const QString& table)
{
    return clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// Runs the action and returns the message of the StoreError it throws, or an empty string when it
// completes. Comparing the result with an expected message therefore fails both on a different
// message and on an action that was let through. An exception that is not a StoreError is not
// caught here and ends the test.
QString refusalOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const StoreError& e) {
        return e.message();
    }
    return QString();
}

// This is a real sign-in, not just a password check: when it succeeds, that user becomes the
// repository's current user and later calls run with that user's rights. Moving or adding one of
// these checks can therefore change what the lines after it are allowed to do.
bool signsIn(ClinicRepo& repo, const QString& username, const QString& password)
{
    return !repo.login(username, password).isEmpty();
}

// No log entry may hold a password in any column.
void verifyLogHolds(test::TestClinic& clinic, const QStringList& secrets)
{
    // Selecting every column means that a column added to the log later is searched too. The
    // search is for a substring, so a password inside a longer text is found as well. A failing
    // QVERIFY2 returns only from this helper: the calling test runs on, already marked as failed.
    for (const Row& entry : clinic.sql().rows(QStringLiteral("SELECT * FROM activity_log")))
        for (const QVariant& value : entry)
            for (const QString& secret : secrets)
                QVERIFY2(!value.toString().contains(secret), "a password reached the activity log");
}

// The clinic's clock moved by `seconds`, as the store writes its time stamps.
QString clinicClock(const Sql& sql, int seconds)
{
    // The store's clock is the starting point, not this machine's, so the stamps can be compared
    // with the ones the store writes. The text holds the date in its first ten characters and the
    // time from index 11, after one separator.
    const QString now = sql.now();
    // Reading the stamp as UTC keeps the shift exact, since no daylight saving change can fall in
    // between. Moving 00:00:20 by -30 gives 23:59:50 of the day before, so the date part is
    // carried along.
    const QDateTime at(QDate::fromString(now.left(10), Qt::ISODate), QTime::fromString(now.mid(11)), QTimeZone::utc());
    return at.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Keeps the order in which the repository lists the sessions, so comparing with a QStringList
// checks the order as well as the hosts.
QStringList listedHosts(const ClinicRepo& repo)
{
    QStringList hosts;
    for (const Row& session : repo.signedInWorkstations())
        hosts << text(session, QStringLiteral("host"));
    return hosts;
}

} // namespace

// Each test function builds its own TestClinic, acts through ClinicRepo and then mostly reads the
// tables with plain SQL, so what was stored is checked apart from what the repository reports. Qt
// Test runs the private slots as tests; one whose name ends in _data supplies the rows for the
// test it is named after, which then runs once per row.
class TestUsers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createUserDefaultsAndSignIn()
    {
        test::TestClinic clinic;
        // Creating accounts needs an active administrator, so the sign-in has to come before the
        // first createUser.
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        // One call covers trimming and both defaults: the user name and password carry outer
        // spaces, while full name and role are blank once trimmed. The full name then falls back
        // to the trimmed user name and the role to "user".
        const qint64 id = repo.createUser(QStringLiteral("  reem "), QStringLiteral(" temp-pass "), QStringLiteral("   "),
                                          QStringLiteral(" "));

        const Row row = clinic.sql().row(QStringLiteral("SELECT * FROM app_users WHERE id = ?"), {id});
        QCOMPARE(text(row, QStringLiteral("username")), QStringLiteral("reem"));
        QCOMPARE(text(row, QStringLiteral("full_name")), QStringLiteral("reem"));
        QCOMPARE(text(row, QStringLiteral("role")), QStringLiteral("user"));
        QCOMPARE(integer(row, QStringLiteral("is_active")), 1);
        // The prefix is that of an encoded Argon2id hash, which shows that the column holds a key
        // derived from the password and not the password.
        QVERIFY(text(row, QStringLiteral("password_key")).startsWith(QLatin1String("$argon2id$")));
        // Creating an account does not count as a sign-in, so the column stays null until the
        // user's first login.
        QVERIFY(row.value(QStringLiteral("last_login_at")).isNull());
        // Descending ids put the newest entry first. The id is a surer order than the time, since
        // several entries can be written within one second.
        const Row entry = clinic.sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC"));
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("create"));
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("app_users"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("reem"));

        const qint64 doctor = repo.createUser(QStringLiteral("dr.sami"), QStringLiteral("sami-pass"), QStringLiteral(" د. سامي "),
                                              QStringLiteral(" doctor "));
        const Rows users = repo.listUsers();
        // The account created last is expected at the head of the list, so the list is not simply
        // in order of creation.
        QCOMPARE(integer(users.first(), QStringLiteral("id")), doctor);
        QCOMPARE(text(users.first(), QStringLiteral("full_name")), QStringLiteral("د. سامي"));
        QCOMPARE(text(users.first(), QStringLiteral("role")), QStringLiteral("doctor"));
        // The column must be absent from the row, not just empty, so that no caller of listUsers
        // can show or pass on a key.
        for (const Row& user : users)
            QVERIFY(!user.contains(QStringLiteral("password_key")));

        // The temporary password works at once, surrounding spaces or not.
        QVERIFY(!repo.login(QStringLiteral("reem"), QStringLiteral("temp-pass")).isEmpty());
        // A successful login also switches the current user, here from the administrator to the
        // new account.
        QCOMPARE(repo.currentUserId(), std::optional<qint64>(id));
    }

    // Tries createUser as the system user, as an administrator with bad input, and as a signed-in
    // clerk. The counts at the end show that the refused calls left neither an account nor a log
    // entry behind.
    void createUserRefusals()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        // Taken before signInAsAdmin, which adds the tester's account. That account and the
        // clerk's make up the two extra rows expected at the end.
        const int users = count(clinic, QStringLiteral("app_users"));
        // Each attempt asks for the administrator role, so a refusal that failed to hold would
        // show up as a new administrator. An empty result means that the account was created.
        const auto refusal = [&](const QString& username, const QString& password) -> QString {
            try {
                repo.createUser(username, password, QString(), QStringLiteral("admin"));
            } catch (const StoreError& e) {
                return e.message();
            }
            return QString();
        };

        // Before any login the system user is no administrator.
        QCOMPARE(refusal(QStringLiteral("intruder"), QStringLiteral("intruder-pass")),
                 QStringLiteral("only an active administrator can do this"));

        clinic.signInAsAdmin();
        repo.createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"), QStringLiteral("موظف"), QStringLiteral("user"));
        // The password is long enough here, so the blank user name is the only thing left to
        // refuse.
        QCOMPARE(refusal(QStringLiteral(" "), QStringLiteral("long-enough")), QStringLiteral("username is required"));
        // Two spaces are nothing after trimming, and that is reported as a missing password, not
        // as one that is too short.
        QCOMPARE(refusal(QStringLiteral("someone"), QStringLiteral("  ")), QStringLiteral("password is required"));
        try {
            // The name equals the existing one only after trimming, so this also shows that
            // trimming comes before the insert. The duplicate is stopped by the database's unique
            // constraint and arrives as a DbError, which is why the refusal helper above is not
            // used.
            repo.createUser(QStringLiteral(" clerk "), QStringLiteral("other-pass"));
            QFAIL("a second account with the same user name was created");
        } catch (const DbError& e) {
            QVERIFY(e.isUnique());
        }

        QVERIFY(!repo.login(QStringLiteral("clerk"), QStringLiteral("clerk-pass")).isEmpty());
        QCOMPARE(repo.currentUserIsAdmin(), false);
        // Counted after the clerk's sign-in, so that only the refused call could change the
        // number.
        const int logged = count(clinic, QStringLiteral("activity_log"));
        QCOMPARE(refusal(QStringLiteral("boss"), QStringLiteral("boss-pass")),
                 QStringLiteral("only an active administrator can do this"));
        QCOMPARE(count(clinic, QStringLiteral("app_users")), users + 2);    // tester and clerk only
        QCOMPARE(count(clinic, QStringLiteral("activity_log")), logged);
    }

    // The limit applies to reading, not to storing: activityLog returns the newest 300 entries
    // while the table keeps them all.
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
        // Newest first, the list starts at 305 and its 300th entry is 305 - 299 = 6. Entries 1 to
        // 5 are the ones left out.
        QCOMPARE(integer(entries.last(), QStringLiteral("entity_id")), 6);
        QVERIFY(entries.first().contains(QStringLiteral("details")));
        // The five entries that the list leaves out are still stored, so reading the log deletes
        // nothing.
        QCOMPARE(count(clinic, QStringLiteral("activity_log")), 305);
    }

    // Eight characters after trimming, for new accounts, resets, changes and the first
    // administrator password (a shorter installation password leaves the account waiting).
    void newPasswordsHaveEightCharacters()
    {
        test::TestClinic clinic(QStringLiteral("short"));
        ClinicRepo& repo = clinic.repo();
        QVERIFY(repo.adminNeedsPassword());
        // Nine characters as typed but seven after trimming, one below the limit. The next call
        // uses exactly eight, so the limit is tested from both sides.
        QCOMPARE(refusalOf([&] { repo.setInitialAdminPassword(QStringLiteral(" 1234567 ")); }),
                 QStringLiteral("password is too short"));
        repo.setInitialAdminPassword(QStringLiteral("12345678"));
        // Besides proving the new password, this sign-in gives the repository the administrator
        // rights that the account calls below need.
        QVERIFY(signsIn(repo, QStringLiteral("admin"), QStringLiteral("12345678")));

        // Ten characters with the spaces, six without them: counting before trimming would let
        // this one pass.
        QCOMPARE(refusalOf([&] { repo.createUser(QStringLiteral("reem"), QStringLiteral("  seven7  ")); }),
                 QStringLiteral("password is too short"));
        // Only the "admin" account exists, so the refused call stored no user.
        QCOMPARE(count(clinic, QStringLiteral("app_users")), 1);
        const qint64 reem = repo.createUser(QStringLiteral("reem"), QStringLiteral("eight888"));
        QCOMPARE(refusalOf([&] { repo.resetUserPassword(reem, QStringLiteral("short")); }),
                 QStringLiteral("password is too short"));
        // The current password is given correctly, so the refusal can only be about the new one.
        QCOMPARE(refusalOf([&] { repo.changePassword(QStringLiteral("12345678"), QStringLiteral("1234")); }),
                 QStringLiteral("password is too short"));
    }

    // The signed-in user's own password: the current one must verify; the new one signs in and
    // the old one no longer does; the log names the change without either password.
    void changeOwnPassword()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        repo.createUser(QStringLiteral("clerk"), QStringLiteral("temporary-1"));
        // changePassword takes no user id and works on whoever is signed in, so the clerk has to
        // sign in before the calls below.
        QVERIFY(signsIn(repo, QStringLiteral("clerk"), QStringLiteral("temporary-1")));
        const int logged = count(clinic, QStringLiteral("activity_log"));

        QCOMPARE(refusalOf([&] { repo.changePassword(QStringLiteral("guess-what"), QStringLiteral("new-secret-1")); }),
                 QStringLiteral("current password is wrong"));
        // A wrong current password leaves no entry in the log.
        QCOMPARE(count(clinic, QStringLiteral("activity_log")), logged);

        // The outer spaces around the current password are ignored here too, in line with
        // createUser and login.
        repo.changePassword(QStringLiteral(" temporary-1 "), QStringLiteral("new-secret-1"));
        const Row entry = clinic.sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC"));
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("change_password"));
        QCOMPARE(text(entry, QStringLiteral("username")), QStringLiteral("clerk"));
        QVERIFY(!signsIn(repo, QStringLiteral("clerk"), QStringLiteral("temporary-1")));
        QVERIFY(signsIn(repo, QStringLiteral("clerk"), QStringLiteral("new-secret-1")));
        // Runs after the failed and the successful sign-in, so whatever those wrote to the log is
        // searched together with the entry for the change.
        verifyLogHolds(clinic, {QStringLiteral("temporary-1"), QStringLiteral("new-secret-1")});

        repo.signOut();
        // The current password given is the right one, so only the missing sign-in can be the
        // cause of the refusal.
        QCOMPARE(refusalOf([&] { repo.changePassword(QStringLiteral("new-secret-1"), QStringLiteral("other-secret")); }),
                 QStringLiteral("not signed in"));
    }

    // An administrator resets a password and deactivates or reactivates an account; a
    // deactivated account cannot sign in; the last active administrator stays active.
    void administratorManagesAccounts()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        const qint64 clerk = repo.createUser(QStringLiteral("clerk"), QStringLiteral("temporary-1"));
        // The optional may be dereferenced because signInAsAdmin has just signed a user in.
        const qint64 tester = *repo.currentUserId();

        // A reset needs the account's id and a new password but not the old one, unlike
        // changePassword.
        repo.resetUserPassword(clerk, QStringLiteral("temporary-2"));
        QCOMPARE(text(clinic.sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC")),
                      QStringLiteral("action")),
                 QStringLiteral("reset_password"));
        repo.setUserActive(clerk, false);
        // The password is the one just set, so the deactivation is the only reason left for the
        // login to fail.
        QVERIFY(!signsIn(repo, QStringLiteral("clerk"), QStringLiteral("temporary-2")));
        // Brings the tester back as the current user, because the next call needs administrator
        // rights.
        QVERIFY(signsIn(repo, QStringLiteral("tester"), QStringLiteral("test-admin")));
        repo.setUserActive(clerk, true);
        // Reactivating does not undo the reset: the first password stays invalid and the second
        // one works again.
        QVERIFY(!signsIn(repo, QStringLiteral("clerk"), QStringLiteral("temporary-1")));
        // Leaves the clerk signed in, and the refusals further down depend on that.
        QVERIFY(signsIn(repo, QStringLiteral("clerk"), QStringLiteral("temporary-2")));
        verifyLogHolds(clinic, {QStringLiteral("temporary-1"), QStringLiteral("temporary-2")});

        // Only administrators manage accounts.
        for (const auto& action : std::initializer_list<std::function<void()>>{
                 [&] { repo.resetUserPassword(tester, QStringLiteral("taken-over")); },
                 [&] { repo.setUserActive(tester, false); }})
            QCOMPARE(refusalOf(action), QStringLiteral("only an active administrator can do this"));

        // The seed's "admin" and the tester are both active administrators: one may go.
        QVERIFY(signsIn(repo, QStringLiteral("tester"), QStringLiteral("test-admin")));
        const qint64 admin = clinic.sql().scalar(QStringLiteral("SELECT id FROM app_users WHERE username = 'admin'")).toLongLong();
        // Allowed because the tester is still active. From here on the tester is the only active
        // administrator, which sets up the refusal below.
        repo.setUserActive(admin, false);
        const int logged = count(clinic, QStringLiteral("activity_log"));
        QCOMPARE(refusalOf([&] { repo.setUserActive(tester, false); }),
                 QStringLiteral("the last active administrator cannot be deactivated"));
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT is_active FROM app_users WHERE id = ?"), {tester}).toInt(), 1);
        // The count was taken after the deactivation of "admin", so equality shows that the
        // refused call logged nothing.
        QCOMPARE(count(clinic, QStringLiteral("activity_log")), logged);
        // An id without an account is reported as an error; it does not pass as an update that
        // touches no row.
        QCOMPARE(refusalOf([&] { repo.setUserActive(9999, false); }), QStringLiteral("user not found"));
    }

    // The clinic's two administrators deactivate each other from two workstations at the same
    // moment: the first is done, the second refused as the last administrator, never both.
    void twoAdministratorsDeactivateEachOtherAtOnce()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        const qint64 tester = *repo.currentUserId();
        const qint64 deputy = repo.createUser(QStringLiteral("deputy"), QStringLiteral("deputy-admin"), QString(), words::kRoleAdmin);
        // Takes the seeded administrator out, which leaves exactly two active ones: the tester and
        // the deputy. With a third, both deactivations would be allowed and the test would prove
        // nothing.
        repo.setUserActive(clinic.sql().scalar(QStringLiteral("SELECT id FROM app_users WHERE username = 'admin'")).toLongLong(), false);

        // Two one-way signals fix the order of events. `ready` says that the second workstation
        // has signed in, and `go` says that the first deactivation is written but not yet
        // committed.
        std::promise<void> ready;
        std::promise<void> go;
        // Written by the other thread and read here only after join(), so it needs no lock. The
        // starting value differs from the expected one, so the comparison cannot pass by default.
        FailureKind otherOutcome = FailureKind::Other;
        // The second workstation is created, used and destroyed inside this thread, since a Qt
        // database connection may be used only by the thread that opened it.
        std::thread other([&] {
            test::SecondWorkstation second(clinic, QStringLiteral("deputy"), QStringLiteral("deputy-admin"));
            // The deputy has to be signed in before the main thread starts its deactivation: a
            // deactivated account could no longer sign in.
            ready.set_value();
            go.get_future().wait();
            otherOutcome = test::failureOf([&] { second.repo().setUserActive(tester, false); });
        });
        ready.get_future().wait();
        // The outer transaction keeps the deactivation uncommitted after setUserActive returns,
        // which is what makes the two calls overlap.
        Transaction first(repo.database());
        repo.setUserActive(deputy, false);
        go.set_value();
        // Committing straight after the signal could let the first deactivation finish before the
        // other one starts, and the waiting would not be tested.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the other deactivation is waiting
        first.commit();
        other.join();
        QCOMPARE(otherOutcome, FailureKind::LastAdministrator);
        // One active administrator is left, and the next check shows that it is the tester. Had
        // both calls gone through, the count would be 0.
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM app_users WHERE role = ? AND is_active = 1"),
                                     {words::kRoleAdmin}).toInt(), 1);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT is_active FROM app_users WHERE id = ?"), {tester}).toInt(), 1);
    }

    // Rights are read at every administrator-only write, not only at sign-in: an administrator
    // deactivated (by itself or by another administrator) or demoted since signing in is refused
    // and nothing is written.
    void rightsAreReadAgainAtEveryAdministratorWrite_data()
    {
        // The column holds an SQL statement that the test runs directly, so the account changes
        // without the signed-in repository taking part.
        QTest::addColumn<QString>("change");
        QTest::newRow("deactivated by another administrator") << QStringLiteral("UPDATE app_users SET is_active = 0 WHERE username = 'tester'");
        QTest::newRow("demoted to user") << QStringLiteral("UPDATE app_users SET role = 'user' WHERE username = 'tester'");
        // With the account gone there is no row to read rights from, and that has to count as
        // having none.
        QTest::newRow("account deleted") << QStringLiteral("DELETE FROM app_users WHERE username = 'tester'");
    }

    void rightsAreReadAgainAtEveryAdministratorWrite()
    {
        QFETCH(QString, change);
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        // Comes before the change, while the tester still has the right to create accounts. The
        // account then serves as the target of the refused reset and deactivation.
        const qint64 clerk = repo.createUser(QStringLiteral("clerk"), QStringLiteral("temporary-1"));
        clinic.sql().exec(change);
        const int logged = count(clinic, QStringLiteral("activity_log"));
        // A reset that went through despite the refusal would replace this key, so it is kept for
        // comparison.
        const QString keyBefore = clinic.sql().scalar(QStringLiteral("SELECT password_key FROM app_users WHERE id = ?"), {clerk}).toString();
        ClinicRepo::ClinicProfile profile;
        // The name is not empty, so a profile saved despite the refusal would show in the last
        // check, which expects an empty name.
        profile.name = QStringLiteral("عيادة");

        // Every action goes through the same check and must fail with the same message. The rows
        // read afterwards show that the refusal came before any write.
        for (const auto& action : std::initializer_list<std::function<void()>>{
                 [&] { repo.createUser(QStringLiteral("other"), QStringLiteral("temporary-2")); },
                 [&] { repo.resetUserPassword(clerk, QStringLiteral("taken-over")); },
                 [&] { repo.setUserActive(clerk, false); },
                 [&] { repo.saveClinicProfile(profile); }})
            QCOMPARE(refusalOf(action), QStringLiteral("only an active administrator can do this"));
        QCOMPARE(count(clinic, QStringLiteral("activity_log")), logged);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM app_users WHERE username = 'other'")).toInt(), 0);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT password_key FROM app_users WHERE id = ?"), {clerk}).toString(), keyBefore);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT is_active FROM app_users WHERE id = ?"), {clerk}).toInt(), 1);
        QVERIFY(repo.clinicProfile().name.isEmpty());
    }

    // An administrator who deactivates its own account loses its rights with the next write.
    void selfDeactivationEndsTheRights()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        // Goes through because the rights still hold when the call starts and another active
        // administrator remains. Without that other one it would be refused.
        repo.setUserActive(*repo.currentUserId(), false);   // the seed's "admin" stays active
        QCOMPARE(refusalOf([&] { repo.createUser(QStringLiteral("other"), QStringLiteral("temporary-2")); }),
                 QStringLiteral("only an active administrator can do this"));
    }

    // Signing out hands the workstation back to the system user; whoever signs in next is the
    // one the log names.
    void signOutThenAnotherUser()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        const qint64 clerk = repo.createUser(QStringLiteral("clerk"), QStringLiteral("temporary-1"), QStringLiteral("موظف"));
        // Read before signing out, since currentUserId is empty afterwards.
        const qint64 tester = *repo.currentUserId();

        repo.signOut();
        const Row logout = clinic.sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC"));
        QCOMPARE(text(logout, QStringLiteral("action")), QStringLiteral("logout"));
        // The entry belongs to the user who is leaving, so it has to be written while that user is
        // still known, not after the switch to the system user.
        QCOMPARE(integer(logout, QStringLiteral("user_id")), tester);
        QVERIFY(!repo.currentUserId());
        QCOMPARE(repo.currentUsername(), QStringLiteral("system"));
        QCOMPARE(repo.currentFullName(), QStringLiteral("System"));
        QVERIFY(!repo.currentUserIsAdmin());
        const int logged = count(clinic, QStringLiteral("activity_log"));
        repo.signOut();   // the system user has nothing to sign out of
        QCOMPARE(count(clinic, QStringLiteral("activity_log")), logged);

        QVERIFY(signsIn(repo, QStringLiteral("clerk"), QStringLiteral("temporary-1")));
        // An ordinary user may add a doctor, so this write needs no administrator and its entry
        // can carry the clerk's id and name.
        const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});
        const Row entry = clinic.sql().row(QStringLiteral("SELECT * FROM activity_log WHERE entity = 'doctors'"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), doctor);
        QCOMPARE(integer(entry, QStringLiteral("user_id")), clerk);
        QCOMPARE(text(entry, QStringLiteral("username")), QStringLiteral("clerk"));
    }

    // Every log entry names the workstation it was written on, beside the user.
    void logNamesTheWorkstation()
    {
        test::TestClinic clinic;
        // Set before the first write, because an entry gets the host that is known when it is
        // written.
        clinic.repo().setWorkstationHost(QStringLiteral("reception-1"));
        clinic.repo().createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});   // the system user
        clinic.signInAsAdmin();
        for (const Row& entry : clinic.repo().activityLog())
            QCOMPARE(text(entry, QStringLiteral("host")), QStringLiteral("reception-1"));
        // One entry comes from the doctor and one from signInAsAdmin. The size also shows that the
        // loop above had something to check.
        QCOMPARE(clinic.repo().activityLog().size(), 2);

        // The export carries it beside the user.
        QList<QVariantList> exported;
        // The rows reach the callback in lists, so they are gathered here before being compared.
        QVERIFY(clinic.repo().readExportList(ClinicRepo::ExportList::ActivityLog, 10, [&](const QList<QVariantList>& rows) {
            exported << rows;
            return true;
        }));
        const QList<ClinicRepo::ExportColumn> columns = ClinicRepo::exportColumns(ClinicRepo::ExportList::ActivityLog);
        // Titles and values belong together by position: index 2 of the columns and index 2 of a
        // row are both the workstation.
        QCOMPARE(columns.at(2).title, QStringLiteral("الجهاز"));
        // The tester's sign-in is the newer of the two entries, so the export starts with the
        // newest; the doctor was added by the system user.
        QCOMPARE(exported.first().at(1).toString(), QStringLiteral("tester"));
        QCOMPARE(exported.first().at(2).toString(), QStringLiteral("reception-1"));
    }

    // A sign-in records the workstation's session, a heartbeat keeps it listed (and brings it
    // back when it was cleaned away), a sign-out removes it. A second workstation is a second
    // repository under another host name; on the file only one workstation works, and the list
    // is its own sign-in.
    void sessionsFollowSignInHeartbeatAndSignOut()
    {
        test::TestClinic clinic;
        ClinicRepo& reception = clinic.repo();
        reception.setWorkstationHost(QStringLiteral("reception-1"));
        reception.keepSessionAlive();   // the system user has no session
        QCOMPARE(count(clinic, QStringLiteral("workstation_sessions")), 0);
        QVERIFY(reception.signedInWorkstations().isEmpty());

        clinic.signInAsAdmin();
        // Only a clinic on a server has other workstations that need to know whether this one is
        // still running.
        QCOMPARE(reception.sessionNeedsHeartbeat(), clinic.onServer());
        const Rows own = reception.signedInWorkstations();
        QCOMPARE(own.size(), 1);
        QCOMPARE(text(own.first(), QStringLiteral("username")), QStringLiteral("tester"));
        QCOMPARE(text(own.first(), QStringLiteral("full_name")), QStringLiteral("مدير الاختبار"));
        QCOMPARE(text(own.first(), QStringLiteral("host")), QStringLiteral("reception-1"));
        QCOMPARE(integer(own.first(), QStringLiteral("id")), *reception.currentSessionId());
        const QString signedInAt = text(own.first(), QStringLiteral("signed_in_at"));
        // A new session counts as last seen at its own sign-in, so it is listed before the first
        // heartbeat.
        QCOMPARE(text(own.first(), QStringLiteral("last_seen_at")), signedInAt);

        // Signing in again (without signing out) replaces the session.
        QVERIFY(!reception.login(QStringLiteral("tester"), QStringLiteral("test-admin")).isEmpty());
        QCOMPARE(count(clinic, QStringLiteral("workstation_sessions")), 1);

        // A heartbeat brings back a session not seen for a while, or cleaned away, keeping its
        // sign-in time.
        Sql sql = clinic.sql();
        // Read again because the second login opened a new session, whose sign-in time may be
        // later than the first one's.
        const QString signedInAgainAt = text(reception.signedInWorkstations().first(), QStringLiteral("signed_in_at"));
        // An hour is far beyond the minute for which a server lists a session. A clinic on a file
        // goes on showing its own sign-in, so the empty list is checked only on a server.
        sql.exec(QStringLiteral("UPDATE workstation_sessions SET last_seen_at = ?"), {clinicClock(sql, -3600)});
        if (clinic.onServer())
            QVERIFY(reception.signedInWorkstations().isEmpty());
        reception.keepSessionAlive();
        QCOMPARE(listedHosts(reception), QStringList{QStringLiteral("reception-1")});
        // The stamps have a fixed width and run from year to second, so comparing them as text
        // compares them in time. Equality is allowed because the heartbeat can fall in the same
        // second as the sign-in.
        QVERIFY(text(reception.signedInWorkstations().first(), QStringLiteral("last_seen_at")) >= signedInAgainAt);
        // The sign-in time is now gone from the table, so the restored row can get it only from
        // what the repository remembers.
        sql.exec(QStringLiteral("DELETE FROM workstation_sessions"));
        reception.keepSessionAlive();
        const Rows back = reception.signedInWorkstations();
        QCOMPARE(back.size(), 1);
        QCOMPARE(text(back.first(), QStringLiteral("signed_in_at")), signedInAgainAt);
        // The restored row may have a new id, so it is compared with the id the repository holds
        // now, not with an earlier one.
        QCOMPARE(integer(back.first(), QStringLiteral("id")), *reception.currentSessionId());

        // A second workstation signs in; on a server each lists both, newest sign-in first.
        const qint64 clerk = reception.createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"), QStringLiteral("موظف"));
        // Shares the first repository's database connection but has its own host, user and
        // session, so two workstations can be played in one thread.
        ClinicRepo room(sql.database());
        room.setWorkstationHost(QStringLiteral("room-2"));
        QVERIFY(!room.login(QStringLiteral("clerk"), QStringLiteral("clerk-pass")).isEmpty());
        const QStringList both{QStringLiteral("room-2"), QStringLiteral("reception-1")};
        QCOMPARE(listedHosts(reception), clinic.onServer() ? both : QStringList{QStringLiteral("reception-1")});
        QCOMPARE(listedHosts(room), clinic.onServer() ? both : QStringList{QStringLiteral("room-2")});
        const Row clerkSession = room.signedInWorkstations().first();
        QCOMPARE(integer(clerkSession, QStringLiteral("user_id")), clerk);
        QCOMPARE(text(clerkSession, QStringLiteral("full_name")), QStringLiteral("موظف"));

        // Removes only the session of room-2; the one of reception-1 stays listed.
        room.signOut();
        QCOMPARE(listedHosts(reception), QStringList{QStringLiteral("reception-1")});
        // On a server the list can be read after signing out and shows the other workstation. On a
        // file it holds only the repository's own sign-in, so it is empty.
        QCOMPARE(listedHosts(room), clinic.onServer() ? QStringList{QStringLiteral("reception-1")} : QStringList());
        reception.signOut();
        QCOMPARE(count(clinic, QStringLiteral("workstation_sessions")), 0);
        QVERIFY(!reception.currentSessionId());
    }

    // A workstation that stopped without signing out: listed while it was seen within the last
    // minute by the clinic's clock (on a server), then no more; the next sign-in cleans it away.
    void stoppedWorkstationDropsOff_data()
    {
        QTest::addColumn<int>("lastSeen");   // seconds before now
        QTest::addColumn<bool>("listed");    // on a server
        // 30 and 90 seconds lie on either side of the one-minute limit, far enough from it for a
        // slow run not to tip the result.
        QTest::newRow("seen 30 s ago") << 30 << true;
        QTest::newRow("seen 90 s ago") << 90 << false;
        QTest::newRow("seen yesterday") << 86400 << false;
    }
    void stoppedWorkstationDropsOff()
    {
        QFETCH(int, lastSeen);
        QFETCH(bool, listed);
        test::TestClinic clinic;
        clinic.repo().setWorkstationHost(QStringLiteral("reception-1"));
        clinic.signInAsAdmin();
        Sql sql = clinic.sql();
        // Stands for a program that ended without a sign-out: it signed in two days ago and was
        // last seen `lastSeen` seconds ago. It uses the tester's id but another host, so the same
        // user has two sessions.
        sql.exec(QStringLiteral("INSERT INTO workstation_sessions (user_id, host, signed_in_at, last_seen_at) "
                                "VALUES (?, 'stopped-pc', ?, ?)"),
                 {*clinic.repo().currentUserId(), clinicClock(sql, -2 * 86400), clinicClock(sql, -lastSeen)});
        const bool shown = listedHosts(clinic.repo()).contains(QStringLiteral("stopped-pc"));
        // On a file the foreign session is not shown even when it was seen 30 seconds ago, so both
        // conditions must hold.
        QCOMPARE(shown, listed && clinic.onServer());

        // The login clears sessions by when they were last seen, not by user: the tester's other
        // session, seen 30 seconds ago, survives this new sign-in.
        QVERIFY(!clinic.repo().login(QStringLiteral("tester"), QStringLiteral("test-admin")).isEmpty());
        // The expected number does not depend on onServer(): a recent row stays in the table even
        // where the list does not show it.
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM workstation_sessions WHERE host = 'stopped-pc'")).toInt(),
                 listed ? 1 : 0);
    }

    // A key made with weaker parameters than today's verifies once and is replaced at that login.
    void weakerKeyIsReplacedAtLogin()
    {
        test::TestClinic clinic;
        // "older-pass" hashed with the smallest Argon2id cost.
        const QString weak = QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$ZOq2mrYyA/wzrdGRMVKZ1Q$"
                                            "4lNx9ZrvkcNa02W9lfiHvhqmegyTIBO8T1A4HDZHQqk");
        // Makes sure the key counts as outdated, since otherwise the login would have no reason to
        // replace it.
        QVERIFY(passwordKeyNeedsRehash(weak));
        // Inserted directly, because createUser would hash the password with today's parameters.
        // Role and active flag are left to the columns' defaults.
        clinic.sql().exec(QStringLiteral("INSERT INTO app_users (username, password_key, full_name, created_at) "
                                         "VALUES ('old', ?, 'Old', ?)"),
                          {weak, nowIso()});
        // The login is the moment when the plain password is at hand, so a new key can be made
        // without asking the user for anything.
        QVERIFY(signsIn(clinic.repo(), QStringLiteral("old"), QStringLiteral("older-pass")));
        const QString replaced =
            clinic.sql().scalar(QStringLiteral("SELECT password_key FROM app_users WHERE username = 'old'")).toString();
        QVERIFY(replaced != weak);
        QVERIFY(!passwordKeyNeedsRehash(replaced));
        // Shows that the replacement key was made from the same password; a wrong one would lock
        // the user out from the second login on.
        QVERIFY(signsIn(clinic.repo(), QStringLiteral("old"), QStringLiteral("older-pass")));
    }
};

// Defines main() with a QCoreApplication, so the tests need no display. The .moc include after it
// is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
