// Repository services: document numbers, time stamps, activity log and sign-in.

#include "support/second_workstation.h"
#include "support/test_clinic.h"

#include "core/auth/password_key.h"
#include "core/format/format.h"

#include <QRegularExpression>

#include <random>
#include <QtTest>

using namespace clinic;

namespace {

// A new patient (of `doctorId`), laboratory or supplier with the code given, as its dialog saves it.
qint64 createCoded(ClinicRepo& repo, const QString& table, qint64 doctorId, const QString& code,
                   ClinicRepo::GivenCode given, QString* savedCode = nullptr)
{
    // An empty code asks the repository to draw the next one. When savedCode is given, it receives
    // the code the record was really saved with.
    Row values{{QStringLiteral("name"), QStringLiteral("سجل")}, {QStringLiteral("code"), code}};
    if (table == QLatin1String("patients")) {
        values.insert(QStringLiteral("doctor_id"), doctorId);
        return repo.createPatient(values, given, savedCode);
    }
    if (table == QLatin1String("labs"))
        return repo.createLab(values, given, savedCode);
    // Any table name other than patients or labs ends up here, so a new kind of record needs its
    // own branch above.
    return repo.createSupplier(values, given, savedCode);
}

} // namespace

// Checks the services that the other repository calls build on. Tests that touch the database open
// their own TestClinic, so rows, numbers and the signed-in user do not carry over from one to the
// next. Rows are often inserted with plain SQL, to set up states such as odd codes or old password
// keys, and the repository's answer is then compared with what the tables hold.
class TestRepoCore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rule behind the rows: take the highest number that follows exactly DR-, add one, and pad
    // to at least four digits. Each row has a case that a simpler rule, such as the last code in
    // text order, could get wrong.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty table") << QStringList{} << QStringLiteral("DR-0001");
        QTest::newRow("after seven") << QStringList{QStringLiteral("DR-0007")} << QStringLiteral("DR-0008");
        // Four digits are a minimum width, not a limit: after 9999 the number simply grows longer.
        QTest::newRow("past the width") << QStringList{QStringLiteral("DR-9999"), QStringLiteral("DR-10000")}
                                        << QStringLiteral("DR-10001");
        // As text, DR-9999 sorts after DR-10000; going by that would propose DR-10000, which is
        // already taken.
        QTest::newRow("highest number, not text") << QStringList{QStringLiteral("DR-10000"), QStringLiteral("DR-9999")}
                                                  << QStringLiteral("DR-10001");
        // DR-X sorts after the digits as text but holds no number, so it is passed over and 3 + 1
        // = 4 is next.
        QTest::newRow("hand-typed non-numeric code") << QStringList{QStringLiteral("DR-0003"), QStringLiteral("DR-X")}
                                                     << QStringLiteral("DR-0004");
        // The longer code is only 12, so 99 wins. Picking the longest code first would give 13.
        QTest::newRow("extra leading zeros") << QStringList{QStringLiteral("DR-0000012"), QStringLiteral("DR-0099")}
                                             << QStringLiteral("DR-0100");
        // The reverse case: 12 beats 5 although DR-0000012 sorts first as text. The new code
        // returns to four digits and does not copy the seven.
        QTest::newRow("longer code, smaller number") << QStringList{QStringLiteral("DR-0000012"), QStringLiteral("DR-0005")}
                                                     << QStringLiteral("DR-0013");
        // The prefix has to match up to the dash: DRX-0050 begins with the same letters but
        // belongs to another series.
        QTest::newRow("other prefix ignored") << QStringList{QStringLiteral("DRX-0050"), QStringLiteral("DR-0002")}
                                              << QStringLiteral("DR-0003");
    }

    // The codes go in by SQL, because the repository would draw or check codes itself. Only the
    // proposed code is compared; no doctor is created through the repository.
    void numbering()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        test::TestClinic clinic;
        for (const QString& code : stored)
            clinic.sql().exec(QStringLiteral("INSERT INTO doctors (code, name, created_at) VALUES (?, 'د', '2025-01-01 00:00:00')"),
                              {code});
        QCOMPARE(clinic.repo().nextDoctorCode(), expected);
    }

    // On empty tables each series starts at 1 with its own prefix. Patients, laboratories,
    // suppliers and items use four digits, numbered documents six.
    void numberingPerTable()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        QCOMPARE(repo.nextPatientCode(), QStringLiteral("P-0001"));
        QCOMPARE(repo.nextInvNo(), QStringLiteral("INV-000001"));
        QCOMPARE(repo.nextReceiptNo(), QStringLiteral("RCPT-000001"));
        QCOMPARE(repo.nextVisitNo(), QStringLiteral("VIS-000001"));
        QCOMPARE(repo.nextLabCode(), QStringLiteral("LAB-0001"));
        QCOMPARE(repo.nextLabOrderNo(), QStringLiteral("LABO-000001"));
        QCOMPARE(repo.nextLabPaymentNo(), QStringLiteral("LABP-000001"));
        QCOMPARE(repo.nextSupplierCode(), QStringLiteral("SUP-0001"));
        QCOMPARE(repo.nextItemSku(), QStringLiteral("ITM-0001"));
        QCOMPARE(repo.nextPurchaseNo(), QStringLiteral("PINV-000001"));
        QCOMPARE(repo.nextSupplierPaymentNo(), QStringLiteral("SPAY-000001"));
        const Sql sql = clinic.sql();
        const qint64 patient = sql.insert(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-0001', 'م')"));
        const qint64 doctor = sql.insert(QStringLiteral("INSERT INTO doctors (code, name, created_at) VALUES ('DR-0001', 'د', 'x')"));
        // Two cases in one statement, 9 and 10, so the next number has to follow 10 across the
        // change in digits.
        sql.exec(QStringLiteral("INSERT INTO clinic_cases (case_no, patient_id, doctor_id, title, created_at) VALUES "
                                "('CASE-000009', ?, ?, 't', 'x'), ('CASE-000010', ?, ?, 't', 'x')"),
                 {patient, doctor, patient, doctor});
        QCOMPARE(repo.nextCaseNo(), QStringLiteral("CASE-000011"));
        // The patient inserted above moves only the patient series on, from P-0001 to P-0002.
        QCOMPARE(repo.nextPatientCode(), QStringLiteral("P-0002"));
    }

    // A code a dialog showed since it opened is a preview: taken meanwhile by another
    // workstation, the record is saved with the next free code; still free, with the one shown.
    // A code typed by hand that is taken is refused, and a blank one is drawn.
    void previewCodeTakenMeanwhile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("patient") << QStringLiteral("patients") << QStringLiteral("P");
        QTest::newRow("laboratory") << QStringLiteral("labs") << QStringLiteral("LAB");
        QTest::newRow("supplier") << QStringLiteral("suppliers") << QStringLiteral("SUP");
    }

    void previewCodeTakenMeanwhile()
    {
        QFETCH(QString, table);
        QFETCH(QString, prefix);
        // Right for one digit only: 1 gives P-0001, while 10 would give P-00010.
        const auto code = [&](int number) { return prefix + QStringLiteral("-000") + QString::number(number); };
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        // A second repository working on the same clinic's records, so that a code can be taken
        // between preview and save.
        test::SecondWorkstation second(clinic);
        // Only patients use the doctor; for laboratories and suppliers createCoded ignores it.
        const qint64 doctor = clinic.repo().createDoctor({{QStringLiteral("name"), QStringLiteral("د. علي")}});
        using Given = ClinicRepo::GivenCode;

        const QString preview = code(1);   // shown when this workstation's dialog opened
        QString saved;
        // The other workstation saves with a blank code. Even with Kept a blank one is drawn, and
        // it gets exactly the code previewed here.
        createCoded(second.repo(), table, doctor, QString(), Given::Kept, &saved);
        QCOMPARE(saved, preview);

        // The previewed code is now taken, so the save moves on to the next free one instead of
        // failing, and reports it through saved.
        const qint64 id = createCoded(clinic.repo(), table, doctor, preview, Given::Preview, &saved);
        QCOMPARE(saved, code(2));
        // Reads the row itself: the code reported to the dialog must be the one stored.
        QCOMPARE(text(clinic.sql().row(QStringLiteral("SELECT code FROM %1 WHERE id = ?").arg(table), {id}), QStringLiteral("code")),
                 code(2));
        // Code 5 is still free, so it is kept although the next in line would be 3; a preview need
        // not be the lowest free number.
        createCoded(clinic.repo(), table, doctor, code(5), Given::Preview, &saved);
        QCOMPARE(saved, code(5));

        // Counted just before the refused save, to show that it added no row.
        const int rows = clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        // The same taken code given as Kept stands for one typed by hand: it is not replaced, and
        // the save fails on the unique code.
        QCOMPARE(test::failureOf([&] { createCoded(second.repo(), table, doctor, preview, Given::Kept); }), FailureKind::Unique);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), rows);
    }

    void nowIsoForm()
    {
        // Milliseconds are cut off, not rounded, and each part is padded with zeros. With this
        // fixed width, comparing the texts also compares the times.
        QCOMPARE(isoOf(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3, 450))), QStringLiteral("2025-03-07 09:05:03"));
        // The current time cannot be compared with a fixed text, so only its form is checked.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")).match(nowIso()).hasMatch());
    }

    // Covers rounding, display, reading typed numbers and the text for edit fields, which have to
    // agree: an amount that is shown for editing and saved untouched must not change.
    void moneyRounding()
    {
        QCOMPARE(round2(0.1 * 3), 0.3);
        // 0.125 is exact in binary, so it is a true tie, and ties go away from zero on both sides:
        // 0.13 and -0.13.
        QCOMPARE(round2(0.125), 0.13);
        QCOMPARE(round2(-0.125), -0.13);
        QCOMPARE(round2(2.675), 2.67);   // 2.675 is stored just below the tie
        // Exactly the text rule, ties and large amounts included.
        std::mt19937_64 rng(7);
        // A fixed seed keeps the run repeatable. The integers are divided by 1000 below, giving
        // amounts up to 100000 either way with three decimals.
        std::uniform_int_distribution<qint64> cents(-100000000, 100000000);
        for (int i = 0; i < 200000; ++i) {
            // Every third value stays at three decimals, where near-ties such as 0.125 occur. The
            // others are scaled by 0 to 0.6, which gives finer fractions and some zeros.
            const double v = double(cents(rng)) / 1000.0 * (i % 3 == 0 ? 1.0 : 0.1 * (i % 7));
            // The reference is the value written with two decimals and read back, so round2 must
            // give the same amount as the text a user sees.
            QCOMPARE(round2(v), QString::number(v, 'f', 2).toDouble());
        }
        QCOMPARE(moneyText(150), QStringLiteral("150.00"));
        // An amount that rounds to zero loses its sign, so -0.00 is not shown.
        QCOMPARE(moneyText(-0.001), QStringLiteral("0.00"));
        QCOMPARE(parseNumber(QStringLiteral(" 12.5 ")), 12.5);
        // Text that is no number reads as 0, so parseNumber cannot tell a bad entry from a real
        // zero; readNumber gives an empty result for blank text.
        QCOMPARE(parseNumber(QStringLiteral("abc")), 0.0);
        // Arabic-Indic digits and the Arabic decimal separator read like their Latin forms.
        QCOMPARE(parseNumber(QStringLiteral("١٢٫٥")), 12.5);
        QVERIFY(!readNumber(QStringLiteral("  ")));
        // Whole numbers keep one decimal. Others get as many digits as needed to read back the
        // same value, hence the seventeen for 0.1 + 0.2.
        QCOMPARE(plainNumberText(1), QStringLiteral("1.0"));
        QCOMPARE(plainNumberText(12.5), QStringLiteral("12.5"));
        QCOMPARE(plainNumberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
        // Large and small amounts keep the plain form a person types.
        QCOMPARE(plainNumberText(200000), QStringLiteral("200000.0"));
        // More than six significant digits: a default number format would shorten this or switch
        // to an exponent.
        QCOMPARE(plainNumberText(1234567.25), QStringLiteral("1234567.25"));
        QCOMPARE(plainNumberText(0.0005), QStringLiteral("0.0005"));
        // An amount to edit shows two decimals and reads back as stored, finer amounts included.
        for (const double stored : {350.0, 0.1 + 0.2, 12.345, 200000.5, 0.0}) {
            const QString field = moneyFieldText(stored);
            // The round trip comes first: 12.345 must not turn into 12.35 merely because it was
            // shown in a field.
            QCOMPARE(parseNumber(field), stored);
            // Only amounts that are whole to two decimals must look like moneyText; 12.345 and 0.1
            // + 0.2 are skipped here because they need more digits.
            if (round2(stored) == stored)
                QCOMPARE(field, moneyText(stored));
        }
        QCOMPARE(moneyFieldText(350), QStringLiteral("350.00"));
        // The flag tells success apart from a returned 0. It is still true from the first call
        // when 4.5 is read, so a failing call has to clear it; a fraction is refused, not cut to
        // 4.
        bool ok = false;
        QCOMPARE(parseWholeNumber(QStringLiteral(" ٤٢ "), &ok), 42);
        QVERIFY(ok);
        parseWholeNumber(QStringLiteral("4.5"), &ok);
        QVERIFY(!ok);
    }

    void systemUserUntilLogin()
    {
        test::TestClinic clinic(QStringLiteral("secret-pass"));
        ClinicRepo& repo = clinic.repo();
        // Without a login there is no user id, but the names still have a value, so entries
        // written by the system can be labelled.
        QVERIFY(!repo.currentUserId().has_value());
        QCOMPARE(repo.currentUsername(), QStringLiteral("system"));
        QCOMPARE(repo.currentFullName(), QStringLiteral("System"));
        // A wrong password writes nothing and keeps the system user.
        QVERIFY(repo.login(QStringLiteral("admin"), QStringLiteral("wrong")).isEmpty());
        // A failed attempt leaves no log entry either.
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log")).toInt(), 0);
        QVERIFY(!repo.currentUserId().has_value());
    }

    // One account is tried with both key forms. Name and password are trimmed before the check,
    // but case counts, and an inactive account is refused even with the right password.
    void signIn_data()
    {
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("accepted");
        const QString hashed = passwordKey(QStringLiteral("pass word"));
        const QString legacy = legacyPasswordKey(QStringLiteral("pass word"));
        QTest::newRow("hash form") << hashed << 1 << QStringLiteral("sara") << QStringLiteral("pass word") << true;
        QTest::newRow("trimmed name and password") << hashed << 1 << QStringLiteral("  sara ") << QStringLiteral(" pass word  ") << true;
        QTest::newRow("legacy form") << legacy << 1 << QStringLiteral("sara") << QStringLiteral("pass word") << true;
        QTest::newRow("legacy trimmed") << legacy << 1 << QStringLiteral("sara") << QStringLiteral("\tpass word ") << true;
        QTest::newRow("wrong password") << hashed << 1 << QStringLiteral("sara") << QStringLiteral("pass") << false;
        QTest::newRow("legacy wrong password") << legacy << 1 << QStringLiteral("sara") << QStringLiteral("x") << false;
        QTest::newRow("inactive account") << hashed << 0 << QStringLiteral("sara") << QStringLiteral("pass word") << false;
        QTest::newRow("name is case-sensitive") << hashed << 1 << QStringLiteral("Sara") << QStringLiteral("pass word") << false;
    }

    void signIn()
    {
        QFETCH(QString, storedKey);
        QFETCH(int, active);
        QFETCH(QString, typedName);
        QFETCH(QString, typedPassword);
        QFETCH(bool, accepted);
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        // Inserted by SQL so that an old-form key or an inactive account can be stored as it is.
        const qint64 id = sql.insert(QStringLiteral("INSERT INTO app_users (username, password_key, full_name, role, is_active, created_at) "
                                                    "VALUES ('sara', ?, 'سارة', 'accountant', ?, '2024-01-01 00:00:00')"),
                                     {storedKey, active});
        ClinicRepo& repo = clinic.repo();
        const Row row = repo.login(typedName, typedPassword);
        // An empty row is how login reports a refusal; it does not throw for a wrong password.
        QCOMPARE(!row.isEmpty(), accepted);
        const Row stored = sql.row(QStringLiteral("SELECT * FROM app_users WHERE id = ?"), {id});
        // A refusal must leave the account as it was: no login time, the same key, no log entry. A
        // legacy key in particular is not converted by a wrong password.
        if (!accepted) {
            QVERIFY(stored.value(QStringLiteral("last_login_at")).isNull());
            QCOMPARE(text(stored, QStringLiteral("password_key")), storedKey);
            QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log")).toInt(), 0);
            return;
        }
        // If nobody is signed in, -1 makes the comparison fail; reading an empty optional directly
        // would be undefined.
        QCOMPARE(repo.currentUserId().value_or(-1), id);
        QCOMPARE(repo.currentUsername(), QStringLiteral("sara"));
        QCOMPARE(repo.currentFullName(), QStringLiteral("سارة"));
        QCOMPARE(repo.currentRole(), QStringLiteral("accountant"));
        // The returned row leaves out the key, so callers cannot pass it on by accident.
        QVERIFY(!row.contains(QStringLiteral("password_key")));
        // Only the date part is compared, since the exact second of the login is not known here.
        QVERIFY(text(stored, QStringLiteral("last_login_at")).startsWith(todayIso()));
        // Every stored key is of the Argon2id form after a successful login.
        QVERIFY(text(stored, QStringLiteral("password_key")).startsWith(QStringLiteral("$argon2id$")));
        // The new key is checked against the trimmed password, also in the rows where it was typed
        // with spaces. For legacy rows this shows that the conversion kept the password.
        QVERIFY(verifyPasswordKey(text(stored, QStringLiteral("password_key")), QStringLiteral("pass word")));
        // The table holds just this login, as the account was inserted without the repository and
        // so without a log entry.
        const Row entry = sql.row(QStringLiteral("SELECT * FROM activity_log"));
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("login"));
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("app_users"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        QCOMPARE(integer(entry, QStringLiteral("user_id")), id);
        QCOMPARE(text(entry, QStringLiteral("username")), QStringLiteral("sara"));
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("sara"));
    }

    // Texts left out by a caller are stored as "", never NULL (Qt binds a null QString as NULL).
    void omittedTextsAreStoredEmpty()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const Sql sql = clinic.sql();
        // The order matters: the patient refers to the doctor, the plan to both, and the receipt
        // and invoice to the plan. Each call leaves out its optional texts or passes QString(),
        // which is null and not merely empty.
        const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د")}});
        const qint64 patient = repo.createPatient({{QStringLiteral("name"), QStringLiteral("م")}, {QStringLiteral("doctor_id"), doctor}});
        const qint64 plan = repo.saveTreatmentPlan(patient, std::nullopt, doctor, QString(), QString(), QString(),
                                                   {ClinicRepo::PlanItem(QStringLiteral("X"))});
        repo.createReceipt(patient, 10, QString(), QString(), plan);
        repo.createInvoice(patient, plan, QString(), QString(), {{QStringLiteral("X"), 1, 5, std::nullopt}}, 0, 0);
        // Each query counts rows that break the rule, so 0 is the passing result. The query is
        // also the failure message and shows which table is at fault.
        for (const char* check : {"SELECT COUNT(*) FROM doctors WHERE phone IS NULL OR notes IS NULL",
                                  "SELECT COUNT(*) FROM clinic_cases WHERE notes IS NULL",
                                  "SELECT COUNT(*) FROM treatment_plan_items WHERE tooth_no IS NULL OR note IS NULL",
                                  "SELECT COUNT(*) FROM receipts WHERE note IS NULL",
                                  "SELECT COUNT(*) FROM invoices WHERE note IS NULL"})
            QVERIFY2(sql.scalar(QString::fromLatin1(check)).toInt() == 0, check);
    }

    void logDetailsAreNeverNull()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        // Nobody is signed in, so the delete below is logged for the system user: no user_id, but
        // a username.
        const qint64 patient = sql.insert(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-0001', 'م')"));
        clinic.repo().deletePatient(patient);
        const Row entry = sql.row(QStringLiteral("SELECT * FROM activity_log WHERE action = 'delete'"));
        // Needed beside the comparison below: toString() of a NULL also gives an empty text, so
        // that check alone would let a NULL through.
        QVERIFY(!entry.value(QStringLiteral("details")).isNull());
        QCOMPARE(entry.value(QStringLiteral("details")).toString(), QString());
        QVERIFY(entry.value(QStringLiteral("user_id")).isNull());
        QCOMPARE(text(entry, QStringLiteral("username")), QStringLiteral("system"));
    }

    // A blank full name falls back to the username, so screens and documents do not show an empty
    // name.
    void emptyNamesFallBack()
    {
        test::TestClinic clinic;
        clinic.sql().exec(QStringLiteral("INSERT INTO app_users (username, password_key, full_name, created_at) "
                                         "VALUES ('noor', ?, '', 'x')"),
                          {legacyPasswordKey(QStringLiteral("p"))});
        QVERIFY(!clinic.repo().login(QStringLiteral("noor"), QStringLiteral("p")).isEmpty());
        QCOMPARE(clinic.repo().currentFullName(), QStringLiteral("noor"));
    }

    void keyForms()
    {
        const QString key = passwordKey(QStringLiteral("x"));
        QVERIFY(key.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!isLegacyPasswordKey(key));
        // Pins the old form to a fixed text: if its encoding changed, accounts still holding such
        // keys could no longer sign in.
        QCOMPARE(legacyPasswordKey(QStringLiteral("ab")), QStringLiteral("cWp4djphYg=="));
        // An unusable key must not open with a blank password, and a blank stored key must not
        // match one either.
        QVERIFY(!verifyPasswordKey(unusablePasswordKey(), QString()));
        QVERIFY(!verifyPasswordKey(QString(), QString()));
    }

    // An inner transaction joins the outer one: its commit settles nothing until the outermost
    // commits. Here the outer one fails, so row b has to vanish together with a.
    void transactionsNestAndRollBack()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        QSqlDatabase db = sql.database();
        try {
            Transaction outer(db);
            sql.exec(QStringLiteral("INSERT INTO procedures (name) VALUES ('a')"));
            {
                Transaction inner(db);
                QVERIFY(!inner.isOutermost());
                sql.exec(QStringLiteral("INSERT INTO procedures (name) VALUES ('b')"));
                // Ends the inner level only; the insert of b still depends on outer.
                inner.commit();
            }
            // The unknown column makes this throw, so the commit below is not reached. Leaving the
            // try block destroys outer uncommitted, which rolls everything back.
            sql.exec(QStringLiteral("INSERT INTO procedures (no_such_column) VALUES (1)"));
            outer.commit();
            QFAIL("no error");
        } catch (const DbError&) {
        }
        // By the time the handler has run, outer is gone, so the connection must be free for a new
        // transaction.
        QVERIFY(!Transaction::isOpen(db));
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name IN ('a', 'b')")).toInt(), 0);
    }
};

// No GUI is needed, so this main creates only a core application; the moc include has to follow
// because the test class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRepoCore)
#include "tst_repo_core.moc"
