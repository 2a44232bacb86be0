// The clinic's profile: added to an older database, read empty, written by administrators only.

#include "support/test_clinic.h"

#include <QtTest>

using namespace clinic;

// Checks that a database without the profile table gains it on reopening, and that a saved profile
// reads back trimmed, stays a single row and is logged. Each test builds its own TestClinic, so
// the tests share no rows and can run in any order. The first turns a current database into an
// older one before calling reopen(). The second saves before and after signing in as
// administrator, then reads the result through the repository and through plain SQL.
class TestClinicProfile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void olderDatabaseGainsAnEmptyProfileAndKeepsItsRows()
    {
        test::TestClinic clinic;
        const qint64 doctorId = clinic.repo().createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});
        const qint64 patientId = clinic.repo().createPatient(
            {{QStringLiteral("name"), QStringLiteral("سارة")}, {QStringLiteral("doctor_id"), doctorId}});
        // A database of the version before the profile.
        clinic.sql().exec(QStringLiteral("DROP TABLE clinic_profile"));
        // The version has to go back together with the dropped table: a database still marked as
        // current would give reopening no reason to create the table again.
        clinic.sql().dialect().setSchemaVersion(clinic.sql(), 2);

        // Reopening brings the schema up to kSchemaVersion. The Sql handle below is taken after
        // this call, so it belongs to the reopened database.
        clinic.reopen();
        const Sql sql = clinic.sql();
        QCOMPARE(sql.dialect().schemaVersion(sql), AppDb::kSchemaVersion);
        QVERIFY(sql.dialect().tables(sql).contains(QStringLiteral("clinic_profile")));
        QCOMPARE(text(clinic.repo().getPatient(patientId), QStringLiteral("name")), QStringLiteral("سارة"));
        const ClinicRepo::ClinicProfile profile = clinic.repo().clinicProfile();
        QVERIFY(profile.name.isEmpty() && profile.currencyName.isEmpty() && profile.footer.isEmpty());
    }

    void administratorSavesTrimmedAndLogged()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        ClinicRepo::ClinicProfile profile;
        profile.name = QStringLiteral("  عيادة النور لطب الأسنان ");
        profile.address = QStringLiteral("الرياض، شارع العليا");
        profile.phone = QStringLiteral("0112345678");
        profile.taxNo = QStringLiteral("300123456700003");
        profile.currencyName = QStringLiteral("ريال");
        profile.hundredthName = QStringLiteral("هللة");
        profile.footer = QStringLiteral("شكراً لزيارتكم");

        // Nobody signed in (the system user) is no administrator.
        QVERIFY_THROWS_EXCEPTION(StoreError, repo.saveClinicProfile(profile));
        // The refused save must also leave nothing behind; the exception alone would not show
        // that.
        QVERIFY(repo.clinicProfile().name.isEmpty());

        clinic.signInAsAdmin();
        repo.saveClinicProfile(profile);
        profile.phone = QStringLiteral("0119999999");
        repo.saveClinicProfile(profile);   // a second save updates the one row

        const ClinicRepo::ClinicProfile stored = repo.clinicProfile();
        // The name was given with two spaces in front and one behind; both ends are trimmed, while
        // the spaces between the words stay.
        QCOMPARE(stored.name, QStringLiteral("عيادة النور لطب الأسنان"));
        QCOMPARE(stored.phone, QStringLiteral("0119999999"));
        QCOMPARE(stored.taxNo, profile.taxNo);
        QCOMPARE(stored.hundredthName, QStringLiteral("هللة"));
        QCOMPARE(stored.footer, profile.footer);
        const Sql sql = clinic.sql();
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM clinic_profile")).toInt(), 1);
        // Two saves give two entries, both logged as updates, the first one included. The refused
        // save adds none, or the count would be 3.
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'clinic_profile' "
                                           "AND action = 'update'")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestClinicProfile)
#include "tst_clinic_profile.moc"
