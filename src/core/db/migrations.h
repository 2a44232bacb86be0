#pragma once
// The schema's history: one ordered list of versioned steps. A database whose user_version is
// below a step's version runs that step; the version is written only when a step ran. A new
// change of the schema is a new small function and one more line at the end of the list; the
// program's schema version follows the last line.

#include <QString>
#include <QStringList>

#include <iterator>

namespace clinic {

class Sql;

struct MigrationStep {
    int version;                 // the user_version of a database once the step has run
    void (*apply)(const Sql&);   // runs inside the migration's transaction
};

// Version 2: the application's tables, the columns it adds to the seed tables, the indexes.
void createClinicSchema(const Sql& sql);
// Version 3: the clinic's profile printed on its papers (one row at most).
void addClinicProfile(const Sql& sql);

// Version 4: attachments recorded relative to the data folder, so that they move with it.
void makeAttachmentPathsRelative(const Sql& sql);
// Version 5: the legacy password keys (the password itself, encoded) replaced by Argon2id keys.
void hashLegacyPasswordKeys(const Sql& sql);
// Version 6: several workstations on one server. The records two people may edit at once carry
// a row_version that every save raises (a save made from an older version is refused); the
// activity log names the workstation; the workstations signed in now are listed.
void addWorkingTogether(const Sql& sql);
// Version 7: the appointment book. Appointments keep their end beside their start, so that the
// overlap test is a plain indexed comparison of texts on both engines; the clinic's profile
// gets its working hours and the months after which a patient is called back.
void addAppointmentBook(const Sql& sql);
// Version 8: the dashboard's charts over a span of months: visits by their date, and the
// invoices' totals and the receipts' amounts by theirs, read from the indexes alone.
void indexChartDates(const Sql& sql);
// Version 9: when a paper of an invoice was first made, so that an invoice the patient may hold
// on paper is not changed without asking.
void addInvoicePrinting(const Sql& sql);
// Version 10: the clinic's history marks (HistoryMarks): an identity of its own, a generation
// that every write raises and the time of the last write, so that copies are told apart and
// ordered by what they hold rather than by the times of their files.
void addHistoryMarks(const Sql& sql);

inline constexpr MigrationStep kMigrationSteps[] = {
    {2, createClinicSchema},
    {3, addClinicProfile},
    {4, makeAttachmentPathsRelative},
    {5, hashLegacyPasswordKeys},
    {6, addWorkingTogether},
    {7, addAppointmentBook},
    {8, indexChartDates},
    {9, addInvoicePrinting},
    {10, addHistoryMarks},
};

inline constexpr int kSchemaVersion = kMigrationSteps[std::size(kMigrationSteps) - 1].version;

// Adds the column when the table lacks it (exact, case-sensitive name). A missing table fails
// with FailureKind::MissingTables.
void addColumnIfMissing(const Sql& sql, const QString& table, const QString& column, const QString& declaration);

// The fifteen tables the bundled seed holds: what a clinic's file has at the least.
QStringList seedTableNames();

} // namespace clinic
