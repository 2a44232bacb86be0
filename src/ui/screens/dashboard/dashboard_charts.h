#pragma once
// The dashboard's charts under today's figures: money per month with the patients' balance,
// the last 30 days' collections and the procedures carried out most, with a choice of period
// ("هذا الشهر", "3 أشهر", "12 شهراً") for the monthly chart and the procedures. Two charts stand
// side by side where the width allows and one under the other when it does not.
//
// The dashboard asks for the figures (readFigures) after its own have painted; a new period is
// read right after the choice has painted. Figures change in place, with no blank between.

#include "core/repo/clinic_repo.h"

#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;

namespace clinic {

class DailyCollectionsChart;
class MonthlyMoneyChart;
class TopProceduresChart;

class DashboardCharts : public QWidget {
    Q_OBJECT
public:
    enum class Period { ThisMonth, ThreeMonths, TwelveMonths };
    static int monthsOf(Period period);
    static constexpr int kDays = 30;
    static constexpr int kTopProcedures = 10;

    explicit DashboardCharts(ClinicRepo& repo, QWidget* parent = nullptr);

    Period period() const { return period_; }
    // Reads every chart's figures now; a chart whose read fails says so in its place.
    void readFigures();
    // How many times the figures have been read and shown (the benchmark waits for the first).
    int figuresShown() const { return figuresShown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* periodChoice();
    void choosePeriod(Period period);
    // The charts that follow the period.
    void readPeriodFigures();
    void readDailyFigures();
    void nameCharts();

    ClinicRepo& repo_;
    Period period_ = Period::TwelveMonths;
    QButtonGroup* periods_;
    MonthlyMoneyChart* monthly_;
    DailyCollectionsChart* daily_;
    TopProceduresChart* procedures_;
    QBoxLayout* secondRow_;
    int generation_ = 0;
    int figuresShown_ = 0;
};

} // namespace clinic
