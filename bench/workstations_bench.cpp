// workstations-bench: how many workstations one server holds.
//   workstations-bench --server TARGET [--folder FOLDER | --preset large|demo] [--reuse]
//                      [--start N] [--growth F] [--max N] [--refine K] [--think S]
//                      [--settle S] [--window S] [--limit-ms MS] [--names-only] [--not-live]
//                      [--without-announcements]
// Each simulated workstation is a process of its own (this program run with --workstation) with
// its own ClinicRepo connection to the clinic in TARGET, doing a receptionist's mix of reads and
// writes at a human pace and reporting each action's latency on its standard output. The driver
// raises the number of workstations step by step (each step times `growth`) until the 95th
// percentile of the reads or of the writes passes the limit, then halves the gap between the last
// step that held and the first that did not `refine` times, and prints one row per step.
// Without --reuse the clinic of --folder (or a generated one of --preset) is first copied into
// TARGET's empty database; with it, TARGET already holds the clinic of an earlier run.
// Each workstation also listens to the announced writes and reads its open screen again when they
// concern it, as the application does. --names-only searches patients by first names only (a
// phone number or a code matches few patients, so that search reads the whole table);
// --not-live makes workstations that neither listen nor read again; --without-announcements
// switches off the trigger that announces every write for the run (on again at the end).

#include "clinic_generator.h"

#include "core/db/app_db.h"
#include "core/db/change_listener.h"
#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace clinic;
using namespace clinic::generator;

namespace {

// ---- One workstation ---------------------------------------------------------------------

enum class Kind { Read, Write, Refresh };

// What a receptionist does at the desk, with how often (weights out of 100); the last one is no
// choice of theirs: the screen read again because another workstation's write concerned it.
struct Action {
    const char* name;
    Kind kind;
    int weight;
};

constexpr std::array kActions = {
    Action{"search patients", Kind::Read, 30},
    Action{"open a patient's file", Kind::Read, 25},
    Action{"invoices list, first page", Kind::Read, 15},
    Action{"record a receipt", Kind::Write, 12},
    Action{"record a visit", Kind::Write, 10},
    Action{"create an invoice", Kind::Write, 8},
    Action{"live refresh", Kind::Refresh, 0},
};
constexpr size_t kLiveRefresh = kActions.size() - 1;

char tagOf(Kind kind)
{
    return kind == Kind::Read ? 'R' : kind == Kind::Write ? 'W' : 'L';
}

// How a simulated workstation works.
struct Pace {
    double thinkSeconds = 5;   // between two actions, on average
    bool live = true;          // listens to the announced writes and reads its open screen again
    bool namesOnly = false;    // searches by first names only (no phone numbers, no codes)
};

// The receptionist of one workstation: picks the next action by its weight and runs it through
// the store as the screens would, and reads the screen it left open again when a batch of other
// workstations' writes concerns it.
class Receptionist {
public:
    Receptionist(ClinicRepo& repo, quint32 seed, bool namesOnly) : repo_(repo), random_(seed)
    {
        // A sample of the clinic's plans (each with its patient) and of what people type in the
        // search: a first name, the start of a phone number, a patient code.
        const Sql sql(repo.database());
        for (const Row& r : sql.rows(QStringLiteral("SELECT c.id, c.patient_id, p.name, p.phone, p.code FROM clinic_cases c "
                                                    "JOIN patients p ON p.id = c.patient_id ORDER BY random() LIMIT 400"))) {
            plans_.push_back({integer(r, QStringLiteral("patient_id")), integer(r, QStringLiteral("id"))});
            searches_ << text(r, QStringLiteral("name")).section(QLatin1Char(' '), 0, 0);
            if (!namesOnly)
                searches_ << text(r, QStringLiteral("phone")).left(5) << text(r, QStringLiteral("code"));
        }
        searches_.removeAll(QString());
        if (plans_.empty() || searches_.isEmpty())
            throw std::runtime_error("the clinic on the server has no plans to work on");
        lines_ = {{QStringLiteral("كشف"), 1, 150, std::nullopt}, {QStringLiteral("حشو عصب"), 1, 600, std::nullopt}};
    }

    const Action& next()
    {
        int roll = random_.bounded(100);
        for (const Action& action : kActions) {
            if (roll < action.weight)
                return action;
            roll -= action.weight;
        }
        return kActions.front();
    }

    void run(const Action& action)
    {
        const Plan plan = plans_[random_.bounded(int(plans_.size()))];
        const QString name = QString::fromLatin1(action.name);
        if (name == QLatin1String("search patients")) {
            screen_ = {Screen::Patients, searches_[random_.bounded(int(searches_.size()))], 0};
        } else if (name == QLatin1String("invoices list, first page")) {
            screen_ = {Screen::Invoices, QString(), 0};
        } else {
            // Every other action happens in a patient's file, which stays open after it.
            screen_ = {Screen::PatientFile, QString(), plan.patient};
            if (name == QLatin1String("record a receipt"))
                repo_.createReceipt(plan.patient, 100, QString(), QString(), plan.id);
            else if (name == QLatin1String("record a visit"))
                repo_.createVisit(plan.patient, plan.id, QString(), QString(), lines_, true);
            else if (name == QLatin1String("create an invoice"))
                repo_.createInvoice(plan.patient, plan.id, QString(), QString(), lines_, 0, 0);
            else
                readScreen();
            return;
        }
        readScreen();
    }

    // Whether the open screen shows something the batch changed: a list its tables, a patient's
    // file that patient.
    bool concernedBy(const ChangeBatch& changes) const
    {
        switch (screen_.shows) {
        case Screen::Patients:
            return changes.touches({QStringLiteral("patients"), QStringLiteral("invoices"),
                                    QStringLiteral("receipts")});   // the cards show each balance
        case Screen::Invoices:
            return changes.touches({QStringLiteral("invoices"), QStringLiteral("receipts"), QStringLiteral("visits"),
                                    QStringLiteral("patients")});
        case Screen::PatientFile:
            return changes.touchesPatient(screen_.patient);
        case Screen::Nothing:
            break;
        }
        return false;
    }

    void readScreen()
    {
        switch (screen_.shows) {
        case Screen::Patients:
            repo_.listPatientsPage(screen_.search, std::nullopt, 50);
            break;
        case Screen::Invoices:
            repo_.listInvoicesPage(std::nullopt, 100);
            break;
        case Screen::PatientFile: {
            // The header (patient, balance, current plan) and the plans tab it opens on.
            repo_.getPatient(screen_.patient);
            repo_.patientBalance(screen_.patient);
            const Rows plans = repo_.listCases(screen_.patient);
            if (!plans.isEmpty())
                repo_.listTreatmentPlanItems(integer(plans.first(), QStringLiteral("id")));
            break;
        }
        case Screen::Nothing:
            break;
        }
    }

private:
    struct Plan {
        qint64 patient;
        qint64 id;
    };
    struct Screen {
        enum Shows { Nothing, Patients, Invoices, PatientFile } shows = Nothing;
        QString search;
        qint64 patient = 0;
    };
    ClinicRepo& repo_;
    QRandomGenerator random_;
    std::vector<Plan> plans_;
    QStringList searches_;
    ClinicRepo::LineItems lines_;
    Screen screen_;
};

// One line on the standard output per action: "<end, ms since the epoch> <R|W|L|E> <latency µs>
// <action>" (E: the action failed; its message follows). A closed pipe ends the process: the
// driver is gone.
void report(const Action& action, const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    char tag = tagOf(action.kind);
    QByteArray detail(action.name);
    try {
        run();
    } catch (const std::exception& e) {
        tag = 'E';
        detail += QByteArray(": ") + QByteArray(e.what()).replace('\n', ' ');
    }
    std::printf("%lld %c %lld %s\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), tag,
                static_cast<long long>(timer.nsecsElapsed() / 1000), detail.constData());
    std::fflush(stdout);
}

// A workstation's life: connect, say "ready", then act and think until the driver stops it, and
// read the open screen again whenever another workstation's write concerns it (unless not live).
int runWorkstation(const ServerTarget& target, quint32 seed, const Pace& pace)
{
    QTemporaryDir folder;   // settings and backups of this workstation; unused on a server
    AppDb appDb(folder.path());
    appDb.setServer(target);
    ClinicRepo repo(appDb.open());
    Receptionist receptionist(repo, seed, pace.namesOnly);
    // The workstation's ear, as the application has one.
    std::unique_ptr<ChangeListener> listener;
    if (pace.live) {
        listener = std::make_unique<ChangeListener>(target);
        QObject::connect(listener.get(), &ChangeListener::changed, [&](const ChangeBatch& changes) {
            if (receptionist.concernedBy(changes))
                report(kActions[kLiveRefresh], [&] { receptionist.readScreen(); });
        });
    }
    QRandomGenerator random(seed ^ 0x5a5a5a5au);
    QTimer nextAction;
    nextAction.setSingleShot(true);
    QObject::connect(&nextAction, &QTimer::timeout, [&] {
        const Action& action = receptionist.next();
        report(action, [&] { receptionist.run(action); });
        // A think time of pace.thinkSeconds on average, evenly spread between half and one and a half of it.
        nextAction.start(int(pace.thinkSeconds * 1000 * (0.5 + random.generateDouble())));
    });
    std::printf("ready\n");
    std::fflush(stdout);
    nextAction.start(int(pace.thinkSeconds * 1000 * random.generateDouble()));   // workstations start out of step
    return QCoreApplication::exec();
}

// ---- The driver --------------------------------------------------------------------------

struct Sample {
    qint64 endMs;
    char tag;
    double ms;
    int action;   // index in kActions
};

int actionIndex(const QByteArray& detail)
{
    for (size_t i = 0; i < kActions.size(); ++i)
        if (detail.startsWith(kActions[i].name))
            return int(i);
    return -1;
}

// Processor time in clock ticks: the whole machine's (busy and all), the workstations', and the
// server's (its postmaster's children: backends and helpers) when it runs on this machine.
class CpuMeter {
public:
    struct Reading {
        qint64 machineBusy = 0;
        qint64 machineAll = 0;
        qint64 workstations = 0;
        qint64 server = 0;
    };

    static Reading read(const std::vector<qint64>& workstations, qint64 serverPid)
    {
        Reading reading;
        QFile stat(QStringLiteral("/proc/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> f = stat.readLine().simplified().split(' ');   // "cpu user nice system idle iowait ..."
            for (int i = 1; i < f.size(); ++i) {
                reading.machineAll += f[i].toLongLong();
                if (i != 4 && i != 5)
                    reading.machineBusy += f[i].toLongLong();
            }
        }
        for (qint64 pid : workstations)
            reading.workstations += ticksOf(statOf(pid));
        if (serverPid > 0) {
            const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
            for (const QString& entry : entries) {
                bool isPid = false;
                const qint64 pid = entry.toLongLong(&isPid);
                if (!isPid)
                    continue;
                const QList<QByteArray> f = statOf(pid);
                if (pid == serverPid || (f.size() > 1 && f[1].toLongLong() == serverPid))
                    reading.server += ticksOf(f);
            }
        }
        return reading;
    }

    // The postmaster of the server behind `sql` when it runs on this machine, 0 otherwise.
    static qint64 localServer(const Sql& sql)
    {
        const qint64 backend = sql.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        QFile comm(QStringLiteral("/proc/%1/comm").arg(backend));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readLine().startsWith("postgres"))
            return 0;
        const QList<QByteArray> f = statOf(backend);
        return f.size() > 1 ? f[1].toLongLong() : 0;
    }

private:
    // The fields of /proc/PID/stat after the command's closing parenthesis: state, parent, ...
    static QList<QByteArray> statOf(qint64 pid)
    {
        QFile p(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!p.open(QIODevice::ReadOnly))
            return {};
        const QByteArray line = p.readLine();
        return line.mid(line.lastIndexOf(')') + 2).split(' ');
    }
    // utime and stime: the 12th and 13th of those fields.
    static qint64 ticksOf(const QList<QByteArray>& f) { return f.size() > 12 ? f[11].toLongLong() + f[12].toLongLong() : 0; }
};

// The simulated workstations: one child process each, whose reports are gathered as they come.
class Fleet {
public:
    explicit Fleet(QStringList arguments) : arguments_(std::move(arguments)) {}
    ~Fleet() { resize(0); }

    int size() const { return int(processes_.size()); }
    int ready() const { return ready_; }
    int exited() const { return exited_; }
    const std::vector<Sample>& samples() const { return samples_; }
    const QStringList& failures() const { return failures_; }

    std::vector<qint64> pids() const
    {
        std::vector<qint64> pids;
        for (const auto& p : processes_)
            pids.push_back(p->processId());
        return pids;
    }

    // Starts or stops workstations until there are n; the newest stop first.
    void resize(int n)
    {
        while (size() > n) {
            std::unique_ptr<QProcess> p = std::move(processes_.back());
            processes_.pop_back();
            p->disconnect();
            p->terminate();
            p->waitForFinished(5000);
            if (p->property("ready").toBool())
                --ready_;
        }
        while (size() < n) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setStandardInputFile(QProcess::nullDevice());
            QProcess* raw = p.get();
            QObject::connect(raw, &QProcess::readyReadStandardOutput, raw, [this, raw] { readFrom(*raw); });
            QObject::connect(raw, &QProcess::finished, raw, [this] { ++exited_; });
            QStringList arguments = arguments_;
            arguments << QStringLiteral("--seed") << QString::number(nextSeed_++);
            p->start(QCoreApplication::applicationFilePath(), arguments);
            processes_.push_back(std::move(p));
        }
    }

private:
    void readFrom(QProcess& process)
    {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "ready") {
                process.setProperty("ready", true);
                ++ready_;
                continue;
            }
            const QList<QByteArray> f = line.split(' ');
            if (f.size() < 3)
                continue;
            const QByteArray detail = line.mid(f[0].size() + f[1].size() + f[2].size() + 3);
            samples_.push_back({f[0].toLongLong(), f[1].at(0), f[2].toLongLong() / 1000.0, actionIndex(detail)});
            if (f[1] == "E")
                failures_ << QString::fromUtf8(detail);
        }
    }

    QStringList arguments_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::vector<Sample> samples_;
    QStringList failures_;
    int ready_ = 0;
    int exited_ = 0;
    quint32 nextSeed_ = 1;
};

struct Latencies {
    int count = 0;
    double p50 = 0;
    double p95 = 0;
};

struct Step {
    int workstations = 0;
    std::array<Latencies, kActions.size()> byAction;
    int reads = 0, writes = 0, failed = 0;
    double readP50 = 0, readP95 = 0, writeP50 = 0, writeP95 = 0;
    double actionsPerSecond = 0;
    double machineBusy = 0;        // % of every core
    double workstationsCpu = 0;    // % of every core
    double serverCpu = -1;         // % of every core; negative when the server is not on this machine
    double serverMsPerAction = 0;  // the server's processor time per action (refreshes included)
    double load = 0;               // one-minute load average at the end of the window
    bool holds(double limitMs) const { return readP95 <= limitMs && writeP95 <= limitMs && failed == 0; }
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::max(1.0, std::ceil(p * double(values.size()))));
    return values[std::min(values.size(), rank) - 1];
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

void waitMs(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

constexpr int kEnoughReads = 80;
constexpr int kEnoughWrites = 30;

// One step: n workstations, given time to connect and settle, then measured over the window.
Step measureStep(Fleet& fleet, int n, int settleSeconds, int windowSeconds, qint64 serverPid)
{
    fleet.resize(n);
    QElapsedTimer connecting;
    connecting.start();
    while (fleet.ready() < n && connecting.elapsed() < 120000 && fleet.exited() == 0)
        waitMs(200);
    if (fleet.ready() < n)
        throw std::runtime_error(fleet.exited() > 0 ? "a workstation stopped (see its message above)"
                                                    : "the workstations did not connect within two minutes");
    waitMs(settleSeconds * 1000);

    const std::vector<qint64> pids = fleet.pids();
    const CpuMeter::Reading before = CpuMeter::read(pids, serverPid);
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    const size_t failuresBefore = fleet.failures().size();
    // A 95th percentile of a handful of samples is their slowest one: a step with few workstations
    // is measured longer, until it has enough reads and writes (or four windows have passed).
    auto since = [&](char tag) {
        return std::count_if(fleet.samples().begin(), fleet.samples().end(),
                             [&](const Sample& s) { return s.tag == tag && s.endMs >= from; });
    };
    waitMs(windowSeconds * 1000);
    while ((since('R') < kEnoughReads || since('W') < kEnoughWrites)
           && QDateTime::currentMSecsSinceEpoch() - from < 4 * windowSeconds * 1000)
        waitMs(2000);
    const qint64 to = QDateTime::currentMSecsSinceEpoch();
    const CpuMeter::Reading after = CpuMeter::read(pids, serverPid);
    if (fleet.exited() > 0)
        throw std::runtime_error("a workstation stopped during the step (see its message above)");

    Step step;
    step.workstations = n;
    std::vector<double> reads, writes;
    std::array<std::vector<double>, kActions.size()> byAction;
    for (const Sample& s : fleet.samples()) {
        if (s.endMs < from || s.endMs >= to)
            continue;
        if (s.tag != 'E' && s.action >= 0)
            byAction[size_t(s.action)].push_back(s.ms);
        if (s.tag == 'R')
            reads.push_back(s.ms);
        else if (s.tag == 'W')
            writes.push_back(s.ms);
        else if (s.tag == 'E')
            ++step.failed;
    }
    for (qsizetype i = qsizetype(failuresBefore); i < fleet.failures().size() && i < qsizetype(failuresBefore) + 3; ++i)
        std::fprintf(stderr, "failed: %s\n", qPrintable(fleet.failures()[i]));
    for (size_t i = 0; i < kActions.size(); ++i)
        step.byAction[i] = {int(byAction[i].size()), percentile(byAction[i], 0.5), percentile(byAction[i], 0.95)};
    step.reads = int(reads.size());
    step.writes = int(writes.size());
    step.readP50 = percentile(reads, 0.5);
    step.readP95 = percentile(reads, 0.95);
    step.writeP50 = percentile(writes, 0.5);
    step.writeP95 = percentile(writes, 0.95);
    step.actionsPerSecond = double(reads.size() + writes.size() + size_t(step.failed)) * 1000.0 / double(to - from);
    const double all = double(after.machineAll - before.machineAll);
    if (all > 0) {
        step.machineBusy = 100.0 * double(after.machineBusy - before.machineBusy) / all;
        step.workstationsCpu = 100.0 * double(after.workstations - before.workstations) / all;
        if (serverPid > 0) {
            step.serverCpu = 100.0 * double(after.server - before.server) / all;
            const double actions = step.actionsPerSecond * double(to - from) / 1000.0;
            if (actions > 0)
                step.serverMsPerAction = double(after.server - before.server) * 1000.0 / double(sysconf(_SC_CLK_TCK)) / actions;
        }
    }
    step.load = loadAverage();
    return step;
}

// Switches the trigger that announces every committed write on or off on every clinic table.
void setAnnouncements(const Sql& sql, bool on)
{
    // Table names come from the server's catalogue.
    for (const QString& table : sql.dialect().tables(sql))
        sql.exec(QStringLiteral("ALTER TABLE %1 %2 TRIGGER clinic_announce_write")
                     .arg(table, on ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")));
}

void printHeader()
{
    std::printf("| workstations | reads | read p50 ms | read p95 ms | writes | write p50 ms | write p95 ms | actions/s | failed "
                "| machine busy %% | workstations %% | server %% | server ms/action | load |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
}

void printStep(const Step& s)
{
    const QByteArray server = s.serverCpu < 0 ? QByteArray("- | -")
                                               : QByteArray::number(s.serverCpu, 'f', 1) + " | " + QByteArray::number(s.serverMsPerAction, 'f', 2);
    std::printf("| %d | %d | %.1f | %.1f | %d | %.1f | %.1f | %.1f | %d | %.0f | %.1f | %s | %.1f |\n", s.workstations, s.reads,
                s.readP50, s.readP95, s.writes, s.writeP50, s.writeP95, s.actionsPerSecond, s.failed, s.machineBusy,
                s.workstationsCpu, server.constData(), s.load);
    std::fflush(stdout);
}

// Each action's latency at every step: what makes the reads or the writes pass the limit.
void printByAction(const std::vector<Step>& steps)
{
    std::printf("\n| action |");
    for (const Step& s : steps)
        std::printf(" %d: p50 / p95 ms |", s.workstations);
    std::printf("\n|---|");
    for (size_t i = 0; i < steps.size(); ++i)
        std::printf("---:|");
    for (size_t a = 0; a < kActions.size(); ++a) {
        std::printf("\n| %s (%c) |", kActions[a].name, tagOf(kActions[a].kind));
        for (const Step& s : steps)
            std::printf(" %.1f / %.1f |", s.byAction[a].p50, s.byAction[a].p95);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    addClinicOptions(parser);
    parser.addOption({QStringLiteral("reuse"), QStringLiteral("the server's database already holds the clinic of an earlier run")});
    parser.addOption({QStringLiteral("start"), QStringLiteral("workstations of the first step"), QStringLiteral("n"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("growth"), QStringLiteral("each step's workstations times this"), QStringLiteral("f"), QStringLiteral("1.5")});
    parser.addOption({QStringLiteral("max"), QStringLiteral("never more workstations than this"), QStringLiteral("n"), QStringLiteral("400")});
    parser.addOption({QStringLiteral("refine"), QStringLiteral("steps that narrow the gap after the first step over the limit"),
                      QStringLiteral("k"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("think"), QStringLiteral("mean seconds between a workstation's actions"), QStringLiteral("s"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("settle"), QStringLiteral("seconds after connecting before a step is measured"),
                      QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("window"), QStringLiteral("seconds each step is measured"), QStringLiteral("s"), QStringLiteral("40")});
    parser.addOption({QStringLiteral("limit-ms"), QStringLiteral("95th percentile a step must stay within"), QStringLiteral("ms"),
                      QStringLiteral("100")});
    parser.addOption({QStringLiteral("names-only"), QStringLiteral("search patients by first names only")});
    parser.addOption({QStringLiteral("not-live"), QStringLiteral("workstations neither listen nor read their screen again")});
    parser.addOption({QStringLiteral("without-announcements"), QStringLiteral("no write is announced during the run")});
    parser.addOption({QStringLiteral("workstation"), QStringLiteral("run as one simulated workstation (started by the driver)")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("a workstation's random seed"), QStringLiteral("n"), QStringLiteral("1")});
    parser.process(app);

    const double think = parser.value(QStringLiteral("think")).toDouble();
    if (!parser.isSet(QStringLiteral("server")) || think <= 0) {
        std::fprintf(stderr, "--server TARGET is required, and --think must be positive\n");
        return 2;
    }
    try {
        if (parser.isSet(QStringLiteral("workstation")))
            return runWorkstation(ServerTarget::parse(parser.value(QStringLiteral("server"))), parser.value(QStringLiteral("seed")).toUInt(),
                                  {think, !parser.isSet(QStringLiteral("not-live")), parser.isSet(QStringLiteral("names-only"))});

        QTemporaryDir scratch;
        if (!parser.isSet(QStringLiteral("reuse")))
            copyToChosenServer(parser, clinicFolder(parser, scratch.path()));
        const ServerTarget target = ServerTarget::parse(parser.value(QStringLiteral("server")));
        const bool silent = parser.isSet(QStringLiteral("without-announcements"));
        QTemporaryDir driverFolder;
        AppDb driverDb(driverFolder.path());
        driverDb.setServer(target);
        const Sql driverSql(driverDb.open());
        setAnnouncements(driverSql, !silent);
        const qint64 serverPid = CpuMeter::localServer(driverSql);

        const bool live = !parser.isSet(QStringLiteral("not-live"));
        QStringList workstation = {QStringLiteral("--workstation"), QStringLiteral("--server"), parser.value(QStringLiteral("server")),
                                   QStringLiteral("--think"), QString::number(think)};
        if (!live)
            workstation << QStringLiteral("--not-live");
        const bool namesOnly = parser.isSet(QStringLiteral("names-only"));
        if (namesOnly)
            workstation << QStringLiteral("--names-only");
        Fleet fleet(workstation);
        const int settle = parser.value(QStringLiteral("settle")).toInt();
        const int window = parser.value(QStringLiteral("window")).toInt();
        const double limitMs = parser.value(QStringLiteral("limit-ms")).toDouble();
        const int maxWorkstations = parser.value(QStringLiteral("max")).toInt();
        const double growth = std::max(1.1, parser.value(QStringLiteral("growth")).toDouble());
        std::printf("think time %.1f s on average; each step: %d s to settle, then %d s measured; limit: p95 %.0f ms%s%s%s\n\n",
                    think, settle, window, limitMs, live ? "" : "; workstations not live", silent ? "; writes not announced" : "",
                    namesOnly ? "; searches by first names only" : "");
        printHeader();

        std::vector<Step> steps;
        int held = 0;        // most workstations of a step that held
        int failedAt = 0;    // fewest workstations of a step that did not
        auto run = [&](int n) {
            const Step step = measureStep(fleet, n, settle, window, serverPid);
            printStep(step);
            steps.push_back(step);
            if (step.holds(limitMs))
                held = std::max(held, n);
            else
                failedAt = failedAt == 0 ? n : std::min(failedAt, n);
        };
        for (int n = std::max(1, parser.value(QStringLiteral("start")).toInt()); failedAt == 0 && n <= maxWorkstations;
             n = std::max(n + 1, int(std::lround(n * growth))))
            run(n);
        for (int k = parser.value(QStringLiteral("refine")).toInt(); k > 0 && failedAt > held + 1; --k)
            run((held + failedAt) / 2);
        fleet.resize(0);
        if (silent)
            setAnnouncements(driverSql, true);
        printByAction(steps);

        if (failedAt == 0)
            std::printf("\nevery step held, up to %d workstations (--max)\n", held);
        else
            std::printf("\none server holds %d workstations at this pace (%d did not hold)\n", held, failedAt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "workstations-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
