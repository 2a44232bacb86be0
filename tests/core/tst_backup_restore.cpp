// Backups and restore: names and daily rotation, the checks that refuse a wrong file without
// changing anything, and round trips on a generated clinic that give back the same rows.

#include "support/test_clinic.h"

#include "clinic_generator.h"
#include "core/db/backup.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace clinic;

namespace {

using test::fileHash;

// Every row of every table, in key order, each value with its type: two databases are logically
// the same when their dumps are.
QStringList dump(const Sql& sql)
{
    QStringList out;
    for (const Row& t : sql.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        const QString table = text(t, QStringLiteral("name"));
        QSqlQuery query = sql.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant v = query.value(i);
                values << (v.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
            }
            out << table + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Runs `setup` (statements separated by ";") on the database file at `path`.
void runOn(const QString& path, const QString& setup)
{
    const test::RawConnection connection(path);
    for (const QString& statement : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        connection.sql().exec(statement);
}

} // namespace

Q_DECLARE_METATYPE(FailureKind)

class TestBackupRestore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backupNamesFollowTheTime()
    {
        QCOMPARE(BackupFiles::fileNameFor(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3))),
                 QStringLiteral("clinic-20250307-090503.db"));
        test::TestClinic clinic;
        const QString folder = clinic.folder() + QStringLiteral("/copies");
        const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 3));
        const QString first = BackupFiles::writeInto(clinic.sql().database(), folder, when);
        const QString second = BackupFiles::writeInto(clinic.sql().database(), folder, when);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("clinic-20250307-090503.db"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("clinic-20250307-090503-2.db"));
        QVERIFY_THROWS_EXCEPTION(ClinicError, BackupFiles::writeAs(clinic.sql().database(), first));
        QVERIFY(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    }

    void dailyBackupOncePerDayKeepingTheNewest()
    {
        test::TestClinic clinic;
        const QString folder = clinic.appDb().backupsFolder();
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
        for (int day = 0; day < 20; ++day) {
            QVERIFY(!BackupFiles::writeDaily(clinic.sql().database(), folder, start.addDays(day)).isEmpty());
            QVERIFY(BackupFiles::writeDaily(clinic.sql().database(), folder, start.addDays(day).addSecs(3600)).isEmpty());
        }
        const QStringList kept = BackupFiles::list(folder);
        QCOMPARE(kept.size(), BackupFiles::kKeptDaily);
        QCOMPARE(QFileInfo(kept.first()).fileName(), BackupFiles::fileNameFor(start.addDays(19)));
        QCOMPARE(QFileInfo(kept.last()).fileName(), BackupFiles::fileNameFor(start.addDays(6)));
    }

    void wrongFilesAreRefusedAndNothingChanges_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<FailureKind>("kind");
        QTest::newRow("missing") << "missing" << FailureKind::FileMissing;
        QTest::newRow("not a database") << "junk" << FailureKind::NotADatabase;
        QTest::newRow("damaged") << "damaged" << FailureKind::Corrupt;
        QTest::newRow("another program's") << "CREATE TABLE notes (id INTEGER)" << FailureKind::MissingTables;
        QTest::newRow("newer version") << "newer" << FailureKind::NewerVersion;
    }
    void wrongFilesAreRefusedAndNothingChanges()
    {
        QFETCH(QString, setup);
        QFETCH(FailureKind, kind);
        test::TestClinic clinic;
        clinic.repo().createProcedure(QStringLiteral("قبل"), 1);
        const QString candidate = clinic.folder() + QStringLiteral("/candidate.db");
        if (setup == QLatin1String("junk") || setup == QLatin1String("damaged") || setup == QLatin1String("newer")) {
            QVERIFY(QFile::copy(clinic.appDb().databasePath(), candidate));
            QFile file(candidate);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (setup == QLatin1String("junk")) {
                file.write(QByteArray(4096, 'j'));
            } else if (setup == QLatin1String("damaged")) {
                file.seek(file.size() - 2 * 4096);
                file.write(QByteArray(4096, '\x5a'));
            } else {
                file.close();
                runOn(candidate, QStringLiteral("PRAGMA user_version = %1").arg(AppDb::kSchemaVersion + 1));
            }
        } else if (setup != QLatin1String("missing")) {
            runOn(candidate, setup);
        }
        const QStringList before = dump(clinic.sql());
        try {
            clinic.appDb().restoreFrom(candidate);
            QFAIL("the file was accepted");
        } catch (const ClinicError& error) {
            QCOMPARE(error.kind(), kind);
        }
        QVERIFY(clinic.appDb().isOpen());
        QCOMPARE(dump(clinic.sql()), before);
        QVERIFY(!QFileInfo::exists(clinic.appDb().backupsFolder()));
    }

    // Twenty backups of a changing clinic, each put back and compared row for row.
    void roundTripsGiveBackTheSameRows()
    {
        QTemporaryDir dir;
        bench::ClinicScale scale = bench::ClinicScale::demo().times(0.2);
        bench::generateClinic(dir.path(), scale);
        AppDb appDb(dir.path());
        ClinicRepo repo(appDb.open());
        const Sql sql(appDb.open());
        const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. جديد")}});
        for (int round = 0; round < 20; ++round) {
            const qint64 patient = repo.createPatient({{QStringLiteral("name"), QStringLiteral("مريض %1").arg(round)},
                                                       {QStringLiteral("doctor_id"), doctor}});
            repo.createReceipt(patient, 10 + round, QString(), QString());
            const QStringList saved = dump(sql);
            const QString copy = BackupFiles::writeInto(sql.database(), dir.path() + QStringLiteral("/copies"));
            // Changes after the copy, which the restore must take away again.
            repo.createReceipt(patient, 99, QString(), QStringLiteral("بعد النسخة"));
            sql.exec(QStringLiteral("UPDATE patients SET name = 'غيّر' WHERE id = ?"), {patient});

            const QString kept = appDb.restoreFrom(copy);
            QVERIFY(appDb.isOpen());
            QCOMPARE(dump(sql), saved);   // the repository's handle works on the reopened file
            QVERIFY(QFileInfo::exists(kept));
        }
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    }

    // An older copy is migrated after it is put in place; the replaced file stays in backups/.
    void restoredOlderCopyIsMigrated()
    {
        test::TestClinic clinic;
        const QString copy = BackupFiles::writeInto(clinic.sql().database(), clinic.folder() + QStringLiteral("/copies"));
        runOn(copy, QStringLiteral("PRAGMA user_version = 0"));
        const QByteArray current = fileHash(clinic.appDb().databasePath());
        const QString kept = clinic.appDb().restoreFrom(copy);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("PRAGMA user_version")).toInt(), AppDb::kSchemaVersion);
        QVERIFY(QFileInfo(kept).absolutePath() == QFileInfo(clinic.appDb().backupsFolder()).absoluteFilePath());
        // The kept copy (and the one made before the migration) are in the backups folder.
        QCOMPARE(BackupFiles::list(clinic.appDb().backupsFolder()).size(), 2);
        QVERIFY(!current.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_backup_restore.moc"
