#include "core/db/failure.h"

namespace clinic {

FailureKind failureKindOfSqliteCode(int code)
{
    // Extended codes first: they tell the constraints apart; the rest follow the primary code
    // in the low byte.
    switch (code) {
    case 787:                                    // SQLITE_CONSTRAINT_FOREIGNKEY
    // SQLITE_CONSTRAINT_TRIGGER: SQLite reports an ON DELETE RESTRICT refusal as the action's
    // trigger; the clinic's schema has no triggers of its own, so it is always that.
    case 1811: return FailureKind::ForeignKey;
    case 2067:                                   // SQLITE_CONSTRAINT_UNIQUE
    case 1555: return FailureKind::Unique;       // SQLITE_CONSTRAINT_PRIMARYKEY
    case 1299: return FailureKind::NotNull;      // SQLITE_CONSTRAINT_NOTNULL
    default: break;
    }
    if (code < 0)
        return FailureKind::Other;
    switch (code & 0xff) {
    case 19: return FailureKind::Constraint;     // SQLITE_CONSTRAINT
    case 5:                                      // SQLITE_BUSY
    case 6: return FailureKind::Busy;            // SQLITE_LOCKED
    case 8: return FailureKind::ReadOnly;        // SQLITE_READONLY
    case 13: return FailureKind::DiskFull;       // SQLITE_FULL
    case 11: return FailureKind::Corrupt;        // SQLITE_CORRUPT
    case 26: return FailureKind::NotADatabase;   // SQLITE_NOTADB
    case 10: return FailureKind::Io;             // SQLITE_IOERR
    case 14: return FailureKind::CannotOpen;     // SQLITE_CANTOPEN
    default: return FailureKind::Other;
    }
}

FailureKind failureKindOfSqlState(const QString& state)
{
    if (state == QLatin1String("23503"))
        return FailureKind::ForeignKey;
    if (state == QLatin1String("23505"))
        return FailureKind::Unique;
    if (state == QLatin1String("23502"))
        return FailureKind::NotNull;
    if (state.startsWith(QLatin1String("23")))
        return FailureKind::Constraint;
    // Serialisation failures, deadlocks, lock and statement time-outs: another workstation held
    // what this one needed.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03")
        || state == QLatin1String("57014"))
        return FailureKind::Busy;
    if (state == QLatin1String("53100"))
        return FailureKind::DiskFull;
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return FailureKind::ReadOnly;
    if (state.startsWith(QLatin1String("XX0")))
        return FailureKind::Corrupt;
    // Connection failures, and a server shutting down or starting up.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return FailureKind::ServerUnreachable;
    return FailureKind::Other;
}

FailureKind failureKindOf(const std::exception& error)
{
    const auto* known = dynamic_cast<const ClinicError*>(&error);
    return known ? known->kind() : FailureKind::Other;
}

} // namespace clinic
