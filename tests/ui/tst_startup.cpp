// Start-up pieces that run before any window: one instance per data folder, the reason shown
// when the database cannot be opened, the installation password, the command-line backup
// and restore, and the choice of a server (with DORIRO_TEST_SERVER, a clinic copied to it).

#include "app/command_line.h"
#include "app/instance_lock.h"
#include "app/startup.h"
#include "app/store_setting.h"
#include "support/test_clinic.h"
#include "core/db/app_db.h"
#include "core/db/backup.h"
#include "core/db/sql.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

using namespace clinic;

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondHolderIsRefused()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("doriro_clinic"));   // not created yet
        InstanceLock first(folder);
        QCOMPARE(first.acquire(), InstanceLock::Result::Acquired);
        {
            InstanceLock second(folder);
            QCOMPARE(second.acquire(), InstanceLock::Result::HeldElsewhere);
        }
        // A refused start leaves the running instance's lock in place.
        InstanceLock third(folder);
        QCOMPARE(third.acquire(), InstanceLock::Result::HeldElsewhere);
    }

    void lockIsReleasedWithItsHolder()
    {
        QTemporaryDir dir;
        {
            InstanceLock first(dir.path());
            QCOMPARE(first.acquire(), InstanceLock::Result::Acquired);
        }
        InstanceLock next(dir.path());
        QCOMPARE(next.acquire(), InstanceLock::Result::Acquired);
    }

    // A crash leaves the lock file behind; its process no longer runs, so it does not block.
    void lockLeftByACrashIsTakenOver()
    {
        QTemporaryDir dir;
        InstanceLock probe(dir.path());
        QFile stale(probe.path());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // The lock file's own format: pid, application name, host name.
        stale.write("2147483000\ndoriro-clinic\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        QCOMPARE(probe.acquire(), InstanceLock::Result::Acquired);
    }

    void startupFailureIsExplainedInArabic()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("taken")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A file where the data folder should be: the folder cannot be created.
        AppDb db(dir.filePath(QStringLiteral("taken")));
        try {
            db.open();
            QFAIL("opening should fail");
        } catch (const std::exception& error) {
            QCOMPARE(startupFailureText(error), QStringLiteral("تعذّر إنشاء مجلد البيانات في مجلد المستندات"));
        }
    }

    void newerDatabaseIsExplainedInArabic()
    {
        QCOMPARE(startupFailureText(ClinicError(FailureKind::NewerVersion, QStringLiteral("v9"))),
                 QStringLiteral("قاعدة البيانات أُنشئت بإصدار أحدث من هذا البرنامج؛ حدّث البرنامج لفتحها. لم يُغيَّر الملف"));
        QCOMPARE(startupFailureText(DbError(QStringLiteral("database is locked"), 5, QString())),
                 QStringLiteral("ملف قاعدة البيانات مقفل من برنامج آخر؛ أغلق ذلك البرنامج ثم أعد تشغيل البرنامج"));
    }

    void adminPasswordLeavesTheEnvironmentOnceRead()
    {
        qputenv("DORIRO_ADMIN_PASSWORD", "from-the-installer");
        QString said;
        QTextStream terminal(&said);
        QCOMPARE(takeInitialAdminPassword(terminal), QStringLiteral("from-the-installer"));
        QVERIFY(said.isEmpty());
        QVERIFY(!qEnvironmentVariableIsSet("DORIRO_ADMIN_PASSWORD"));
    }

    void commandLineOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("isCommand");
        QTest::addColumn<QString>("file");
        QTest::newRow("window") << QStringList{QStringLiteral("app")} << false << QString();
        QTest::newRow("backup") << QStringList{QStringLiteral("app"), QStringLiteral("--backup"), QStringLiteral("/x/a.db")} << true
                                << QStringLiteral("/x/a.db");
        QTest::newRow("restore without file") << QStringList{QStringLiteral("app"), QStringLiteral("--restore")} << true << QString();
    }
    void commandLineOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, isCommand);
        QFETCH(QString, file);
        QString error;
        const auto command = parseDataCommand(arguments, &error);
        QCOMPARE(command.has_value(), isCommand);
        if (command) {
            QCOMPARE(command->file, file);
            QCOMPARE(error.isEmpty(), !file.isEmpty());
        }
    }

    // The usual answers of a command-line program: no clinic is opened, no display is needed,
    // and the exit status is 0.
    void versionAndHelpExitAtOnce_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("doriro-clinic ") + clinicVersion() + QLatin1Char('\n');
        QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("--copy-to-server TARGET");
        QTest::newRow("short help after a command") << QStringLiteral("-h") << QStringLiteral("DORIRO_ADMIN_PASSWORD");
    }
    void versionAndHelpExitAtOnce()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess program;
        program.setProcessEnvironment(environment);
        const QStringList arguments = option == QLatin1String("-h") ? QStringList{QStringLiteral("--backup"), QStringLiteral("x.db"), option}
                                                                    : QStringList{option};
        program.start(QStringLiteral(CLINIC_EXECUTABLE), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
        QVERIFY2(printed.contains(expected), qPrintable(printed));
        QVERIFY(!clinicVersion().isEmpty());
        // Nothing was made in the home folder: no data folder, no database.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void storeChoice_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("server");   // "" for the file
        QTest::addColumn<bool>("refused");
        const QString app = QStringLiteral("app");
        QTest::newRow("none") << QStringList{app, QStringLiteral("--backup"), QStringLiteral("a.db")} << false << QString() << false;
        QTest::newRow("uri") << QStringList{app, QStringLiteral("--server"), QStringLiteral("postgresql://clinic@server.local:5433/doriro?sslmode=require")}
                             << true << QStringLiteral("postgresql://clinic@server.local:5433/doriro?sslmode=require") << false;
        QTest::newRow("service") << QStringList{app, QStringLiteral("--server"), QStringLiteral("doriro")} << true
                                 << QStringLiteral("doriro") << false;
        QTest::newRow("local") << QStringList{app, QStringLiteral("--local")} << true << QString() << false;
        QTest::newRow("without target") << QStringList{app, QStringLiteral("--server")} << false << QString() << true;
        QTest::newRow("password in the uri") << QStringList{app, QStringLiteral("--server"), QStringLiteral("postgresql://clinic:secret@server/doriro")}
                                             << false << QString() << true;
        QTest::newRow("keyword smuggled in") << QStringList{app, QStringLiteral("--server"), QStringLiteral("doriro host=evil")}
                                             << false << QString() << true;
        QTest::newRow("password parameter") << QStringList{app, QStringLiteral("--server"), QStringLiteral("postgresql://server/doriro?password=x")}
                                            << false << QString() << true;
        QTest::newRow("scheme in capitals") << QStringList{app, QStringLiteral("--server"), QStringLiteral("Postgres://clinic@server/doriro")}
                                            << true << QStringLiteral("Postgres://clinic@server/doriro") << false;
        // A password is refused however it is written, and the refusal never repeats it.
        const auto withPassword = [&](const char* name, const QString& target) {
            QTest::newRow(name) << QStringList{app, QStringLiteral("--server"), target} << false << QString() << true;
        };
        withPassword("password, scheme in capitals", QStringLiteral("POSTGRESQL://clinic:secret@server/doriro"));
        withPassword("password, scheme left out", QStringLiteral("clinic:secret@server/doriro"));
        withPassword("password in a malformed uri", QStringLiteral("postgresql://clinic:secret@server:port/doriro"));
        withPassword("password as a bare parameter", QStringLiteral("postgresql://server/doriro?clinic:secret"));
        withPassword("password as a keyword", QStringLiteral("password=secret"));
    }
    void storeChoice()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, chosen);
        QFETCH(QString, server);
        QFETCH(bool, refused);
        QString error;
        const auto choice = parseStoreChoice(arguments, &error);
        QCOMPARE(choice.has_value(), chosen);
        QCOMPARE(!error.isEmpty(), refused);
        if (choice)
            QCOMPARE(*choice, server);
        if (refused) {
            QVERIFY2(error.contains(QStringLiteral("عنوان الخادم غير صالح")), qPrintable(error));
            QVERIFY2(!error.contains(QStringLiteral("secret")), qPrintable(error));
        }
    }

    // A target with a password given to the program is refused before anything is remembered:
    // no file of the home folder holds it, and nothing printed repeats it.
    void passwordNeverReachesTheSettings()
    {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const QString& target : {QStringLiteral("POSTGRESQL://clinic:secret@127.0.0.1:1/doriro"),
                                      QStringLiteral("clinic:secret@127.0.0.1/doriro")}) {
            QProcess program;
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(CLINIC_EXECUTABLE),
                          {QStringLiteral("--server"), target, QStringLiteral("--backup"), home.filePath(QStringLiteral("copy.db"))});
            QVERIFY(program.waitForFinished(30000));
            QCOMPARE(program.exitCode(), 2);
            const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
            QVERIFY2(printed.contains(QStringLiteral("عنوان الخادم غير صالح")), qPrintable(printed));
            QVERIFY2(!printed.contains(QStringLiteral("secret")), qPrintable(printed));
        }
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("secret"), qPrintable(file.fileName()));
        }
    }

    // The choice is remembered in the data folder, and --local forgets it.
    void chosenServerIsRemembered()
    {
        QTemporaryDir dir;
        const StoreSetting setting(dir.path());
        QCOMPARE(setting.server(), QString());
        setting.setServer(QStringLiteral("postgresql://clinic@server/doriro"));
        AppDb appDb(dir.path());
        useChosenStore(appDb);
        QVERIFY(appDb.onServer());
        QCOMPARE(appDb.server().text(), QStringLiteral("postgresql://clinic@server/doriro"));
        setting.setServer(QString());
        AppDb local(dir.path());
        useChosenStore(local);
        QVERIFY(!local.onServer());
    }

    // A clinic copied to an empty server database, a backup of it written from the server, and a
    // restore refused there; a second copy into the same database is refused untouched.
    void commandLineCopyToServerAndBack()
    {
        if (test::ServerDatabase::serverUnderTest().isEmpty())
            QSKIP("needs DORIRO_TEST_SERVER");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("doriro_clinic"));
        {
            AppDb appDb(folder);
            Sql(appDb.open()).exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES ('منقول', 7)"));
        }
        const test::ServerDatabase database;
        QString output, errors;
        QTextStream out(&output), err(&errors);
        // The target is given as a URI, as an installer types it.
        const QString target = test::ServerDatabase::serverUnderTest().section(QLatin1Char('/'), 0, -2) + QLatin1Char('/')
                               + database.target().databaseName();
        QCOMPARE(runDataCommand({DataCommand::Action::CopyToServer, target}, folder, out, err), 0);
        QVERIFY2(output.contains(QStringLiteral("procedures: 13 صف")), qPrintable(output + errors));
        QCOMPARE(runDataCommand({DataCommand::Action::CopyToServer, target}, folder, out, err), 1);
        QVERIFY(errors.contains(QStringLiteral("ليست فارغة")));

        StoreSetting(folder).setServer(target);
        const QString copy = dir.filePath(QStringLiteral("from-server.db"));
        QCOMPARE(runDataCommand({DataCommand::Action::Backup, copy}, folder, out, err), 0);
        {
            test::RawConnection raw(copy);
            QCOMPARE(raw.sql().scalar(QStringLiteral("SELECT default_price FROM procedures WHERE name = 'منقول'")).toInt(), 7);
        }
        errors.clear();
        QCOMPARE(runDataCommand({DataCommand::Action::Restore, copy}, folder, out, err), 1);
        QVERIFY(errors.contains(QStringLiteral("--copy-to-server")));
    }

    // --backup then --restore gives back the data; --restore is refused while the application
    // holds the folder, and a refused restore changes nothing.
    void commandLineBackupThenRestore()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("doriro_clinic"));
        qint64 procedures = 0;
        {
            AppDb appDb(folder);
            const Sql sql(appDb.open());
            sql.exec(QStringLiteral("INSERT INTO procedures (name, default_price) VALUES ('محفوظ', 1)"));
            procedures = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures")).toLongLong();
        }
        QString output, errors;
        QTextStream out(&output), err(&errors);
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        QCOMPARE(runDataCommand({DataCommand::Action::Backup, copy}, folder, out, err), 0);
        QVERIFY2(QFile::exists(copy), qPrintable(errors));
        QVERIFY(output.contains(copy));
        // Neither the copy nor the clinic's file is left with a write-ahead log beside it.
        QVERIFY(!QFile::exists(copy + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/clinic.db-wal")));
        QCOMPARE(runDataCommand({DataCommand::Action::Backup, copy}, folder, out, err), 1);   // never overwrites

        {
            AppDb appDb(folder);
            Sql(appDb.open()).exec(QStringLiteral("DELETE FROM procedures"));
        }
        {
            InstanceLock running(folder);
            QCOMPARE(running.acquire(), InstanceLock::Result::Acquired);
            errors.clear();
            QCOMPARE(runDataCommand({DataCommand::Action::Restore, copy}, folder, out, err), 1);
            QVERIFY(errors.contains(QStringLiteral("البرنامج يعمل الآن")));
        }
        QCOMPARE(runDataCommand({DataCommand::Action::Restore, dir.filePath(QStringLiteral("none.db"))}, folder, out, err), 1);
        QCOMPARE(runDataCommand({DataCommand::Action::Restore, copy}, folder, out, err), 0);
        AppDb appDb(folder);
        QCOMPARE(Sql(appDb.open()).scalar(QStringLiteral("SELECT COUNT(*) FROM procedures")).toLongLong(), procedures);
        QCOMPARE(BackupFiles::list(appDb.backupsFolder()).size(), 1);   // the emptied file, kept
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
