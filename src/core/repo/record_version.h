#pragma once
// Two workstations never silently overwrite each other's edits. A record that several people may
// edit (a patient, a plan with its items, a laboratory, a supplier, the clinic's data, an
// account) carries a row_version: every write that changes the record raises it, and a save made
// from a dialog names the version the dialog read, so that it is written only while nobody has
// saved the record since. The check and the write are one statement, so no other save can come
// between them on either engine.

#include "core/db/sql.h"

#include <optional>

namespace clinic {

// The column, as the reads hand it on and the map-based saves take it.
inline constexpr char kRowVersion[] = "row_version";
// For the SET of a write that changes such a record outside its own save.
inline constexpr char kRaiseVersion[] = "row_version = row_version + 1";

// One save of a record.
struct RecordEdit {
    QString table;                      // a fixed name, never input
    qint64 id = 0;
    // The version the record was read at. None: written whatever its version (a caller that
    // shows the person nothing, e.g. a tool or a test); the screens always pass one.
    std::optional<qint64> seenVersion;
    QString notFound;                   // the store's refusal when the row is gone ("case not found")
};

// Writes `assignments` ("name = ?, phone = ?", bound to `values`; may be empty) to the record and
// raises its version, in one statement. Nothing is written when the record was saved since
// `seenVersion` (StoreError EditedElsewhere) or is gone (StoreError NotFound).
void updateRecord(const Sql& sql, const RecordEdit& edit, const QString& assignments, const QVariantList& values);

// The version a map of column values was read at, taken out of the map; none when it has none.
std::optional<qint64> takeSeenVersion(Row& values);

} // namespace clinic
