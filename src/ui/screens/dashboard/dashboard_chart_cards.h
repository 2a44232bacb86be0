#pragma once
// The dashboard's three charts, each a card that draws what the store computed: money invoiced
// and collected per month with the patients' balance, collections per day, and the procedures
// carried out most with their revenue. Amounts show with two decimals in the tooltips and in the
// description a screen reader gives.

#include "core/repo/clinic_repo.h"
#include "ui/screens/dashboard/chart_card.h"

#include <QList>

class QBarCategoryAxis;
class QBarSet;
class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace clinic {

// Arabic month names: "ديسمبر"; with its year: "ديسمبر 2026".
QString arabicMonthName(const QDate& day);
QString arabicMonthAndYear(const QDate& day);

// Bars side by side per month, invoiced and collected, with the patients' balance at each
// month's end as a line on an axis of its own (a running balance outgrows a month's figures).
class MonthlyMoneyChart : public ChartCard {
    Q_OBJECT
public:
    explicit MonthlyMoneyChart(QWidget* parent = nullptr);
    void showFigures(const QList<ClinicRepo::MonthMoney>& months);
    using ChartCard::showFailure;

private:
    // The month drawn at a bar's or point's position: the newest at the left.
    const ClinicRepo::MonthMoney& monthAt(int position) const;

    QBarSet* invoiced_;
    QBarSet* collected_;
    QLineSeries* outstanding_;
    QBarCategoryAxis* months_;
    QValueAxis* amounts_;
    QValueAxis* balances_;
    QList<ClinicRepo::MonthMoney> shown_;
};

// A bar per day, the day's collections; every fifth day is named under the bars.
class DailyCollectionsChart : public ChartCard {
    Q_OBJECT
public:
    explicit DailyCollectionsChart(QWidget* parent = nullptr);
    void showFigures(const QList<ClinicRepo::DayCollections>& days);
    using ChartCard::showFailure;

private:
    const ClinicRepo::DayCollections& dayAt(int position) const;

    QBarSet* collected_;
    QCategoryAxis* days_;
    QValueAxis* amounts_;
    QList<ClinicRepo::DayCollections> shown_;
};

// A horizontal bar per procedure, as long as its revenue, the most performed at the top, each
// named with how many times it was carried out.
class TopProceduresChart : public ChartCard {
    Q_OBJECT
public:
    explicit TopProceduresChart(QWidget* parent = nullptr);
    void showFigures(const QList<ClinicRepo::ProcedureFigures>& procedures);
    using ChartCard::showFailure;

private:
    const ClinicRepo::ProcedureFigures& procedureAt(int position) const;

    QBarSet* revenue_;
    QBarCategoryAxis* names_;
    QValueAxis* amounts_;
    QList<ClinicRepo::ProcedureFigures> shown_;
};

} // namespace clinic
