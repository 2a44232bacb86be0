#pragma once
// The home section, "الرئيسية": the day's figures of the clinic in one summary card, the charts
// of the months, the days and the procedures (DashboardCharts), today's appointments (counts by
// status and the next three) and, under them, the insight engine's alerts with a button that
// opens the assistant. The figures are read right after the frame has painted, the charts right
// after the figures are on screen, and the alerts after the charts.

#include "ai/models/ai_models.h"
#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/page_frame.h"

#include <QList>

class QLabel;
class QStackedLayout;

namespace clinic {

class DashboardCharts;

class DashboardScreen : public PageFrame {
    Q_OBJECT
public:
    explicit DashboardScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    // The summary card's text: counts as whole numbers, money with two decimals, a missing
    // figure as 0, the separators and the line break as the card shows them.
    static QString summaryText(const Row& kpis);
    // The appointments card's lines: the day's appointments but cancelled ones with the count of
    // each status they are made of, the cancelled apart; then the next
    // appointments still booked ("time  patient • doctor • reason") or that there are none.
    static QString appointmentsText(const ClinicRepo::AppointmentDay& day);
    // The alerts card's lines: the first four alerts, "• title: details" each; the placeholder
    // when there are none.
    static QString alertsText(const QList<AiInsight>& alerts);

    // True while the figures are being read (the progress indicator fills the page).
    bool isLoading() const;

public Q_SLOTS:
    // Reads everything again, starting from the progress indicator.
    void refresh();
    // Reads everything again with the figures on screen until the new ones replace them.
    void refreshInPlace();

private:
    void showFigures(int generation);
    void showCharts(int generation);
    void showAlerts(int generation);
    void openAssistant();

    ClinicRepo& repo_;
    QStackedLayout* pages_;
    QLabel* summary_;
    DashboardCharts* charts_;
    QLabel* appointments_;
    QLabel* alerts_;
    int generation_ = 0;
};

} // namespace clinic
