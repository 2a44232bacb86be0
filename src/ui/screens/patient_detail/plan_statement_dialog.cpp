#include "ui/screens/patient_detail/plan_statement_dialog.h"

#include "ui/print/print_documents.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/row_table.h"
#include "ui/widgets/statement_columns.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {
constexpr int kContentHeight = 440;
} // namespace

TreatmentPlanStatementDialog::TreatmentPlanStatementDialog(ClinicRepo& repo, const Row& plan, const Rows& statement,
                                                           QWidget* parent)
    : DialogScaffold(QStringLiteral("كشف خطة العلاج • ") + text(plan, QStringLiteral("title")), 760, parent)
{
    setObjectName(QStringLiteral("planStatementDialog"));
    if (statement.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("لا توجد حركات مرتبطة بهذه الخطة"), this);
        none->setObjectName(QStringLiteral("planStatementEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setFont(AppTheme::font(15));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
        none->setFixedHeight(kContentHeight);
        contentLayout()->addWidget(none);
    } else {
        auto* table = new RowTable(statementColumns(), this);
        table->setObjectName(QStringLiteral("planStatementTable"));
        table->setRows(statement);
        table->setFixedHeight(kContentHeight);
        contentLayout()->addWidget(table);
    }
    QPushButton* print = addButton(QStringLiteral("طباعة"), ActionKind::Secondary, QStringLiteral("printStatementButton"));
    print->setIcon(AppTheme::icon(QStringLiteral("print")));
    print->setEnabled(!statement.isEmpty());
    connect(print, &QPushButton::clicked, this,
            [this, &repo, caseId = integer(plan, QStringLiteral("id"))] { printPlanStatement(this, repo, caseId); });
    addCancelButton(QStringLiteral("إغلاق"), QStringLiteral("closeButton"));
}

} // namespace clinic
