/*
 * Brings a clinic's database up to the present schema, in steps that each take an open Sql. The
 * schema steps add just the tables, columns and indexes that are missing, so they can run again;
 * two other steps rewrite stored data, the attachment paths and the old password keys. Order
 * matters: createClinicSchema makes tables the later steps extend, addClinicProfile comes before
 * addWorkingTogether and addAppointmentBook, and addHistoryMarks puts its triggers on the tables
 * present when it runs. No step opens a transaction or records that it ran; that is left to the
 * caller.
 */
#include "core/db/migrations.h"

#include "core/auth/password_key.h"
#include "core/db/attachment_store.h"
#include "core/db/history_marks.h"
#include "core/db/sql.h"

#include <QFileInfo>

namespace clinic {

namespace {

// The application's own tables, in creation order.
const char* const kCreateTables[] = {
    R"(CREATE TABLE IF NOT EXISTS app_users (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         username TEXT UNIQUE NOT NULL,
         password_key TEXT NOT NULL,
         full_name TEXT NOT NULL,
         role TEXT NOT NULL DEFAULT 'user',
         is_active INTEGER NOT NULL DEFAULT 1,
         created_at TEXT NOT NULL,
         last_login_at TEXT))",
    R"(CREATE TABLE IF NOT EXISTS activity_log (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         dt TEXT NOT NULL,
         user_id INTEGER,
         username TEXT,
         action TEXT NOT NULL,
         entity TEXT NOT NULL,
         entity_id INTEGER,
         details TEXT))",
    R"(CREATE TABLE IF NOT EXISTS doctors (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         code TEXT UNIQUE,
         name TEXT NOT NULL,
         phone TEXT,
         commission_percent REAL NOT NULL DEFAULT 0,
         notes TEXT,
         is_active INTEGER NOT NULL DEFAULT 1,
         created_at TEXT NOT NULL,
         created_by INTEGER,
         updated_by INTEGER))",
    R"(CREATE TABLE IF NOT EXISTS clinic_cases (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         case_no TEXT UNIQUE NOT NULL,
         patient_id INTEGER NOT NULL,
         doctor_id INTEGER NOT NULL,
         title TEXT NOT NULL,
         status TEXT NOT NULL DEFAULT 'مفتوحة',
         notes TEXT,
         created_at TEXT NOT NULL,
         closed_at TEXT,
         created_by INTEGER,
         updated_by INTEGER,
         FOREIGN KEY (patient_id) REFERENCES patients(id) ON DELETE CASCADE,
         FOREIGN KEY (doctor_id) REFERENCES doctors(id) ON DELETE RESTRICT))",
    R"(CREATE TABLE IF NOT EXISTS treatment_plan_items (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         plan_id INTEGER NOT NULL,
         procedure_id INTEGER,
         procedure_name TEXT NOT NULL,
         tooth_no TEXT,
         qty REAL NOT NULL DEFAULT 1,
         price REAL NOT NULL DEFAULT 0,
         line_total REAL NOT NULL DEFAULT 0,
         status TEXT NOT NULL DEFAULT 'مخطط',
         note TEXT,
         created_at TEXT NOT NULL,
         created_by INTEGER,
         updated_by INTEGER,
         FOREIGN KEY (plan_id) REFERENCES clinic_cases(id) ON DELETE CASCADE,
         FOREIGN KEY (procedure_id) REFERENCES procedures(id) ON DELETE SET NULL))",
    R"(CREATE TABLE IF NOT EXISTS purchase_invoices (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         purchase_no TEXT UNIQUE NOT NULL,
         dt TEXT NOT NULL,
         supplier_id INTEGER NOT NULL,
         warehouse_id INTEGER NOT NULL,
         subtotal REAL NOT NULL DEFAULT 0,
         discount REAL NOT NULL DEFAULT 0,
         tax REAL NOT NULL DEFAULT 0,
         total REAL NOT NULL DEFAULT 0,
         paid REAL NOT NULL DEFAULT 0,
         note TEXT,
         created_by INTEGER,
         FOREIGN KEY (supplier_id) REFERENCES suppliers(id) ON DELETE RESTRICT,
         FOREIGN KEY (warehouse_id) REFERENCES warehouses(id) ON DELETE RESTRICT))",
    R"(CREATE TABLE IF NOT EXISTS purchase_invoice_items (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         purchase_id INTEGER NOT NULL,
         item_id INTEGER NOT NULL,
         qty REAL NOT NULL DEFAULT 0,
         unit_cost REAL NOT NULL DEFAULT 0,
         line_total REAL NOT NULL DEFAULT 0,
         note TEXT,
         FOREIGN KEY (purchase_id) REFERENCES purchase_invoices(id) ON DELETE CASCADE,
         FOREIGN KEY (item_id) REFERENCES items(id) ON DELETE RESTRICT))",
    R"(CREATE TABLE IF NOT EXISTS supplier_payments (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         voucher_no TEXT UNIQUE NOT NULL,
         dt TEXT NOT NULL,
         supplier_id INTEGER NOT NULL,
         purchase_id INTEGER,
         amount REAL NOT NULL DEFAULT 0,
         method TEXT NOT NULL DEFAULT 'كاش',
         note TEXT,
         created_by INTEGER,
         FOREIGN KEY (supplier_id) REFERENCES suppliers(id) ON DELETE RESTRICT,
         FOREIGN KEY (purchase_id) REFERENCES purchase_invoices(id) ON DELETE SET NULL))",
};

// Tables that must exist before createClinicSchema runs: nothing here creates them, they are only
// given further columns and indexes. Tables in kCreateTables refer to several of them, such as
// patients, items and warehouses.
const char* const kSeedTables[] = {
    "patients", "procedures", "invoices", "invoice_items", "receipts", "labs", "lab_orders",
    "lab_payments", "suppliers", "warehouses", "items", "stock_moves", "patient_attachments",
    "visits", "visit_items",
};

// A column that a seed table gains. The declaration is the text that follows the column's name in
// ALTER TABLE, so it holds the type and any default.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* declaration;
};

// The links here are plain INTEGER columns without a foreign key: the database neither checks that
// the case, doctor, visit or invoice exists nor changes them when it is deleted. Several indexes
// in kIndexes are on these columns.
const AddedColumn kAddedColumns[] = {
    {"patients", "doctor_id", "INTEGER"},
    {"invoices", "case_id", "INTEGER"},
    {"invoices", "doctor_id", "INTEGER"},
    {"receipts", "case_id", "INTEGER"},
    {"receipts", "doctor_id", "INTEGER"},
    {"visits", "case_id", "INTEGER"},
    {"visits", "doctor_id", "INTEGER"},
    {"visits", "invoice_id", "INTEGER"},
    {"lab_orders", "case_id", "INTEGER"},
    {"lab_orders", "doctor_id", "INTEGER"},
    {"lab_orders", "visit_id", "INTEGER"},
    {"patient_attachments", "case_id", "INTEGER"},
    {"items", "last_purchase_cost", "REAL NOT NULL DEFAULT 0"},
};

// Indexes behind the joins and filters of every list: those of the application's tables, and
// those of the seed tables again for databases made from an older seed. Indexes that feed sums
// carry the summed column, so figures are read from the index alone.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_activity_log_dt ON activity_log(dt)",
    "CREATE INDEX IF NOT EXISTS idx_clinic_cases_patient ON clinic_cases(patient_id)",
    "CREATE INDEX IF NOT EXISTS idx_clinic_cases_doctor ON clinic_cases(doctor_id)",
    "CREATE INDEX IF NOT EXISTS idx_plan_items_plan ON treatment_plan_items(plan_id, line_total)",
    "CREATE INDEX IF NOT EXISTS idx_plan_items_procedure ON treatment_plan_items(procedure_id)",
    "CREATE INDEX IF NOT EXISTS idx_purchase_invoices_supplier ON purchase_invoices(supplier_id)",
    "CREATE INDEX IF NOT EXISTS idx_purchase_invoices_warehouse ON purchase_invoices(warehouse_id)",
    "CREATE INDEX IF NOT EXISTS idx_purchase_items_purchase ON purchase_invoice_items(purchase_id)",
    "CREATE INDEX IF NOT EXISTS idx_purchase_items_item ON purchase_invoice_items(item_id)",
    "CREATE INDEX IF NOT EXISTS idx_supplier_payments_supplier ON supplier_payments(supplier_id)",
    "CREATE INDEX IF NOT EXISTS idx_supplier_payments_purchase ON supplier_payments(purchase_id, amount)",
    "CREATE INDEX IF NOT EXISTS idx_patients_doctor ON patients(doctor_id)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_patient ON invoices(patient_id, total)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_case ON invoices(case_id, total)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_doctor ON invoices(doctor_id, total)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_dt ON invoices(dt)",
    "CREATE INDEX IF NOT EXISTS idx_invoice_items_invoice ON invoice_items(invoice_id)",
    "CREATE INDEX IF NOT EXISTS idx_receipts_patient ON receipts(patient_id, amount)",
    "CREATE INDEX IF NOT EXISTS idx_receipts_invoice ON receipts(invoice_id, amount)",
    "CREATE INDEX IF NOT EXISTS idx_receipts_case ON receipts(case_id, amount)",
    "CREATE INDEX IF NOT EXISTS idx_receipts_doctor ON receipts(doctor_id, amount)",
    "CREATE INDEX IF NOT EXISTS idx_receipts_dt ON receipts(dt)",
    "CREATE INDEX IF NOT EXISTS idx_lab_orders_patient ON lab_orders(patient_id)",
    "CREATE INDEX IF NOT EXISTS idx_lab_orders_lab ON lab_orders(lab_id, status, cost)",
    "CREATE INDEX IF NOT EXISTS idx_lab_orders_case ON lab_orders(case_id)",
    "CREATE INDEX IF NOT EXISTS idx_lab_orders_visit ON lab_orders(visit_id)",
    "CREATE INDEX IF NOT EXISTS idx_lab_orders_invoice ON lab_orders(invoice_id)",
    "CREATE INDEX IF NOT EXISTS idx_lab_orders_doctor ON lab_orders(doctor_id)",
    "CREATE INDEX IF NOT EXISTS idx_lab_payments_lab ON lab_payments(lab_id, amount)",
    "CREATE INDEX IF NOT EXISTS idx_stock_moves_item ON stock_moves(item_id, qty)",
    "CREATE INDEX IF NOT EXISTS idx_stock_moves_warehouse ON stock_moves(warehouse_id)",
    "CREATE INDEX IF NOT EXISTS idx_attachments_patient ON patient_attachments(patient_id)",
    "CREATE INDEX IF NOT EXISTS idx_attachments_case ON patient_attachments(case_id)",
    "CREATE INDEX IF NOT EXISTS idx_visits_patient ON visits(patient_id)",
    "CREATE INDEX IF NOT EXISTS idx_visits_case ON visits(case_id)",
    "CREATE INDEX IF NOT EXISTS idx_visits_doctor ON visits(doctor_id)",
    "CREATE INDEX IF NOT EXISTS idx_visits_invoice ON visits(invoice_id, visit_no)",
    "CREATE INDEX IF NOT EXISTS idx_visit_items_visit ON visit_items(visit_id)",
};

// Document numbers: (length, number) lets the next number be found without reading them all.
const char* const kNumberedColumns[][2] = {
    {"patients", "code"},        {"doctors", "code"},      {"clinic_cases", "case_no"},
    {"visits", "visit_no"},      {"invoices", "inv_no"},   {"receipts", "receipt_no"},
    {"labs", "code"},            {"lab_orders", "order_no"}, {"lab_payments", "voucher_no"},
    {"suppliers", "code"},       {"items", "sku"},         {"purchase_invoices", "purchase_no"},
    {"supplier_payments", "voucher_no"},
};

} // namespace

void addColumnIfMissing(const Sql& sql, const QString& table, const QString& column, const QString& declaration)
{
    // Table names come from fixed lists, never from input.
    const QStringList columns = sql.dialect().columns(sql, table);
    // A table that exists has at least one column, so an empty list means there is no such table.
    // Throwing MissingTables here gives the caller a kind to act on, where the ALTER TABLE would
    // fail with a bare database error.
    if (columns.isEmpty())
        throw ClinicError(FailureKind::MissingTables, QStringLiteral("table %1 is missing from the database").arg(table));
    // SQLite has no ADD COLUMN IF NOT EXISTS, hence the look at the columns first. Only the name
    // is compared: changing a declaration in the lists does not reach a database that already has
    // the column.
    if (columns.contains(column))
        return;
    // Rows already in the table take the declared default. A NOT NULL column therefore needs one,
    // as last_purchase_cost has with its DEFAULT 0; without it SQLite refuses the statement.
    sql.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, sql.dialect().definition(declaration)));
}

// Goes from tables to columns to indexes, as each stage needs the one before. A database without
// the seed tables fails on the way: on SQLite the tables with foreign keys to them are still
// created, and the first addColumnIfMissing throws MissingTables.
void createClinicSchema(const Sql& sql)
{
    // The texts hold Arabic defaults, so they are read as UTF-8; fromLatin1, enough for the names
    // below, would garble them. IF NOT EXISTS leaves an existing table as it is, so a column added
    // to a text in kCreateTables reaches new databases only; the others need addColumnIfMissing as
    // well.
    for (const char* create : kCreateTables)
        sql.exec(sql.dialect().definition(QString::fromUtf8(create)));

    for (const char* table : kSeedTables) {
        // Both stay NULL for rows that were there before, so a reader must expect a row with no
        // known author.
        addColumnIfMissing(sql, QString::fromLatin1(table), QStringLiteral("created_by"), QStringLiteral("INTEGER"));
        addColumnIfMissing(sql, QString::fromLatin1(table), QStringLiteral("updated_by"), QStringLiteral("INTEGER"));
    }
    for (const AddedColumn& c : kAddedColumns)
        addColumnIfMissing(sql, QString::fromLatin1(c.table), QString::fromLatin1(c.column),
                           QString::fromLatin1(c.declaration));

    // Must follow the added columns: idx_invoices_case, for one, is on invoices.case_id, which a
    // seed table may have gained only just above.
    for (const char* index : kIndexes)
        sql.exec(QString::fromLatin1(index));
    // Compared as text, "99" sorts after "100"; with the length first, (2, "99") comes before (3,
    // "100"), so the highest number stands at the end of the index. A query has to order by the
    // same length() expression to use it. The index on invoices is named
    // idx_invoices_inv_no_counter.
    for (const auto& [table, column] : kNumberedColumns)
        sql.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_%2_counter ON %1(length(%2), %2)")
                     .arg(QLatin1String(table), QLatin1String(column)));
}

QStringList seedTableNames()
{
    QStringList names;
    for (const char* table : kSeedTables)
        names << QString::fromLatin1(table);
    return names;
}

void addClinicProfile(const Sql& sql)
{
    // The CHECK allows a single row, with id 1. None is inserted here, so the table may be empty.
    // Later steps add row_version, working_hours and recall_months, and a new column has to come
    // the same way, as this statement does nothing once the table exists.
    sql.exec(sql.dialect().definition(QStringLiteral("CREATE TABLE IF NOT EXISTS clinic_profile ("
                            "id INTEGER PRIMARY KEY CHECK (id = 1), "
                            "name TEXT NOT NULL DEFAULT '', "
                            "address TEXT NOT NULL DEFAULT '', "
                            "phone TEXT NOT NULL DEFAULT '', "
                            "tax_no TEXT NOT NULL DEFAULT '', "
                            "currency_name TEXT NOT NULL DEFAULT '', "
                            "hundredth_name TEXT NOT NULL DEFAULT '', "
                            "footer TEXT NOT NULL DEFAULT '', "
                            "updated_at TEXT, "
                            "updated_by INTEGER)")));
}

void makeAttachmentPathsRelative(const Sql& sql)
{
    // The folder of the file being migrated: a copy being restored sits in its data folder too.
    const QString dataFolder = QFileInfo(sql.database().databaseName()).absolutePath();
    // A missing table gives an empty list as well, so both a missing table and a missing column
    // end the step without an error.
    if (!sql.dialect().columns(sql, QStringLiteral("patient_attachments")).contains(QStringLiteral("stored_path")))
        return;
    for (const Row& r : sql.rows(QStringLiteral("SELECT id, stored_path FROM patient_attachments "
                                                "WHERE stored_path IS NOT NULL AND stored_path <> ''"))) {
        // An empty result means there is no relative form to store, and the row keeps the path it
        // had. NULL and empty paths were already left out by the query.
        const QString relative = AttachmentStore::relativePath(dataFolder, text(r, QStringLiteral("stored_path")));
        if (!relative.isEmpty())
            sql.exec(QStringLiteral("UPDATE patient_attachments SET stored_path = ? WHERE id = ?"),
                     {relative, r.value(QStringLiteral("id"))});
    }
}

void hashLegacyPasswordKeys(const Sql& sql)
{
    // Replaces keys of the old form, from which the password can be read back, with a hash made
    // from that password, so users keep the passwords they have. It needs the app_users table that
    // createClinicSchema makes.
    for (const Row& r : sql.rows(QStringLiteral("SELECT id, password_key FROM app_users"))) {
        const QString key = text(r, QStringLiteral("password_key"));
        // Keys in another form are passed over, so the step touches only the accounts that still
        // need it.
        if (!isLegacyPasswordKey(key))
            continue;
        QString password = passwordInLegacyKey(key);
        // A key that holds no readable password verifies against nothing: it is left as it is.
        if (password.isEmpty())
            continue;
        const QString hashed = passwordKey(password);
        // Overwrites this copy of the plain password in memory. It has to come after passwordKey
        // has read it, and it is why the variable is not const.
        password.fill(QChar(0));
        sql.exec(QStringLiteral("UPDATE app_users SET password_key = ? WHERE id = ?"), {hashed, r.value(QStringLiteral("id"))});
    }
}

void addWorkingTogether(const Sql& sql)
{
    // Rows already there start at 0 rather than NULL, so that versions can be compared for them
    // too: in SQL a comparison with NULL is never true. clinic_profile and app_users are not seed
    // tables, so the steps that create them must have run, or this throws MissingTables.
    for (const char* table : {"patients", "clinic_cases", "labs", "suppliers", "clinic_profile", "app_users"})
        addColumnIfMissing(sql, QString::fromLatin1(table), QStringLiteral("row_version"),
                           QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    // Nullable, since entries logged before this step have no host to give.
    addColumnIfMissing(sql, QStringLiteral("activity_log"), QStringLiteral("host"), QStringLiteral("TEXT"));
    // kUnmarkedTables in history_marks.cpp leaves this table out by name. Under another name here,
    // every sign-in and every update of last_seen_at would raise the clinic's generation as if it
    // were work. No foreign key ties user_id to app_users.
    sql.exec(sql.dialect().definition(QStringLiteral("CREATE TABLE IF NOT EXISTS workstation_sessions ("
                                                     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                     "user_id INTEGER NOT NULL, "
                                                     "host TEXT NOT NULL DEFAULT '', "
                                                     "signed_in_at TEXT NOT NULL, "
                                                     "last_seen_at TEXT NOT NULL)")));
    sql.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_workstation_sessions_seen ON workstation_sessions(last_seen_at)"));
}

// The table has row_version from the start, which is why addWorkingTogether does not name it.
// starts_at and ends_at are TEXT, so ranges and indexes over them follow time only while the
// values are written year first and at a fixed width.
void addAppointmentBook(const Sql& sql)
{
    // An appointment goes with its patient as the patient's plans do; a doctor with appointments
    // stays; a plan removed leaves its appointments without one.
    sql.exec(sql.dialect().definition(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS appointments ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "patient_id INTEGER NOT NULL, "
        "doctor_id INTEGER NOT NULL, "
        "case_id INTEGER, "
        "starts_at TEXT NOT NULL, "
        "ends_at TEXT NOT NULL, "
        "duration_min INTEGER NOT NULL, "
        "reason TEXT NOT NULL DEFAULT '', "
        "status TEXT NOT NULL DEFAULT 'محجوز', "
        "note TEXT NOT NULL DEFAULT '', "
        "created_at TEXT NOT NULL, "
        "created_by INTEGER, "
        "updated_at TEXT, "
        "updated_by INTEGER, "
        "row_version INTEGER NOT NULL DEFAULT 0, "
        "FOREIGN KEY (patient_id) REFERENCES patients(id) ON DELETE CASCADE, "
        "FOREIGN KEY (doctor_id) REFERENCES doctors(id) ON DELETE RESTRICT, "
        "FOREIGN KEY (case_id) REFERENCES clinic_cases(id) ON DELETE SET NULL)")));
    // Each foreign key of appointments leads one of these indexes. Deleting a patient, a doctor or
    // a plan makes the database look for the appointments that point at it, and without such an
    // index it would read the whole table. With starts_at second, one doctor's or one patient's
    // appointments in a span of time lie side by side.
    for (const char* index : {
             "CREATE INDEX IF NOT EXISTS idx_appointments_doctor_start ON appointments(doctor_id, starts_at)",
             "CREATE INDEX IF NOT EXISTS idx_appointments_patient_start ON appointments(patient_id, starts_at)",
             "CREATE INDEX IF NOT EXISTS idx_appointments_start ON appointments(starts_at)",
             "CREATE INDEX IF NOT EXISTS idx_appointments_case ON appointments(case_id)",
             // The recall list reads each patient's last visit from the index alone.
             "CREATE INDEX IF NOT EXISTS idx_visits_patient_dt ON visits(patient_id, dt)",
         })
        sql.exec(QString::fromLatin1(index));
    // These two columns need the table made by addClinicProfile. A profile already saved gets
    // empty working hours and 6 recall months.
    addColumnIfMissing(sql, QStringLiteral("clinic_profile"), QStringLiteral("working_hours"),
                       QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    addColumnIfMissing(sql, QStringLiteral("clinic_profile"), QStringLiteral("recall_months"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 6"));
}

void indexChartDates(const Sql& sql)
{
    // The dashboard's charts read a span of months across all patients: the visits by date (the
    // index on (patient_id, dt) serves one patient's only), and the invoices' totals and the
    // receipts' amounts by date without visiting their rows.
    sql.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_visits_dt ON visits(dt)"));
    // The name differs from idx_invoices_dt on purpose: IF NOT EXISTS goes by the name alone, so
    // adding total under the old name would change nothing in a database that has that index.
    sql.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoices_dt_total ON invoices(dt, total)"));
    sql.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_receipts_dt_amount ON receipts(dt, amount)"));
}

void addInvoicePrinting(const Sql& sql)
{
    // Without a default, invoices already in the database get NULL: no printing is recorded for
    // them.
    addColumnIfMissing(sql, QStringLiteral("invoices"), QStringLiteral("printed_at"), QStringLiteral("TEXT"));
}

void addHistoryMarks(const Sql& sql)
{
    // The CHECK keeps the marks to one row, which is what lets HistoryMarks and its triggers
    // update the table without a WHERE clause.
    sql.exec(sql.dialect().definition(QStringLiteral("CREATE TABLE IF NOT EXISTS clinic_history ("
                                                     "id INTEGER PRIMARY KEY CHECK (id = 1), "
                                                     "clinic_id TEXT NOT NULL, "
                                                     "branch TEXT NOT NULL, "
                                                     "lineage TEXT NOT NULL DEFAULT '', "
                                                     "generation INTEGER NOT NULL DEFAULT 0, "
                                                     "last_write_at TEXT)")));
    // The order counts on the server: markWrites makes the sequences, and create then sets the
    // generation on one of them. Triggers go only on tables that exist now, so a step that adds a
    // table later has to call markWrites again, or writes to that table leave the generation as it
    // was.
    HistoryMarks::markWrites(sql);
    HistoryMarks::create(sql);
}

} // namespace clinic
