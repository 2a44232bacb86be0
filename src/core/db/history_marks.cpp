/*
 * Keeps the marks by which one copy of a clinic is compared with another. Identity, branch and
 * lineage sit in the row of clinic_history on both engines; the generation and the time of the
 * last write sit in that row on the file but in two sequences on the server, a difference that
 * writeCount and setWriteCount hide. The triggers made by markWrites advance them, and holdsAllOf
 * compares two sets of marks without touching a database. On the server markWrites must run before
 * create, which sets a sequence made there.
 */
#include "core/db/history_marks.h"

#include "core/db/sql.h"

#include <QAtomicInt>
#include <QDir>
#include <QSettings>
#include <QUuid>

#include <algorithm>

namespace clinic {

namespace {

// The server's counters of the marks: sequences, which a statement advances without taking a
// lock that another workstation's transaction would wait for. The file keeps them in the row of
// clinic_history itself.
const char* const kGenerationSequence = "clinic_generation";
const char* const kLastWriteSequence = "clinic_last_write";
// The tables whose writes are no work of the clinic: the marks themselves, and who is signed in.
const char* const kUnmarkedTables[] = {"clinic_history", "workstation_sessions"};
// Must match the strftime format in the triggers of markWrites: a text in another shape would read
// back as an invalid time.
const char* const kMarkTime = "yyyy-MM-dd HH:mm:ss";
const char* const kIdentityKey = "clinic/identity";

struct WriteCount {
    qint64 generation = 0;
    QDateTime lastWrite;   // UTC; invalid before the first marked write
};

WriteCount writeCount(const Sql& sql)
{
    WriteCount count;
    if (!sql.dialect().onServer()) {
        const Row row = sql.row(QStringLiteral("SELECT generation, last_write_at FROM clinic_history"));
        count.generation = integer(row, QStringLiteral("generation"));
        count.lastWrite = QDateTime::fromString(text(row, QStringLiteral("last_write_at")), QLatin1String(kMarkTime));
        // fromString takes the text as local time; this relabels it as UTC without moving the
        // clock, so 14:00 stays 14:00.
        count.lastWrite.setTimeSpec(Qt::UTC);
        return count;
    }
    // to_regclass gives NULL for a name that does not exist, where reading the sequence itself
    // would fail.
    if (sql.scalar(QStringLiteral("SELECT to_regclass(?)"), {QString::fromLatin1(kGenerationSequence)}).isNull())
        return count;
    // A sequence shows its start value in last_value even before its first use. The test of
    // is_called makes a fresh one read as 0 writes and no time, not as 1 write.
    const Row row = sql.row(QStringLiteral("SELECT (SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM %1) AS generation, "
                                           "(SELECT CASE WHEN is_called THEN last_value END FROM %2) AS last_write")
                                .arg(QLatin1String(kGenerationSequence), QLatin1String(kLastWriteSequence)));
    count.generation = integer(row, QStringLiteral("generation"));
    if (!row.value(QStringLiteral("last_write")).isNull())
        count.lastWrite = QDateTime::fromSecsSinceEpoch(integer(row, QStringLiteral("last_write")), Qt::UTC);
    return count;
}

void setWriteCount(const Sql& sql, const WriteCount& count)
{
    if (!sql.dialect().onServer()) {
        const QVariant lastWrite = count.lastWrite.isValid()
                                       ? QVariant(count.lastWrite.toUTC().toString(QLatin1String(kMarkTime)))
                                       : QVariant(QMetaType(QMetaType::QString));
        sql.exec(QStringLiteral("UPDATE clinic_history SET generation = ?, last_write_at = ?"), {count.generation, lastWrite});
        return;
    }
    // A generation of 0 reads back as 0: the sequence stands before its first value.
    sql.exec(QStringLiteral("SELECT setval('%1', GREATEST(?::bigint, 1), ?::bigint > 0)").arg(QLatin1String(kGenerationSequence)),
             {count.generation, count.generation});
    if (count.lastWrite.isValid())
        sql.exec(QStringLiteral("SELECT setval('%1', ?::bigint)").arg(QLatin1String(kLastWriteSequence)),
                 {std::max<qint64>(0, count.lastWrite.toSecsSinceEpoch())});
}

QString settingsPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("settings.ini"));
}

// A UUID without braces has neither a colon nor a space, the two separators of the lineage text.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString pointOf(const QString& branch, qint64 generation)
{
    return branch + QLatin1Char(':') + QString::number(generation);
}

// "<branch>:<generation>" read back; false for a malformed one.
bool readPoint(const QString& point, QString& branch, qint64& generation)
{
    // "b1:42" gives "b1" and 42. Without a colon the result is false, but both outputs are written
    // all the same, so callers test the result first.
    const qsizetype colon = point.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    generation = point.mid(colon + 1).toLongLong(&ok);
    branch = point.left(colon);
    return colon > 0 && ok;
}

} // namespace

bool HistoryMarks::holdsAllOf(const HistoryMarks& other) const
{
    if (!sameClinicAs(other))
        return false;
    // A branch with no write of its own since its restore holds what the point it grew from held.
    QString branchOfOther = other.branch;
    // Walks back through restores that no write followed. With this on branch A at 12 and the
    // other on B at 10, grown from "A:10", the other counts as A at 10 and is held, as 12 >= 10.
    // After one write on B it stands at 11, the point no longer matches, and it stays on B.
    for (qsizetype i = other.lineage.size() - 1; i >= 0; --i) {
        QString from;
        qint64 at = 0;
        if (!readPoint(other.lineage.at(i), from, at) || at != other.generation)
            break;
        branchOfOther = from;
    }
    if (branch == branchOfOther)
        return generation >= other.generation;
    // With this on B, grown from "A:10", a state on A at 8 is held, but one on A at 12 is not: its
    // writes 11 and 12 came after the split.
    for (const QString& point : lineage) {
        QString from;
        qint64 at = 0;
        if (readPoint(point, from, at) && from == branchOfOther && at >= other.generation)
            return true;
    }
    return false;
}

HistoryMarks HistoryMarks::of(const Sql& sql)
{
    HistoryMarks marks;
    if (sql.dialect().columns(sql, QString::fromLatin1(kTable)).isEmpty())
        return marks;
    const Row row = sql.row(QStringLiteral("SELECT clinic_id, branch, lineage FROM clinic_history"));
    marks.clinicId = text(row, QStringLiteral("clinic_id"));
    marks.branch = text(row, QStringLiteral("branch"));
    marks.lineage = text(row, QStringLiteral("lineage")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const WriteCount count = writeCount(sql);
    marks.generation = count.generation;
    marks.lastWrite = count.lastWrite;
    return marks;
}

HistoryMarks HistoryMarks::ofFile(const QString& path)
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("marks-%1").arg(counter.fetchAndAddRelaxed(1));
    HistoryMarks marks;
    try {
        // The Sql is a temporary that is gone when this statement ends or throws, so it no longer
        // uses the connection when closeConnection runs.
        marks = of(Sql(openConnection(name, path, true)));
    } catch (...) {
        closeConnection(name);
        throw;
    }
    closeConnection(name);
    return marks;
}

void HistoryMarks::create(const Sql& sql)
{
    sql.exec(sql.dialect().insertOrIgnore(QStringLiteral("clinic_history (id, clinic_id, branch, lineage, generation)"),
                                          QStringLiteral("(1, ?, ?, '', 1)")),
             {newId(), newId()});
    const WriteCount count = writeCount(sql);
    // On the server the generation column just inserted is not what counts: a fresh sequence reads
    // 0 and is raised to 1 here. Marks that already count are left alone.
    if (count.generation == 0)
        setWriteCount(sql, {1, count.lastWrite});
}

void HistoryMarks::startBranch(const Sql& sql)
{
    const HistoryMarks marks = of(sql);
    if (!marks.known())
        return;
    // The generation is not reset: branch X at 42 becomes a new branch at 42 whose lineage ends in
    // "X:42". holdsAllOf relies on the two numbers being equal until the next write.
    const QStringList lineage = QStringList(marks.lineage) << pointOf(marks.branch, marks.generation);
    sql.exec(QStringLiteral("UPDATE clinic_history SET branch = ?, lineage = ?"), {newId(), lineage.join(QLatin1Char(' '))});
}

void HistoryMarks::markWrites(const Sql& sql)
{
    QStringList marked = sql.dialect().tables(sql);
    for (const char* table : kUnmarkedTables)
        marked.removeAll(QString::fromLatin1(table));
    if (!sql.dialect().onServer()) {
        // Table names come from the catalogue, never from input.
        for (const QString& table : marked) {
            // An SQLite trigger names one event and fires for each row, so a DELETE of three rows
            // raises the generation by 3; on the server a statement raises it by 1, even when it
            // matches no row.
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                sql.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS clinic_mark_%1_%2 AFTER %2 ON \"%1\" BEGIN "
                                        "UPDATE clinic_history SET generation = generation + 1, "
                                        "last_write_at = strftime('%Y-%m-%d %H:%M:%S', 'now'); END")
                             .arg(table, QLatin1String(event)));
        }
        return;
    }
    sql.exec(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1").arg(QLatin1String(kGenerationSequence)));
    sql.exec(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1 MINVALUE 0 START 0").arg(QLatin1String(kLastWriteSequence)));
    // nextval and setval are not undone by a rollback, so a write that is rolled back still raises
    // the generation: numbers may be skipped there. The NULL returned is ignored, as the trigger
    // runs after the write.
    sql.exec(QStringLiteral("CREATE OR REPLACE FUNCTION clinic_mark_write() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN "
                            "PERFORM nextval('%1'); "
                            "PERFORM setval('%2', GREATEST(0, floor(extract(epoch FROM clock_timestamp())))::bigint); "
                            "RETURN NULL; "
                            "END $$")
                 .arg(QLatin1String(kGenerationSequence), QLatin1String(kLastWriteSequence)));
    for (const QString& table : marked)
        sql.exec(QStringLiteral("CREATE OR REPLACE TRIGGER clinic_mark_write AFTER INSERT OR UPDATE OR DELETE ON %1 "
                                "FOR EACH STATEMENT EXECUTE FUNCTION clinic_mark_write()")
                     .arg(table));
}

void HistoryMarks::carryCount(const Sql& from, const Sql& to)
{
    // Overwrites the count of `to`, so it belongs after the rows are copied: marked writes made
    // later are counted on top.
    setWriteCount(to, writeCount(from));
}

QString rememberedClinic(const QString& folder)
{
    return QSettings(settingsPath(folder), QSettings::IniFormat).value(QLatin1String(kIdentityKey)).toString();
}

void rememberClinic(const QString& folder, const QString& clinicId)
{
    // An empty identity, from a clinic without marks, must not wipe the one remembered.
    if (clinicId.isEmpty() || clinicId == rememberedClinic(folder))
        return;
    // A hint for choosing copies when the file is lost; a folder that cannot keep it loses nothing.
    QSettings settings(settingsPath(folder), QSettings::IniFormat);
    settings.setValue(QLatin1String(kIdentityKey), clinicId);
    settings.sync();
}

} // namespace clinic
