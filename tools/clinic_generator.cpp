/*
 * Fills a new clinic.db with random but linked records, as much of each kind as a ClinicScale asks
 * for. generateClinic() opens the database and hands its connection to a Generator, whose run()
 * writes parents before children inside one transaction, keeping the new ids in vectors that later
 * steps draw from. Random choices come from one seeded engine and times are reckoned from one
 * moment, so a seed repeats the choices while the dates move with the day of the run. The last
 * three functions serve command-line tools: they declare the options, pick or generate the folder,
 * and copy its clinic to a server.
 */
#include "clinic_generator.h"

#include "core/db/app_db.h"
#include "core/db/sql.h"
#include "core/format/format.h"
#include "core/repo/fixed_words.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

namespace clinic::generator {

ClinicScale ClinicScale::large()
{
    // The large clinic is the set of default values in the struct itself. The other presets start
    // from the same defaults, so a changed default also reaches every field they do not set.
    return ClinicScale{};
}

ClinicScale ClinicScale::demo()
{
    ClinicScale s;
    s.doctors = 5;
    s.patients = 300;
    s.plans = 330;
    s.planItems = 1300;
    s.visits = 800;
    s.visitItems = 2000;
    s.invoices = 1200;
    s.invoiceItems = 3000;
    s.receipts = 1000;
    s.labs = 4;
    s.labOrders = 150;
    s.labPayments = 40;
    s.suppliers = 8;
    s.items = 60;
    s.purchases = 40;
    s.stockMoves = 400;
    s.users = 4;
    s.logEntries = 500;
    s.yearsOfHistory = 3;
    // A week around today, the day itself full.
    s.appointments = 320;
    // These bounds count days either side of today, and today's appointments come on top of the
    // 320. With Friday left out, usually 6 other days remain, so 5 doctors have 30 doctor-days: 20
    // of them get 11 appointments and 10 get 10.
    s.appointmentDaysBack = 3;
    s.appointmentDaysAhead = 4;
    s.appointmentsTodayPerDoctor = 14;
    return s;
}

ClinicScale ClinicScale::times(double factor) const
{
    ClinicScale s = *this;
    // The fraction is cut off and the result is never below 1: 40 times 0.02 is 0.8, which becomes
    // 0 and then 1. A count of 0 therefore also comes out as 1.
    auto scale = [factor](int& n) { n = std::max(1, static_cast<int>(n * factor)); };
    // Only the volume of records grows or shrinks. Doctors, users, labs, suppliers, the years of
    // history, the appointment window and today's appointments per doctor keep their values, so a
    // larger factor means more rows for each of them.
    for (int* n : {&s.patients, &s.plans, &s.planItems, &s.visits, &s.visitItems, &s.invoices, &s.invoiceItems,
                   &s.receipts, &s.labOrders, &s.labPayments, &s.items, &s.purchases, &s.stockMoves, &s.logEntries,
                   &s.appointments})
        scale(*n);
    return s;
}

ClinicScale ClinicScale::withHeavyPatient() const
{
    ClinicScale s = *this;
    s.heavyPatient = {150, 300, 200, 50};
    // run() gives the first documents of each kind to the heavy patient and stops at the clinic's
    // total. A total below that patient's share would cut the share short, so each one is raised
    // to at least that number.
    s.visits = std::max(s.visits, s.heavyPatient.visits);
    s.invoices = std::max(s.invoices, s.heavyPatient.invoices);
    s.receipts = std::max(s.receipts, s.heavyPatient.receipts);
    s.labOrders = std::max(s.labOrders, s.heavyPatient.labOrders);
    return s;
}

ClinicScale ClinicScale::patientsOnly(int patients)
{
    ClinicScale s;
    s.patients = patients;
    // With as many plans as patients, run() gives each patient exactly one plan and draws no
    // random owners. The invoices are still dealt to random plans, so two per patient is an
    // average, not a rule.
    s.plans = patients;
    s.planItems = patients * 2;
    s.visits = 0;
    s.visitItems = 0;
    s.invoices = patients * 2;
    s.invoiceItems = patients * 4;
    s.receipts = patients * 2;
    s.labOrders = 0;
    s.labPayments = 0;
    // Without items run() skips purchases, supplier payments and stock moves. Doctors, users, labs
    // and suppliers keep their default counts.
    s.items = 0;
    s.purchases = 0;
    s.stockMoves = 0;
    s.logEntries = 0;
    s.appointments = 0;
    s.appointmentsTodayPerDoctor = 0;
    return s;
}

namespace {

// personName() also takes the second word of every name from this list, for women as well as men.
const QStringList kMaleNames = {
    QStringLiteral("محمد"), QStringLiteral("أحمد"), QStringLiteral("علي"), QStringLiteral("عمر"),
    QStringLiteral("خالد"), QStringLiteral("يوسف"), QStringLiteral("إبراهيم"), QStringLiteral("عبدالله"),
    QStringLiteral("سعيد"), QStringLiteral("فهد"), QStringLiteral("حسن"), QStringLiteral("مصطفى"),
    QStringLiteral("طارق"), QStringLiteral("ماجد"), QStringLiteral("سامي"), QStringLiteral("نبيل")};
const QStringList kFemaleNames = {
    QStringLiteral("فاطمة"), QStringLiteral("مريم"), QStringLiteral("نور"), QStringLiteral("سارة"),
    QStringLiteral("هدى"), QStringLiteral("ليلى"), QStringLiteral("رنا"), QStringLiteral("آمنة"),
    QStringLiteral("زينب"), QStringLiteral("ريم"), QStringLiteral("دانة"), QStringLiteral("هالة")};
const QStringList kFamilyNames = {
    QStringLiteral("العتيبي"), QStringLiteral("الحربي"), QStringLiteral("الزهراني"), QStringLiteral("القحطاني"),
    QStringLiteral("الشمري"), QStringLiteral("المطيري"), QStringLiteral("الدوسري"), QStringLiteral("الغامدي"),
    QStringLiteral("السبيعي"), QStringLiteral("العنزي"), QStringLiteral("الخالدي"), QStringLiteral("النجار"),
    QStringLiteral("الحداد"), QStringLiteral("الخطيب"), QStringLiteral("السيد"), QStringLiteral("البيطار")};
const QStringList kWorkTypes = {
    QStringLiteral("تاج زيركون"), QStringLiteral("جسر بورسلين"), QStringLiteral("طقم كامل"),
    QStringLiteral("طقم جزئي"), QStringLiteral("فينير"), QStringLiteral("واقي ليلي")};
// run() compares the drawn status with the second entry to decide whether an order has a received
// date. The same text is written out there, so a new spelling has to be made in both places.
const QStringList kLabStatuses = {QStringLiteral("مرسل"), QStringLiteral("مستلم"), QStringLiteral("ملغى")};
// The third entry is the one run() looks for when it sets a plan's closing date, again by
// comparing the text.
const QStringList kCaseStatuses = {QStringLiteral("مفتوحة"), QStringLiteral("قيد التنفيذ"),
                                   QStringLiteral("مكتملة"), QStringLiteral("موقوفة")};
const QStringList kMethods = {QStringLiteral("كاش"), QStringLiteral("بنك"), QStringLiteral("بطاقة")};
const QStringList kAppointmentReasons = {
    QStringLiteral("فحص دوري"), QStringLiteral("تنظيف"), QStringLiteral("حشوة"), QStringLiteral("متابعة تقويم"),
    QStringLiteral("علاج عصب"), QStringLiteral("خلع"), QStringLiteral("تركيب تاج"), QStringLiteral("ألم"),
    QStringLiteral("استشارة"), QStringLiteral("تبييض")};
const QStringList kItemNames = {
    QStringLiteral("قفازات طبية"), QStringLiteral("كمامات"), QStringLiteral("إبر تخدير"), QStringLiteral("مادة حشو"),
    QStringLiteral("أقماع ورقية"), QStringLiteral("مادة طبعة"), QStringLiteral("خيوط جراحية"), QStringLiteral("معقم"),
    QStringLiteral("شاش"), QStringLiteral("فرش تلميع")};

// One prepared statement, executed many times with new values.
class BulkInsert {
public:
    // The tables must exist by now, because the statement is prepared at once. A failure throws
    // with the driver's message instead of leaving a query that fails on every row.
    BulkInsert(const QSqlDatabase& db, const QString& statement) : query_(db)
    {
        if (!query_.prepare(statement))
            throw std::runtime_error(query_.lastError().text().toStdString());
    }
    // Values are bound by position, so the list must follow the statement's column order and hold
    // one value for each question mark. Returns the id of the new row, which callers keep to link
    // child rows to it.
    qint64 operator()(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, values.at(i));
        if (!query_.exec())
            throw std::runtime_error(query_.lastError().text().toStdString());
        // Counts only rows that went in, since a failed one has thrown. run() reads the count to
        // see how many invoice lines and stock moves are still owed.
        ++count_;
        return query_.lastInsertId().toLongLong();
    }
    qint64 count() const { return count_; }

private:
    QSqlQuery query_;
    qint64 count_ = 0;
};

// A procedure with its quantity and unit price, copied from a plan into the visits and invoices
// made from it. The line total is not kept here: each writer rounds quantity times price itself.
struct Line {
    QString name;
    double qty;
    double price;
};

class Generator {
public:
    // The current time is read once, here. Every date of the run is measured from it, so a run
    // that passes midnight still treats the same day as today.
    Generator(QSqlDatabase db, const ClinicScale& scale, quint32 seed)
        : db_(std::move(db)), scale_(scale), rng_(seed), now_(QDateTime::currentDateTime())
    {
    }

    qint64 run();

private:
    // Gives 0 to n - 1, so pick(4) is 0, 1, 2 or 3. n must be at least 1, as the distribution is
    // undefined for an empty range.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // The draw is at least 0 and below 1, so a p of 0 never succeeds and a p of 1 does every time.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // The list must not be empty. The result is a reference into it and lasts only as long as the
    // list stays unchanged.
    template <typename T> const T& pickFrom(const QList<T>& list) { return list.at(pick(static_cast<int>(list.size()))); }
    template <typename T> const T& pickFrom(const std::vector<T>& list) { return list.at(pick(static_cast<int>(list.size()))); }
    // A time in the clinic's history, a few percent of them today.
    QString randomDt()
    {
        // One draw in a hundred is placed today, at an hour from 8 to 17. Spread evenly over years
        // of history, hardly any record would otherwise fall on the current day.
        if (chance(0.01))
            return isoOf(QDateTime(now_.date(), QTime(8 + pick(10), pick(60), pick(60))));
        // The product starts as a 64-bit number because a year of 365 days is 31,536,000 seconds,
        // and an int would overflow from 69 years on.
        const qint64 span = qint64(scale_.yearsOfHistory) * 365 * 24 * 3600;
        // At least an hour back, so this branch never yields a time in the future.
        const qint64 back = std::uniform_int_distribution<qint64>(3600, span)(rng_);
        return isoOf(now_.addSecs(-back));
    }
    QString personName(bool female)
    {
        return (female ? pickFrom(kFemaleNames) : pickFrom(kMaleNames)) + QLatin1Char(' ') + pickFrom(kMaleNames) +
               QLatin1Char(' ') + pickFrom(kFamilyNames);
    }
    QString phone() { return QStringLiteral("05%1").arg(std::uniform_int_distribution<int>(10000000, 99999999)(rng_)); }
    static QString code(const char* prefix, qint64 n, int width)
    {
        // Pads with zeros but never cuts: number 7 at width 4 gives DR-0007, and 12345 gives
        // P-12345.
        return QString::fromLatin1(prefix) + QLatin1Char('-') + QString::number(n).rightJustified(width, QLatin1Char('0'));
    }
    // Spreads `total` over `count` owners: how many the i-th owner gets.
    static int share(int total, int count, int i) { return total / count + (i < total % count ? 1 : 0); }

    struct BookedPatient {
        qint64 id;
        QVariant plan;   // the patient's first plan, when there is one
    };
    // The appointment book around today, per doctor of `patientsOf` (their patients).
    void writeAppointments(const std::vector<qint64>& doctorIds, const std::vector<std::vector<BookedPatient>>& patientsOf,
                           const std::vector<qint64>& userIds);
    // One doctor's day: `count` appointments in the day's slots, none overlapping another.
    void writeDoctorDay(BulkInsert& insert, const QDate& day, qint64 doctorId, const std::vector<BookedPatient>& patients,
                        int count, const std::vector<qint64>& userIds);

    QSqlDatabase db_;
    ClinicScale scale_;
    // All the helpers draw from this one engine in turn. Adding, removing or reordering a draw
    // changes every later value for the same seed.
    std::mt19937 rng_;
    QDateTime now_;
    // Stays 0 until run() has committed, then takes the sum of the table counts.
    qint64 rows_ = 0;
};

// Expects an opened database that already holds procedures, a warehouse and the admin user, which
// are read and not written here. The order of the sections matters: each one uses ids and vectors
// filled by those before it. Any failed insert throws and ends the run before the commit.
qint64 Generator::run()
{
    Sql sql(db_);
    struct Procedure {
        qint64 id;
        QString name;
        double price;
    };
    std::vector<Procedure> procedures;
    for (const Row& r : sql.rows(QStringLiteral("SELECT id, name, default_price FROM procedures ORDER BY id")))
        procedures.push_back({integer(r, QStringLiteral("id")), text(r, QStringLiteral("name")), number(r, QStringLiteral("default_price"))});
    const qint64 warehouse = sql.scalar(QStringLiteral("SELECT MIN(id) FROM warehouses")).toLongLong();

    // One transaction spans all the inserts. Left to itself, SQLite would commit each statement on
    // its own, which is far slower for this many rows.
    Transaction tx(db_);

    BulkInsert user(db_, QStringLiteral("INSERT INTO app_users (username, password_key, full_name, role, is_active, created_at) VALUES (?,?,?,?,?,?)"));
    const QStringList roles = {QStringLiteral("user"), QStringLiteral("doctor"), QStringLiteral("accountant")};
    // The admin sits at index 0 and user number i at index i. The activity log further down turns
    // an index back into a user name by this rule, so nothing may be inserted before or between
    // them.
    std::vector<qint64> userIds{sql.scalar(QStringLiteral("SELECT id FROM app_users WHERE username = 'admin'")).toLongLong()};
    // Starts at 1 because the admin counts as one of the users: a scale of 4 writes user1 to
    // user3. The role follows the remainder by 3, so user1 is a doctor, user2 an accountant and
    // user3 a plain user.
    for (int i = 1; i < scale_.users; ++i)
        userIds.push_back(user({QStringLiteral("user%1").arg(i), QStringLiteral("!unset"), personName(chance(0.5)),
                                roles.at(i % roles.size()), 1, randomDt()}));

    BulkInsert doctor(db_, QStringLiteral("INSERT INTO doctors (code, name, phone, commission_percent, notes, is_active, created_at, created_by) VALUES (?,?,?,?,?,?,?,?)"));
    struct Doctor {
        qint64 id;
        QString name;
    };
    std::vector<Doctor> doctors;
    for (int i = 1; i <= scale_.doctors; ++i) {
        const QString name = QStringLiteral("د. ") + personName(chance(0.4));
        // Commission is 10, 15, 20 or 25 percent. The last doctor is written as inactive, yet
        // still receives patients below, so the data includes records that belong to an inactive
        // doctor.
        doctors.push_back({doctor({code("DR", i, 4), name, phone(), double(10 + pick(4) * 5), QString(),
                                   i <= scale_.doctors - 1 ? 1 : 0, randomDt(), userIds.front()}),
                           name});
    }

    BulkInsert patient(db_, QStringLiteral("INSERT INTO patients (code, name, phone, doctor_id, gender, age, iban, notes, created_at, created_by) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    struct Patient {
        qint64 id;
        // An index into doctors, not a database id. Plan::patient and Invoice::plan are indexes of
        // the same kind, so these vectors must keep their order once filled.
        int doctor;
    };
    std::vector<Patient> patients;
    patients.reserve(scale_.patients);
    for (int i = 1; i <= scale_.patients; ++i) {
        const bool female = chance(0.5);
        const int d = pick(scale_.doctors);
        // One patient in ten has no age, and the rest are 5 to 79, so screens and reports also
        // meet the empty value.
        const QVariant age = chance(0.9) ? QVariant(5 + pick(75)) : QVariant();
        patients.push_back({patient({code("P", i, 4), personName(female), phone(), doctors[d].id,
                                     chance(0.95) ? (female ? QStringLiteral("أنثى") : QStringLiteral("ذكر")) : QString(),
                                     age, QString(), chance(0.1) ? QStringLiteral("حساسية من البنسلين") : QString(),
                                     randomDt(), pickFrom(userIds)}),
                            d});
    }

    // Plans: every patient has one, the rest go to random patients.
    BulkInsert plan(db_, QStringLiteral("INSERT INTO clinic_cases (case_no, patient_id, doctor_id, title, status, notes, created_at, closed_at, created_by) VALUES (?,?,?,?,?,?,?,?,?)"));
    BulkInsert planItem(db_, QStringLiteral("INSERT INTO treatment_plan_items (plan_id, procedure_id, procedure_name, tooth_no, qty, price, line_total, status, note, created_at, created_by) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    struct Plan {
        qint64 id;
        size_t patient;
        std::vector<Line> lines;
    };
    std::vector<Plan> plans;
    plans.reserve(scale_.plans);
    for (int i = 0; i < scale_.plans; ++i) {
        // Plan i belongs to patient i as long as both exist; later plans go to random patients.
        // Two steps below rely on this: plan 0 stands for the heavy patient, and plans[i] is taken
        // as the first plan of patient i for appointments.
        const size_t p = i < scale_.patients ? size_t(i) : size_t(pick(scale_.patients));
        const QString status = pickFrom(kCaseStatuses);
        const QString created = randomDt();
        Plan entry{plan({code("CASE", i + 1, 6), patients[p].id, doctors[patients[p].doctor].id,
                         QStringLiteral("خطة علاج %1").arg(i % 3 == 0 ? QStringLiteral("شاملة") : QStringLiteral("تجميلية")),
                         status, QString(), created,
                         status == QStringLiteral("مكتملة") ? QVariant(created) : QVariant(), pickFrom(userIds)}),
                   p, {}};
        // With 1300 items over 330 plans, each plan gets 3 and the first 310 get one more, which
        // adds up to 1300 exactly.
        const int count = share(scale_.planItems, scale_.plans, i);
        for (int k = 0; k < count; ++k) {
            const Procedure& proc = pickFrom(procedures);
            const double qty = chance(0.8) ? 1 : 2;
            planItem({entry.id, proc.id, proc.name, QString::number(11 + pick(38)), qty, proc.price,
                      round2(qty * proc.price), QStringLiteral("مخطط"), QString(), created, pickFrom(userIds)});
            // The lines are also kept in memory, so that visits and invoices can repeat what was
            // planned without reading it back.
            entry.lines.push_back({proc.name, qty, proc.price});
        }
        plans.push_back(std::move(entry));
    }

    BulkInsert invoice(db_, QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, doctor, doctor_id, case_id, subtotal, discount, tax, total, note, created_by) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    BulkInsert invoiceItem(db_, QStringLiteral("INSERT INTO invoice_items (invoice_id, procedure_name, qty, price, line_total, created_by) VALUES (?,?,?,?,?,?)"));
    BulkInsert visit(db_, QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id, doctor, doctor_id, case_id, invoice_id, note, created_at, created_by) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    BulkInsert visitItem(db_, QStringLiteral("INSERT INTO visit_items (visit_id, procedure_name, qty, price, line_total, created_by) VALUES (?,?,?,?,?,?)"));
    BulkInsert receipt(db_, QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, invoice_id, case_id, doctor_id, amount, method, note, created_by) VALUES (?,?,?,?,?,?,?,?,?,?)"));

    struct Invoice {
        qint64 id;
        size_t plan;
        double total;
    };
    std::vector<Invoice> invoices;
    invoices.reserve(scale_.invoices);
    // Numbers all invoices in one sequence, those of visits first, and so also tells how many of
    // the wanted total have been written.
    qint64 invNo = 0;
    // Lines of a plan's document: mostly the plan's own procedures, sometimes an extra one.
    auto documentLines = [&](const Plan& p, int count) {
        // Each line is drawn on its own, so a procedure may appear twice. A line taken from the
        // plan keeps its quantity and price; an extra one has quantity 1. A plan without lines
        // gets extra ones only.
        std::vector<Line> lines;
        for (int k = 0; k < count; ++k) {
            if (!p.lines.empty() && chance(0.85)) {
                lines.push_back(pickFrom(p.lines));
            } else {
                const Procedure& proc = pickFrom(procedures);
                lines.push_back({proc.name, 1, proc.price});
            }
        }
        return lines;
    };
    auto writeInvoice = [&](size_t planIndex, const QString& dt, const std::vector<Line>& lines, const QString& note) {
        const Plan& p = plans[planIndex];
        const Patient& pat = patients[p.patient];
        // Lines are rounded before they are added, so the subtotal equals the sum of the line
        // totals stored below.
        double subtotal = 0;
        for (const Line& l : lines)
            subtotal += round2(l.qty * l.price);
        const double discount = chance(0.15) ? round2(subtotal * 0.1) : 0;
        // Tax is taken after the discount. A subtotal of 200 with both gives a discount of 20, tax
        // of 27 on the remaining 180 and a total of 207.
        const double tax = chance(0.2) ? round2((subtotal - discount) * 0.15) : 0;
        const double total = round2(std::max(0.0, subtotal - discount) + tax);
        const qint64 id = invoice({code("INV", ++invNo, 6), dt, pat.id, doctors[pat.doctor].name, doctors[pat.doctor].id,
                                   p.id, round2(subtotal), discount, tax, total, note, pickFrom(userIds)});
        for (const Line& l : lines)
            invoiceItem({id, l.name, l.qty, l.price, round2(l.qty * l.price), pickFrom(userIds)});
        // The total is remembered because receipts are later sized from it, and the plan index
        // because it leads to the patient and doctor.
        invoices.push_back({id, planIndex, total});
        return id;
    };

    // Visits, each with its automatic invoice while invoices last.
    // Plan 0 belongs to the first patient, who takes the heavy patient's share of each kind.
    const ClinicScale::HeavyPatient& heavy = scale_.heavyPatient;
    // True when the scale has a heavy patient. otherPlan() then draws from index 1 upwards, which
    // needs at least two plans: with 330 it gives 1 to 329. Only plan 0 is left out, so a later
    // plan that fell to the first patient by chance can still add to their records.
    const bool crowded = heavy.visits + heavy.invoices + heavy.receipts + heavy.labOrders > 0;
    // Any plan but the heavy patient's once that patient has its share.
    auto otherPlan = [&] { return crowded ? 1 + size_t(pick(scale_.plans - 1)) : size_t(pick(scale_.plans)); };
    for (int i = 0; i < scale_.visits; ++i) {
        const size_t planIndex = i < heavy.visits ? 0 : otherPlan();
        const Plan& p = plans[planIndex];
        const Patient& pat = patients[p.patient];
        const QString dt = randomDt();
        const QString visitNo = code("VIS", i + 1, 6);
        const std::vector<Line> lines = documentLines(p, share(scale_.visitItems, scale_.visits, i));
        QVariant invoiceId;
        // The invoice is written before its visit because the visit's row stores the invoice id.
        // Both share the date and the lines. Once the wanted number of invoices is reached,
        // further visits have none.
        if (invNo < scale_.invoices)
            invoiceId = writeInvoice(planIndex, dt, lines, QStringLiteral("فاتورة تلقائية من جلسة ") + visitNo);
        const qint64 id = visit({visitNo, dt, pat.id, doctors[pat.doctor].name, doctors[pat.doctor].id, p.id, invoiceId,
                                 QString(), dt, pickFrom(userIds)});
        for (const Line& l : lines)
            visitItem({id, l.name, l.qty, l.price, round2(l.qty * l.price), pickFrom(userIds)});
    }
    // The remaining invoices, with the remaining lines spread over them.
    const qint64 visitInvoices = invNo;
    // In the demo clinic 800 visits use up 800 of the 1200 invoices, which leaves 400 to be
    // written without a visit.
    const qint64 standalone = scale_.invoices - visitInvoices;
    // At least one line per remaining invoice, even if the visits used up the wanted lines. In the
    // demo clinic 3000 - 2000 leaves 1000 lines for 400 invoices: 3 for each of the first 200 and
    // 2 for the others.
    const qint64 linesLeft = std::max<qint64>(standalone, scale_.invoiceItems - invoiceItem.count());
    for (qint64 i = 0; i < standalone; ++i) {
        // The heavy patient's share of invoices includes the automatic ones from their visits, so
        // only the difference is written here.
        const size_t planIndex = i < heavy.invoices - heavy.visits ? 0 : otherPlan();
        writeInvoice(planIndex, randomDt(), documentLines(plans[planIndex], share(int(linesLeft), int(standalone), int(i))), QString());
    }

    // Sorted into two groups so that the heavy patient's receipts can be drawn from their own
    // invoices. Without a heavy patient everything lands in the second group.
    std::vector<Invoice> heavyInvoices, otherInvoices;
    for (const Invoice& inv : invoices)
        (crowded && inv.plan == 0 ? heavyInvoices : otherInvoices).push_back(inv);
    for (int i = 0; i < scale_.receipts && !invoices.empty(); ++i) {
        // The first receipts go to the heavy patient, the rest to the others. If the group wanted
        // is empty the draw falls back to one that is not; with no invoices at all the loop does
        // not run.
        const Invoice& inv = i < heavy.receipts && !heavyInvoices.empty() ? pickFrom(heavyInvoices)
                             : otherInvoices.empty()                     ? pickFrom(invoices)
                                                                         : pickFrom(otherInvoices);
        const Plan& p = plans[inv.plan];
        const Patient& pat = patients[p.patient];
        // Three receipts in ten name only the plan and no invoice, as a payment on account would.
        // Their amount is still the whole or half of the drawn invoice's total.
        const bool forInvoice = chance(0.7);
        receipt({code("RCPT", i + 1, 6), randomDt(), pat.id, forInvoice ? QVariant(inv.id) : QVariant(), p.id,
                 doctors[pat.doctor].id, round2(inv.total * (chance(0.6) ? 1.0 : 0.5)), pickFrom(kMethods), QString(),
                 pickFrom(userIds)});
    }

    // Laboratories, their orders in every status, and payments.
    BulkInsert lab(db_, QStringLiteral("INSERT INTO labs (code, name, phone, notes, iban, created_at, created_by) VALUES (?,?,?,?,?,?,?)"));
    std::vector<qint64> labs;
    for (int i = 1; i <= scale_.labs; ++i)
        labs.push_back(lab({code("LAB", i, 4), QStringLiteral("معمل %1 للأسنان").arg(pickFrom(kFamilyNames)), phone(),
                            QString(), QString(), randomDt(), userIds.front()}));
    BulkInsert labOrder(db_, QStringLiteral("INSERT INTO lab_orders (order_no, dt, patient_id, doctor, doctor_id, case_id, visit_id, lab_id, work_type, status, sent_dt, received_dt, cost, bill_to_patient, note, invoice_id, created_by) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < scale_.labOrders; ++i) {
        const size_t planIndex = i < heavy.labOrders ? 0 : otherPlan();
        const Plan& p = plans[planIndex];
        const Patient& pat = patients[p.patient];
        const QString dt = randomDt();
        const QString status = pickFrom(kLabStatuses);
        // The sent date is the order's own. Only a received order has a received date, and it is
        // the same moment. Costs run from 200 to 1000 in steps of 100.
        labOrder({code("LABO", i + 1, 6), dt, pat.id, doctors[pat.doctor].name, doctors[pat.doctor].id, p.id, QVariant(),
                  pickFrom(labs), pickFrom(kWorkTypes), status, dt,
                  status == QStringLiteral("مستلم") ? QVariant(dt) : QVariant(), double(200 + pick(9) * 100),
                  chance(0.5) ? 1 : 0, QString(), QVariant(), pickFrom(userIds)});
    }
    BulkInsert labPayment(db_, QStringLiteral("INSERT INTO lab_payments (voucher_no, dt, lab_id, amount, method, note, created_by) VALUES (?,?,?,?,?,?,?)"));
    for (int i = 0; i < scale_.labPayments; ++i)
        labPayment({code("LABP", i + 1, 6), randomDt(), pickFrom(labs), double(100 + pick(20) * 50), pickFrom(kMethods),
                    QString(), pickFrom(userIds)});

    // Stock: items, purchases with their lines and moves, and manual moves for the rest.
    BulkInsert supplier(db_, QStringLiteral("INSERT INTO suppliers (code, name, phone, iban, notes, created_at, created_by) VALUES (?,?,?,?,?,?,?)"));
    std::vector<qint64> suppliers;
    for (int i = 1; i <= scale_.suppliers; ++i)
        suppliers.push_back(supplier({code("SUP", i, 4), QStringLiteral("مؤسسة %1 للتجهيزات الطبية").arg(pickFrom(kFamilyNames)),
                                      phone(), QString(), QString(), randomDt(), userIds.front()}));
    BulkInsert item(db_, QStringLiteral("INSERT INTO items (sku, name, unit, min_qty, notes, last_purchase_cost, created_by) VALUES (?,?,?,?,?,?,?)"));
    std::vector<qint64> items;
    // There are far fewer names than items, so the running number is added to each name to keep
    // them distinct.
    for (int i = 1; i <= scale_.items; ++i)
        items.push_back(item({code("ITM", i, 4), QStringLiteral("%1 %2").arg(pickFrom(kItemNames)).arg(i),
                              chance(0.7) ? QStringLiteral("قطعة") : QStringLiteral("علبة"), double(pick(4) * 10), QString(),
                              double(5 + pick(50)), userIds.front()}));
    BulkInsert purchase(db_, QStringLiteral("INSERT INTO purchase_invoices (purchase_no, dt, supplier_id, warehouse_id, subtotal, discount, tax, total, paid, note, created_by) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    BulkInsert purchaseLine(db_, QStringLiteral("INSERT INTO purchase_invoice_items (purchase_id, item_id, qty, unit_cost, line_total, note) VALUES (?,?,?,?,?,?)"));
    BulkInsert payment(db_, QStringLiteral("INSERT INTO supplier_payments (voucher_no, dt, supplier_id, purchase_id, amount, method, note, created_by) VALUES (?,?,?,?,?,?,?,?)"));
    BulkInsert move(db_, QStringLiteral("INSERT INTO stock_moves (dt, warehouse_id, item_id, qty, ref_type, ref_no, note, created_by) VALUES (?,?,?,?,?,?,?,?)"));
    qint64 voucher = 0;
    // Purchases may use up to half of the stock moves, and at most five lines each on average. In
    // the demo clinic both limits are 200, so each of the 40 purchases has 5 lines.
    const int purchaseLines = items.empty() ? 0 : std::min(scale_.stockMoves / 2, scale_.purchases * 5);
    for (int i = 0; i < scale_.purchases && !items.empty(); ++i) {
        const QString dt = randomDt();
        const QString purchaseNo = code("PINV", i + 1, 6);
        const qint64 supplierId = pickFrom(suppliers);
        const int lineCount = std::max(1, share(purchaseLines, scale_.purchases, i));
        // The lines are drawn first and written afterwards, because the purchase row needs their
        // total and they need its id.
        std::vector<std::tuple<qint64, double, double>> lines;
        double subtotal = 0;
        for (int k = 0; k < lineCount; ++k) {
            const double qty = double(10 + pick(90));
            const double cost = double(5 + pick(50));
            lines.emplace_back(pickFrom(items), qty, cost);
            subtotal += round2(qty * cost);
        }
        const double total = round2(subtotal);
        // Paid in full or by half. The supplier payment below is written with this same amount, so
        // the purchase and its voucher agree.
        const double paid = chance(0.6) ? total : round2(total / 2);
        const qint64 id = purchase({purchaseNo, dt, supplierId, warehouse, total, 0.0, 0.0, total, paid, QString(), pickFrom(userIds)});
        for (const auto& [itemId, qty, cost] : lines) {
            purchaseLine({id, itemId, qty, cost, round2(qty * cost), QString()});
            // Goods bought enter the stock as a positive quantity, and the purchase number in the
            // move leads back to the invoice.
            move({dt, warehouse, itemId, qty, QStringLiteral("فاتورة شراء"), purchaseNo, QStringLiteral("شراء من مورد"), pickFrom(userIds)});
        }
        payment({code("SPAY", ++voucher, 6), dt, supplierId, id, paid, QStringLiteral("كاش"),
                 QStringLiteral("دفعة من فاتورة شراء ") + purchaseNo, pickFrom(userIds)});
    }
    // Starts from the moves already made by purchases and tops them up to the wanted total: 200
    // more in the demo clinic. The quantity is negative, as these take 1 to 5 pieces out of stock.
    for (qint64 i = move.count(); i < scale_.stockMoves && !items.empty(); ++i)
        move({randomDt(), warehouse, pickFrom(items), -double(1 + pick(5)), QString(), QString(), QStringLiteral("صرف للعيادة"), pickFrom(userIds)});

    BulkInsert logEntry(db_, QStringLiteral("INSERT INTO activity_log (dt, user_id, username, action, entity, entity_id, details) VALUES (?,?,?,?,?,?,?)"));
    const QStringList actions = {QStringLiteral("create"), QStringLiteral("update"), QStringLiteral("login")};
    std::vector<QString> stamps;
    for (int i = 0; i < scale_.logEntries; ++i)
        stamps.push_back(randomDt());
    // The times are sorted before any entry is written, so that ids in the log rise with time, as
    // in a log kept day by day. This relies on isoOf() giving text that sorts in time order.
    std::sort(stamps.begin(), stamps.end());
    for (const QString& dt : stamps) {
        const int u = pick(int(userIds.size()));
        logEntry({dt, userIds[u], u == 0 ? QStringLiteral("admin") : QStringLiteral("user%1").arg(u), pickFrom(actions),
                  QStringLiteral("patients"), patients.empty() ? QVariant() : QVariant(pickFrom(patients).id), QString()});
    }

    std::vector<qint64> doctorIds;
    std::vector<std::vector<BookedPatient>> patientsOf(doctors.size());
    for (const Doctor& d : doctors)
        doctorIds.push_back(d.id);
    // Groups the patients by the index of their doctor, in the same order as doctorIds, because
    // writeAppointments() reads both with one index. Where there are fewer plans than patients,
    // the later ones carry an empty value.
    for (size_t i = 0; i < patients.size(); ++i)
        patientsOf[size_t(patients[i].doctor)].push_back({patients[i].id, i < plans.size() ? QVariant(plans[i].id) : QVariant()});
    writeAppointments(doctorIds, patientsOf, userIds);

    tx.commit();
    // Counted from the tables and not from the inserts, so rows that were there before, such as
    // the admin user, are included.
    for (const char* table : {"app_users", "doctors", "patients", "clinic_cases", "treatment_plan_items", "invoices",
                              "invoice_items", "visits", "visit_items", "receipts", "labs", "lab_orders", "lab_payments",
                              "suppliers", "items", "purchase_invoices", "purchase_invoice_items", "supplier_payments",
                              "stock_moves", "activity_log", "appointments"})
        rows_ += sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    // Has the database gather statistics for its query planner. It comes last because they should
    // describe the filled tables.
    sql.exec(QStringLiteral("ANALYZE"));
    return rows_;
}

void Generator::writeAppointments(const std::vector<qint64>& doctorIds,
                                  const std::vector<std::vector<BookedPatient>>& patientsOf,
                                  const std::vector<qint64>& userIds)
{
    if (doctorIds.empty() || (scale_.appointments <= 0 && scale_.appointmentsTodayPerDoctor <= 0))
        return;
    // The clinic's default week: Friday closed, but today is booked whatever its weekday, so
    // that the book opens on a full day.
    const QDate today = now_.date();
    // Holds the open days other than today. Today is kept out because it has its own number per
    // doctor and is written separately at the end.
    std::vector<QDate> days;
    for (int d = -scale_.appointmentDaysBack; d <= scale_.appointmentDaysAhead; ++d) {
        const QDate day = today.addDays(d);
        if (d != 0 && day.dayOfWeek() != Qt::Friday)
            days.push_back(day);
    }
    BulkInsert insert(db_, QStringLiteral("INSERT INTO appointments (patient_id, doctor_id, case_id, starts_at, ends_at, "
                                          "duration_min, reason, status, note, created_at, created_by, updated_at, updated_by) "
                                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const int doctorDays = int(days.size() * doctorIds.size());
    for (size_t d = 0; d < days.size(); ++d) {
        for (size_t k = 0; k < doctorIds.size(); ++k) {
            // Numbers the doctor-days one day after another: with 5 doctors, day 2 and doctor 3
            // give 13. The remainder of the division therefore falls on the earliest days.
            const int i = int(d * doctorIds.size() + k);
            writeDoctorDay(insert, days[d], doctorIds[k], patientsOf[k],
                           doctorDays > 0 ? share(scale_.appointments, doctorDays, i) : 0, userIds);
        }
    }
    for (size_t k = 0; k < doctorIds.size(); ++k)
        writeDoctorDay(insert, today, doctorIds[k], patientsOf[k], scale_.appointmentsTodayPerDoctor, userIds);
}

void Generator::writeDoctorDay(BulkInsert& insert, const QDate& day, qint64 doctorId,
                               const std::vector<BookedPatient>& patients, int count, const std::vector<qint64>& userIds)
{
    // The default hours, 09:00 to 21:00, in slots of 15 minutes; an appointment takes one to
    // three slots, with free slots between them while the day has room.
    constexpr int kSlotMinutes = 15;
    // Twelve hours make 48 slots, which is also the most appointments a doctor can have in a day.
    constexpr int kSlots = 12 * 60 / kSlotMinutes;
    // Wall-clock times, reckoned without the time zone: each local-time step would read the
    // zone's rules again, and 150,000 appointments take several each.
    const QDateTime now(now_.date(), now_.time(), Qt::UTC);
    const QDateTime opening(day, QTime(9, 0), Qt::UTC);
    // Each appointment needs at least one slot. With this cap there are never more appointments
    // left than free slots, and the sums in the loop depend on that.
    count = std::min(count, kSlots);
    if (patients.empty() || count <= 0)
        return;
    // Holds the current time as well as the date, so the comparison below also separates the
    // earlier part of today from the later.
    const QString today = isoOf(now);
    int slot = 0;
    for (int k = 0; k < count; ++k) {
        const int left = count - k;
        const int room = kSlots - slot;
        // One slot is held back for each appointment still to come, so the range never drops below
        // 1. With 5 slots free and 4 appointments left, this one may take 1 or 2.
        const int length = 1 + pick(std::min(3, room - (left - 1)));
        const int spare = room - length - (left - 1);
        // Slots not needed by anyone are spent as gaps, up to about twice the average so that they
        // spread over the day. At the start of a day with 14 appointments and a length of 2, 33
        // slots are spare, the limit is 66 / 14 + 1 = 5, and the gap is 0 to 5.
        const int gap = spare > 0 ? pick(std::min(spare, 2 * spare / left + 1) + 1) : 0;
        const QDateTime start = opening.addSecs(qint64(slot + gap) * kSlotMinutes * 60);
        // Moved on only after the start was computed from the old value. The next appointment can
        // then begin no earlier than this one ends.
        slot += gap + length;
        const QDateTime end = start.addSecs(qint64(length) * kSlotMinutes * 60);

        // The past mostly done, with some who did not come or cancelled; today as the day goes;
        // the future booked, a few cancelled already.
        const QString startsAt = isoOf(start);
        QString status = words::kAppointmentBooked;
        // One roll decides everything about the status. For the past, 0 to 83 is done, 84 to 92
        // missed and 93 to 99 cancelled; for the future, 0 to 4 is cancelled.
        const int roll = pick(100);
        if (startsAt < today) {
            status = roll < 84 ? words::kAppointmentDone : roll < 93 ? words::kAppointmentMissed : words::kCancelled;
            // An appointment that has begun but not ended cannot be done yet, so the rolls that
            // would make it done mark the patient as arrived.
            if (end > now && roll < 84)
                status = words::kAppointmentArrived;
        } else if (roll < 5) {
            status = words::kCancelled;
        }
        const BookedPatient& patient = pickFrom(patients);
        // Booked a few days before, never later than now.
        const QString created = isoOf(std::min(start.addDays(-1 - pick(20)).addSecs(-3600 * pick(8)), now));
        const qint64 user = pickFrom(userIds);
        // Half of the appointments name the patient's first plan, if there is one. The row counts
        // as last updated when it was created, by the same user.
        insert({patient.id, doctorId, chance(0.5) ? patient.plan : QVariant(), startsAt, isoOf(end), length * kSlotMinutes,
                pickFrom(kAppointmentReasons), status, QStringLiteral(""), created, user, created, user});
    }
}

} // namespace

GeneratorReport generateClinic(const QString& folder, const ClinicScale& scale, quint32 seed, const QString& adminPassword)
{
    // Checked before anything is opened. The generator numbers its codes from 1 and expects to
    // fill a fresh clinic, so it must not run over an existing one.
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("clinic.db"))))
        throw std::runtime_error("a clinic database already exists in that folder");
    QElapsedTimer timer;
    timer.start();
    GeneratorReport report;
    {
        AppDb appDb(folder);
        // Set before open(), since the run that follows looks up the admin user in the opened
        // database.
        appDb.setInitialAdminPassword(adminPassword);
        Generator generator(appDb.open(), scale, seed);
        report.rows = generator.run();
    }
    // Read after the block has ended, so the time includes creating, filling and letting go of the
    // database.
    report.milliseconds = timer.elapsed();
    return report;
}

void addClinicOptions(QCommandLineParser& parser, const QString& defaultPreset)
{
    // clinicFolder() and copyToChosenServer() look these options up by the same names. They must
    // be added before the parser processes the command line.
    parser.addOption({QStringLiteral("folder"), QStringLiteral("folder of a generated clinic.db"), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("preset"), QStringLiteral("demo or large"), QStringLiteral("name"), defaultPreset});
    parser.addOption({QStringLiteral("server"), QStringLiteral("measure on a copy of the clinic in this empty PostgreSQL database "
                                                               "(libpq URI or service name)"),
                      QStringLiteral("target")});
}

std::optional<ServerTarget> copyToChosenServer(const QCommandLineParser& parser, const QString& folder)
{
    // Without the option nothing is copied, and the empty result tells the caller to stay with the
    // local database.
    if (!parser.isSet(QStringLiteral("server")))
        return std::nullopt;
    const ServerTarget target = ServerTarget::parse(parser.value(QStringLiteral("server")));
    QElapsedTimer timer;
    timer.start();
    AppDb(folder).copyToServer(target);
    std::printf("copied to the server in %lld ms\n", static_cast<long long>(timer.elapsed()));
    return target;
}

QString clinicFolder(const QCommandLineParser& parser, const QString& scratch, double times)
{
    const QString folder = parser.value(QStringLiteral("folder"));
    // A folder given by the user is returned as it is. Nothing is generated then, and the preset
    // and the factor have no effect.
    if (!folder.isEmpty())
        return folder;
    // Every preset name other than demo selects the large clinic.
    const ClinicScale base = parser.value(QStringLiteral("preset")) == QLatin1String("demo") ? ClinicScale::demo()
                                                                                             : ClinicScale::large();
    // The scratch folder must not hold a clinic.db yet, or generateClinic() throws.
    const GeneratorReport report = generateClinic(scratch, base.times(times));
    std::printf("generated %lld rows in %lld ms\n", static_cast<long long>(report.rows),
                static_cast<long long>(report.milliseconds));
    return scratch;
}

} // namespace clinic::generator
