// The database file: first and second start, seed copy, migration and its rollback.

#include "support/test_clinic.h"

#include "core/auth/password_key.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace clinic;

namespace {

// Filters out SQLite's own tables, such as the sqlite_sequence that an AUTOINCREMENT column brings
// with it, so that callers see just the tables the seed and the migration made. The order by name
// lets a caller compare the result with a fixed list.
QStringList tableNames(const Sql& sql)
{
    QStringList names;
    for (const Row& r : sql.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        names << text(r, QStringLiteral("name"));
    return names;
}

QStringList columnNames(const Sql& sql, const QString& table)
{
    QStringList names;
    for (const Row& r : sql.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        names << text(r, QStringLiteral("name"));
    return names;
}

// Opens without QIODevice::Text, so line endings are not translated and two results can be
// compared byte for byte. A file that cannot be opened reads as empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The slots reach a start of the database in two ways. Some build an AppDb on a temporary folder,
// with or without a seed of their own, and call open(). The others take a TestClinic, change its
// tables directly and call reopen(), so that the start runs again over the changed data.
class TestAppDb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesFolderCopiesSeedAndMigrates()
    {
        QTemporaryDir root;
        // Neither "nested" nor the folder under it exists yet, so open() has to create the whole
        // path and not just its last part.
        const QString folder = root.filePath(QStringLiteral("nested/doriro_clinic"));
        AppDb appDb(folder);
        QSqlDatabase db = appDb.open();
        QVERIFY(db.isOpen());
        QVERIFY(QFile::exists(folder + QStringLiteral("/clinic.db")));
        const Sql sql(db);

        const QStringList tables = tableNames(sql);
        // The count and the 27 names below work together: the names catch a missing table, the
        // count an extra one. A new table has to be added to both.
        QCOMPARE(tables.size(), 27);
        for (const char* t : {"app_users", "activity_log", "doctors", "clinic_cases", "treatment_plan_items",
                              "purchase_invoices", "purchase_invoice_items", "supplier_payments", "patients",
                              "procedures", "invoices", "invoice_items", "receipts", "labs", "lab_orders",
                              "lab_payments", "suppliers", "warehouses", "items", "stock_moves",
                              "patient_attachments", "visits", "visit_items", "clinic_profile", "workstation_sessions", "appointments", "clinic_history"})
            QVERIFY2(tables.contains(QLatin1String(t)), t);

        // One sample column from each of three tables. The old seed built in
        // existingColumnsAndAdminRowAreLeftAlone has none of the three.
        QVERIFY(columnNames(sql, QStringLiteral("patients")).contains(QStringLiteral("doctor_id")));
        QVERIFY(columnNames(sql, QStringLiteral("items")).contains(QStringLiteral("last_purchase_cost")));
        QVERIFY(columnNames(sql, QStringLiteral("visit_items")).contains(QStringLiteral("updated_by")));

        const Row admin = sql.row(QStringLiteral("SELECT * FROM app_users WHERE username = 'admin'"));
        QCOMPARE(text(admin, QStringLiteral("full_name")), QStringLiteral("مدير النظام"));
        QCOMPARE(text(admin, QStringLiteral("role")), QStringLiteral("admin"));
        QCOMPARE(integer(admin, QStringLiteral("is_active")), 1);
        // user_version is a number SQLite keeps in the file's header; equality here means the
        // migration reached its last step.
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA user_version")).toInt(), AppDb::kSchemaVersion);
        // foreign_keys and synchronous are settings of a connection, not of the file, so they are
        // read through the very connection open() returned. The 2 expected for synchronous is
        // SQLite's FULL.
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
        QVERIFY(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM warehouses")).toInt() >= 1);
        QVERIFY(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures")).toInt() >= 5);
    }

    void secondStartChangesNothingAndKeepsAdminPassword()
    {
        test::TestClinic clinic(QStringLiteral("first-secret"));
        const Sql sql = clinic.sql();
        // Puts a key in place that matches neither start's password, so a start that wrote the
        // admin's key again would make the login at the end fail.
        sql.exec(QStringLiteral("UPDATE app_users SET password_key = ? WHERE username = 'admin'"),
                 {passwordKey(QStringLiteral("changed"))});
        // Unlike user_version, schema_version is a counter SQLite itself raises with each change
        // of the schema. The same number after the reopen shows that no table, column or index was
        // made again.
        const int schemaBefore = sql.scalar(QStringLiteral("PRAGMA schema_version")).toInt();

        clinic.reopen(QStringLiteral("another-secret"));
        const Sql again = clinic.sql();
        QCOMPARE(again.scalar(QStringLiteral("PRAGMA schema_version")).toInt(), schemaBefore);
        QCOMPARE(again.scalar(QStringLiteral("SELECT COUNT(*) FROM app_users")).toInt(), 1);
        QVERIFY(!clinic.repo().login(QStringLiteral("admin"), QStringLiteral("changed")).isEmpty());
    }

    void existingColumnsAndAdminRowAreLeftAlone()
    {
        // An older database: seed tables without the added columns, an 'admin' of role 'user'.
        QTemporaryDir root;
        const QString seedPath = root.filePath(QStringLiteral("old-seed.db"));
        {
            // The inner block ends the life of the connection and the query before
            // removeDatabase() runs, which Qt requires: a connection still referenced there draws
            // a warning and its queries stop working.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(seedPath);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // One wide set of columns serves these fourteen tables. patients and app_users are
            // created separately below because their exact columns matter to the checks.
            for (const char* t : {"procedures", "invoices", "invoice_items", "receipts", "labs", "lab_orders",
                                  "lab_payments", "suppliers", "warehouses", "items", "stock_moves",
                                  "patient_attachments", "visits", "visit_items"})
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, patient_id INTEGER, "
                                              "invoice_id INTEGER, lab_id INTEGER, item_id INTEGER, "
                                              "warehouse_id INTEGER, visit_id INTEGER, dt TEXT, code TEXT, sku TEXT, "
                                              "inv_no TEXT, receipt_no TEXT, order_no TEXT, voucher_no TEXT, visit_no TEXT, "
                                              "total REAL, amount REAL, status TEXT, cost REAL, qty REAL)")
                                   .arg(QLatin1String(t))));
            // created_by is already here and doctor_id is not, so the migration meets one column
            // to leave and one to add in the same table.
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE patients (id INTEGER PRIMARY KEY, code TEXT, name TEXT, created_by INTEGER)")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE app_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, "
                                          "password_key TEXT NOT NULL, full_name TEXT NOT NULL, role TEXT NOT NULL DEFAULT 'user', "
                                          "is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, last_login_at TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO app_users (username, password_key, full_name, role, created_at) "
                                          "VALUES ('admin', 'old-key', 'Old', 'user', '2020-01-01 00:00:00')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        AppDb appDb(root.filePath(QStringLiteral("data")));
        appDb.setSeedPath(seedPath);
        // A password is given although the admin row already exists; the key must still read
        // 'old-key' after open().
        appDb.setInitialAdminPassword(QStringLiteral("secret"));
        const Sql sql(appDb.open());
        const QStringList patientColumns = columnNames(sql, QStringLiteral("patients"));
        // Counting tells more than contains(): 1 means present and not doubled.
        QCOMPARE(patientColumns.count(QStringLiteral("created_by")), 1);
        QCOMPARE(patientColumns.count(QStringLiteral("doctor_id")), 1);
        const Row admin = sql.row(QStringLiteral("SELECT * FROM app_users WHERE username = 'admin'"));
        QCOMPARE(text(admin, QStringLiteral("role")), QStringLiteral("user"));
        QCOMPARE(text(admin, QStringLiteral("password_key")), QStringLiteral("old-key"));
        // Indexes of the added columns exist on the old database too.
        QVERIFY(sql.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'idx_visits_case'")).isValid());
    }

    void failedMigrationRollsBackEverything()
    {
        // A seed that lacks one of its tables: adding its columns fails half-way.
        QTemporaryDir root;
        const QString seedPath = root.filePath(QStringLiteral("partial.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("partial"));
            db.setDatabaseName(seedPath);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // patients is the one table in this seed, so the migration has something to change
            // before it meets a table that is not there.
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE patients (id INTEGER PRIMARY KEY, name TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("partial"));

        AppDb appDb(root.filePath(QStringLiteral("data")));
        appDb.setSeedPath(seedPath);
        // The base class is enough: the test asks that open() throws, not with which type.
        QVERIFY_THROWS_EXCEPTION(std::exception, appDb.open());
        QVERIFY(!appDb.isOpen());
        // The seed was copied byte for byte and the rolled-back migration left it as it was.
        QCOMPARE(readAll(appDb.databasePath()), readAll(seedPath));

        // Opens the file directly instead of through AppDb, whose open() would start the migration
        // again before the checks.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(appDb.databasePath());
        QVERIFY(db.open());
        {
            const Sql sql(db);
            QCOMPARE(tableNames(sql), QStringList{QStringLiteral("patients")});
            QCOMPARE(columnNames(sql, QStringLiteral("patients")), (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
            // 0 is what a SQLite file holds until something sets the number, so the failed run
            // left no half-way version behind.
            QCOMPARE(sql.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);
        }
        db.close();
        // This handle lives in the function's own scope, so it is emptied by assignment before
        // removeDatabase(). The Sql object that used it is gone already, with the block above.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    void adminWithoutInstallationPasswordWaitsForOne()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        QVERIFY(repo.adminNeedsPassword());
        // While the admin waits for a password, neither an empty one nor the text "!unset" signs
        // in.
        QVERIFY(repo.login(QStringLiteral("admin"), QString()).isEmpty());
        QVERIFY(repo.login(QStringLiteral("admin"), QStringLiteral("!unset")).isEmpty());
        // The surrounding spaces are dropped: the login below succeeds with "new-secret" alone.
        repo.setInitialAdminPassword(QStringLiteral("  new-secret "));
        QVERIFY(!repo.adminNeedsPassword());
        // The initial password can be set once. The second call throws, and the login after it
        // shows that the first password still holds.
        QVERIFY_THROWS_EXCEPTION(StoreError, repo.setInitialAdminPassword(QStringLiteral("other")));
        QVERIFY(!repo.login(QStringLiteral("admin"), QStringLiteral("new-secret")).isEmpty());
    }

    // Files inside the clinic's attachments folder are recorded relative to the data folder, so
    // that they move with it; a file recorded elsewhere keeps its full path.
    void attachmentPathsBecomeRelative()
    {
        test::TestClinic clinic;
        const QString inside = QDir(clinic.folder()).filePath(QStringLiteral("attachments/17_x.png"));
        const QString outside = QDir(clinic.folder()).filePath(QStringLiteral("elsewhere/18_y.png"));
        const Sql sql = clinic.sql();
        sql.exec(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-1', 'أ')"));
        // Inserted in this order, the inside file gets the lower id, which the comparison after
        // the reopen relies on. Native separators mean backslashes on Windows, yet the relative
        // form is expected with a forward slash.
        for (const QString& path : {inside, outside})
            sql.exec(QStringLiteral("INSERT INTO patient_attachments (dt, patient_id, kind, file_name, stored_path) "
                                    "VALUES ('2025-01-01', (SELECT id FROM patients), 'ملف', 'f', ?)"),
                     {QDir::toNativeSeparators(path)});
        // Sets the file back to version 3, so the reopen runs the later steps again, this time
        // over the two rows just inserted.
        sql.exec(QStringLiteral("PRAGMA user_version = 3"));
        clinic.reopen();
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT group_concat(stored_path, '|') FROM (SELECT stored_path FROM patient_attachments ORDER BY id)")).toString(),
                 QStringLiteral("attachments/17_x.png|") + QDir::toNativeSeparators(outside));
        // Read back, each is a full path; a new one is recorded relative.
        const qint64 patient = clinic.sql().scalar(QStringLiteral("SELECT id FROM patients")).toLongLong();
        const QString added = QDir(clinic.folder()).filePath(QStringLiteral("attachments/19_z.png"));
        clinic.repo().addAttachment(patient, 0, QStringLiteral("z.png"), QDir::toNativeSeparators(added));
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT stored_path FROM patient_attachments ORDER BY id DESC")).toString(),
                 QStringLiteral("attachments/19_z.png"));
        const Rows rows = clinic.repo().listAttachments(patient);
        // The list comes newest first: row 0 is the attachment just added, row 2 the one inserted
        // first, and the outside file lies between them.
        QCOMPARE(text(rows.at(0), QStringLiteral("stored_path")), QDir::toNativeSeparators(added));
        QCOMPARE(text(rows.at(2), QStringLiteral("stored_path")), QDir::toNativeSeparators(inside));
    }

    // A legacy key is the password itself, encoded: the migration replaces it by a hash, so no
    // file or backup keeps a readable password.
    void legacyPasswordKeysAreHashedByTheMigration()
    {
        test::TestClinic clinic;
        clinic.sql().exec(QStringLiteral("INSERT INTO app_users (username, password_key, full_name, role, is_active, created_at) "
                                         "VALUES ('old', ?, 'قديم', 'user', 1, '2024-01-01')"),
                          {legacyPasswordKey(QStringLiteral("old-password"))});
        // At version 4 the reopen still has the hashing step ahead of it; at the current version
        // the row would stay as inserted.
        clinic.sql().exec(QStringLiteral("PRAGMA user_version = 4"));
        clinic.reopen();
        const QString key = clinic.sql().scalar(QStringLiteral("SELECT password_key FROM app_users WHERE username = 'old'")).toString();
        // Checked by prefix and by verifying, not against a fixed text: an Argon2id string carries
        // its salt, so one password need not give the same string twice.
        QVERIFY(key.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(verifyPasswordKey(key, QStringLiteral("old-password")));
        QVERIFY(!clinic.repo().login(QStringLiteral("old"), QStringLiteral("old-password")).isEmpty());
    }

    void seedRefusesDeletingReferencedRows()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        const qint64 patient = sql.insert(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-0001', 'أ')"));
        sql.exec(QStringLiteral("INSERT INTO invoices (inv_no, patient_id, total) VALUES ('INV-000001', ?, 10)"), {patient});
        // If the delete goes through, QFAIL records the failure and returns from the slot. An
        // exception other than DbError is not caught here and fails the test as well.
        try {
            sql.exec(QStringLiteral("DELETE FROM patients WHERE id = ?"), {patient});
            QFAIL("delete was not refused");
        } catch (const DbError& e) {
            QVERIFY(e.isConstraint());
            QVERIFY(e.isForeignKey());
        }
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM patients")).toInt(), 1);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAppDb)
#include "tst_app_db.moc"
