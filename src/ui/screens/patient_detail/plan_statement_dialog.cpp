/*
 * Shows the movements of one plan and lets the person print them. The caller reads the rows
 * beforehand; the constructor turns them into a table or a line of text, adds a tick box when a
 * chart is offered, and keeps the print button in step with both. Printing starts again from the
 * repository and the plan's id, not from the rows on screen.
 */
#include "ui/screens/patient_detail/plan_statement_dialog.h"

#include "ui/print/print_documents.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/row_table.h"
#include "ui/widgets/statement_columns.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {
constexpr int kContentHeight = 440;
} // namespace

TreatmentPlanStatementDialog::TreatmentPlanStatementDialog(ClinicRepo& repo, const Row& plan, const Rows& statement,
                                                           bool offersChart, QWidget* parent)
    : DialogScaffold(QStringLiteral("كشف خطة العلاج • ") + text(plan, QStringLiteral("title")), 760, parent)
{
    setObjectName(QStringLiteral("planStatementDialog"));
    if (statement.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("لا توجد حركات مرتبطة بهذه الخطة"), this);
        none->setObjectName(QStringLiteral("planStatementEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setFont(AppTheme::font(15));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
        // The same height as the table below, so the dialog keeps its size with or without
        // movements.
        none->setFixedHeight(kContentHeight);
        contentLayout()->addWidget(none);
    } else {
        auto* table = new RowTable(statementColumns(), this);
        table->setObjectName(QStringLiteral("planStatementTable"));
        table->setRows(statement);
        table->setFixedHeight(kContentHeight);
        contentLayout()->addWidget(table);
    }
    // Stays null when no chart is offered, so every later use tests it first.
    QCheckBox* withChart = nullptr;
    if (offersChart) {
        withChart = new QCheckBox(QStringLiteral("طباعة مخطط الأسنان مع الكشف"), this);
        withChart->setObjectName(QStringLiteral("printToothChartCheck"));
        withChart->setChecked(true);
        contentLayout()->addWidget(withChart);
    }
    QPushButton* print = addButton(QStringLiteral("طباعة"), ActionKind::Secondary, QStringLiteral("printStatementButton"));
    print->setIcon(AppTheme::icon(QStringLiteral("print")));
    // A plan without movements still prints its chart.
    const auto printable = [withChart, empty = statement.isEmpty()] { return !empty || (withChart && withChart->isChecked()); };
    // With movements the button is always enabled. Without them it follows the tick box, and stays
    // disabled when there is none.
    print->setEnabled(printable());
    if (withChart)
        connect(withChart, &QCheckBox::toggled, print, [print, printable] { print->setEnabled(printable()); });
    // The id is copied now, as `plan` may be gone by the time of the click; `repo` is held by
    // reference and must outlive the dialog.
    connect(print, &QPushButton::clicked, this, [this, &repo, withChart, caseId = integer(plan, QStringLiteral("id"))] {
        printPlanStatement(this, repo, caseId, withChart && withChart->isChecked());
    });
    addCancelButton(QStringLiteral("إغلاق"), QStringLiteral("closeButton"));
}

} // namespace clinic
