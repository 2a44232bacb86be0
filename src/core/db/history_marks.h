#pragma once
// What a clinic (or a copy of it) holds, read from inside it rather than from its file's time or
// name: the clinic's identity, made once and kept by every copy; a generation that every write
// raises (a trigger on each of the clinic's tables, in the writing transaction itself); the time
// of the last write; and where a restore started a new line of work.
//
// A restore puts an older state back and work goes on from it, so two states of one clinic may
// each hold work the other lacks. Each line of work has a branch of its own: a restore starts a
// new branch at the generation of the copy restored and remembers the point it grew from
// ("<branch>:<generation>", its lineage). One state holds all the work of another when the other
// lies on its history: the same branch at an equal or lower generation, or a branch it grew from,
// up to the point where it did.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace clinic {

class Sql;

struct HistoryMarks {
    static constexpr const char* kTable = "clinic_history";

    QString clinicId;      // "" for a copy made before the marks: its place in time is unknown
    QString branch;
    QStringList lineage;   // the points this branch grew from, oldest first
    qint64 generation = 0;
    QDateTime lastWrite;   // UTC; invalid when no write was marked yet

    bool known() const { return !clinicId.isEmpty(); }
    bool sameClinicAs(const HistoryMarks& other) const { return known() && clinicId == other.clinicId; }
    // True when every write `other` holds is held here too (see above); false across clinics and
    // for copies without marks.
    bool holdsAllOf(const HistoryMarks& other) const;
    // Both hold all of each other: the same content.
    bool sameContentAs(const HistoryMarks& other) const { return holdsAllOf(other) && other.holdsAllOf(*this); }

    // The marks of the clinic on `sql` (the file or the server); empty for one without them.
    static HistoryMarks of(const Sql& sql);
    // The marks of the database file at `path`, read through a read-only connection. Throws
    // ClinicError when the file cannot be read as a database.
    static HistoryMarks ofFile(const QString& path);

    // Creates the marks of a clinic that has none: a new identity, a first branch, generation 1.
    static void create(const Sql& sql);
    // After a restore put this state in place: the work from here on is a new branch of it.
    static void startBranch(const Sql& sql);

    // Makes every write to a clinic table raise the generation and note its time, in the writing
    // transaction: a trigger on each table of the clinic but the marks' own and the list of
    // workstations signed in, which is presence, not work. On the file a trigger per row; on the
    // server one per statement, counting on two sequences, which take no lock, so that
    // workstations never wait on one another for the marks. Keeps what an earlier run made; run
    // again, it covers tables added since.
    static void markWrites(const Sql& sql);
    // Sets the generation and the time of the last write of `sql` to those of `from`, as a copy
    // of a clinic moved between the engines carries them.
    static void carryCount(const Sql& from, const Sql& to);
};

// The identity of the clinic last opened in the data folder `folder`, kept in its settings, so
// that copies of it are told from another clinic's when the file is lost or damaged; "" when
// none was opened yet.
QString rememberedClinic(const QString& folder);
void rememberClinic(const QString& folder, const QString& clinicId);

} // namespace clinic
