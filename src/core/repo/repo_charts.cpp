// The dashboard's charts: money invoiced and collected per month with the patients' balance,
// collections per day, and the procedures carried out most.
//
// Time stamps are stored as "yyyy-MM-dd HH:mm:ss" text on both engines, so a month is the first
// seven characters and a day the first ten (SUBSTR reads alike on the file and the server), and a
// span is the text range [first day, day after the last) that the index on dt serves: a bare
// date sorts before every time stamp of that day.

#include "core/repo/clinic_repo.h"

#include "core/format/format.h"

#include <QHash>

namespace clinic {

namespace {

QString dateText(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

QString monthKey(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM"));
}

// The `months` months ending with the one of `today`: from the first one's first day to the
// first day after the last one.
struct MonthSpan {
    QDate first;
    QDate end;
};
MonthSpan monthSpan(const QDate& today, int months)
{
    const QDate current(today.year(), today.month(), 1);
    return {current.addMonths(-(std::max(months, 1) - 1)), current.addMonths(1)};
}

} // namespace

QList<ClinicRepo::MonthMoney> ClinicRepo::monthlyMoney(int months) const
{
    const auto [first, end] = monthSpan(clinicToday(), months);
    const QVariantList span = {dateText(first), dateText(end)};

    // The documents from the span's start on, by month (those dated after the span under
    // 'after'), and one row 'all' with every document. The balance before the span is then every
    // document less those from its start on: the whole tables' sums read the covering indexes on
    // (patient_id, total/amount) and the rest one range of the covering index on (dt, total/amount),
    // where reading every older document would visit each row. Documents dated after the span
    // count nowhere; undated ones count as before it.
    const Rows rows = sql_.rows(
        QStringLiteral(
            "SELECT in_month, SUM(invoiced) AS invoiced, SUM(collected) AS collected FROM ("
            "  SELECT CASE WHEN dt < ? THEN SUBSTR(dt, 1, 7) ELSE 'after' END AS in_month, "
            "         total AS invoiced, 0.0 AS collected FROM invoices WHERE dt >= ? "
            "  UNION ALL "
            "  SELECT CASE WHEN dt < ? THEN SUBSTR(dt, 1, 7) ELSE 'after' END, 0.0, amount "
            "  FROM receipts WHERE dt >= ? "
            "  UNION ALL "
            "  SELECT 'all', (SELECT COALESCE(SUM(total), 0) FROM invoices), "
            "                (SELECT COALESCE(SUM(amount), 0) FROM receipts)"
            ") figures GROUP BY in_month"),
        {span.last(), span.first(), span.last(), span.first()});

    struct Sums {
        double invoiced = 0;
        double collected = 0;
    };
    QHash<QString, Sums> byMonth;
    for (const Row& row : rows)
        byMonth.insert(text(row, QStringLiteral("in_month")),
                       {number(row, QStringLiteral("invoiced")), number(row, QStringLiteral("collected"))});

    Sums before = byMonth.value(QStringLiteral("all"));
    for (auto month = byMonth.cbegin(); month != byMonth.cend(); ++month) {
        if (month.key() == QLatin1String("all"))
            continue;
        before.invoiced -= month->invoiced;
        before.collected -= month->collected;
    }
    double balance = before.invoiced - before.collected;
    QList<MonthMoney> figures;
    for (QDate month = first; month < end; month = month.addMonths(1)) {
        const Sums sums = byMonth.value(monthKey(month));
        balance += sums.invoiced - sums.collected;
        figures.append({month, round2(sums.invoiced), round2(sums.collected), round2(balance)});
    }
    return figures;
}

QList<ClinicRepo::DayCollections> ClinicRepo::dailyCollections(int days) const
{
    const QDate today = clinicToday();
    const QDate first = today.addDays(-(std::max(days, 1) - 1));
    const Rows rows = sql_.rows(QStringLiteral("SELECT SUBSTR(dt, 1, 10) AS on_day, SUM(amount) AS collected "
                                               "FROM receipts WHERE dt >= ? AND dt < ? GROUP BY SUBSTR(dt, 1, 10)"),
                                {dateText(first), dateText(today.addDays(1))});
    QHash<QString, double> byDay;
    for (const Row& row : rows)
        byDay.insert(text(row, QStringLiteral("on_day")), number(row, QStringLiteral("collected")));

    QList<DayCollections> figures;
    for (QDate day = first; day <= today; day = day.addDays(1))
        figures.append({day, round2(byDay.value(dateText(day)))});
    return figures;
}

QList<ClinicRepo::ProcedureFigures> ClinicRepo::topProcedures(int months, int limit) const
{
    // What was performed is what the visits record: a visit's lines are the work carried out at
    // the chair. Invoice lines are not: a visit's automatic invoice repeats its lines, and an
    // invoice may bill work not done yet or a laboratory's charge. Neither visits nor their
    // lines are ever cancelled or deleted, so every line counts.
    const auto [first, end] = monthSpan(clinicToday(), months);
    const Rows rows = sql_.rows(
        QStringLiteral("SELECT TRIM(vi.procedure_name) AS name, SUM(vi.qty) AS performed, "
                       "SUM(vi.line_total) AS revenue "
                       "FROM visits v JOIN visit_items vi ON vi.visit_id = v.id "
                       "WHERE v.dt >= ? AND v.dt < ? AND TRIM(COALESCE(vi.procedure_name, '')) <> '' "
                       "GROUP BY TRIM(vi.procedure_name) "
                       "ORDER BY performed DESC, revenue DESC, name LIMIT ?"),
        {dateText(first), dateText(end), sql_.dialect().limit(std::max(limit, 0))});
    QList<ProcedureFigures> figures;
    for (const Row& row : rows)
        figures.append({text(row, QStringLiteral("name")), round2(number(row, QStringLiteral("performed"))),
                        round2(number(row, QStringLiteral("revenue")))});
    return figures;
}

} // namespace clinic
