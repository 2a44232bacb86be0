#pragma once
// Crash consistency: a writer process records visits, invoices, receipts and plans through
// ClinicRepo as fast as it can and prints each write once it is acknowledged; the harness kills
// it with SIGKILL at random moments and, after each kill, checks that the file is whole and that
// every acknowledged write is there. Used by the crash test (a few dozen kills) and the crash
// benchmark (a thousand).

#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <functional>

namespace clinic::test::crash {

// The writer's documents on an open clinic made by prepareClinic. Each write returns what it
// recorded as "table id" ("visits 12") once ClinicRepo acknowledged it, or throws.
class Writer {
public:
    enum class Document { Visit, Invoice, Receipt, Plan };

    Writer(const QSqlDatabase& db, quint32 seed);

    QString write(Document document);
    QString writeAny();   // a document of a random kind

private:
    ClinicRepo::LineItems someLines();

    ClinicRepo repo_;
    QRandomGenerator random_;
    qint64 doctor_ = 0;
    qint64 lab_ = 0;
    QList<qint64> patients_;
    QList<qint64> cases_;
};

// The writer's loop on the clinic in `folder`; never returns on its own.
int runWriter(const QString& folder, quint32 seed);

// A clinic for the writer: one doctor, a few patients, a plan each and a laboratory.
void prepareClinic(const QString& folder);

// What is wrong with the open clinic, one line per fault: a failed integrity or foreign key
// check, or half a document (a visit without its lines, invoice or log entry, ...).
QStringList documentProblems(const Sql& sql);

// What is wrong with the clinic in `folder` after a kill or a power cut, one line per fault;
// empty when the file is whole and holds every write of `acknowledged` ("visits 12", ...).
QStringList problemsAfterKill(const QString& folder, const QStringList& acknowledged);

struct KillReport {
    int kills = 0;
    int acknowledged = 0;   // writes acknowledged before the kills, all checked afterwards
    qint64 milliseconds = 0;
    QStringList problems;   // "kill 17: ..." for each fault found
};

// Starts `writerPath` on `folder` `kills` times and kills it at a random moment: one time in
// five while it opens the file, otherwise 5 to 155 ms into its writes; checks the clinic after
// each kill. `progress` (optional) hears of each kill.
KillReport killRepeatedly(const QString& writerPath, const QString& folder, int kills, quint32 seed,
                          const std::function<void(int kill)>& progress = {});

} // namespace clinic::test::crash
