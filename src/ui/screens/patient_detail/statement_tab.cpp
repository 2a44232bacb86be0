#include "ui/screens/patient_detail/statement_tab.h"

#include "core/repo/clinic_repo.h"
#include "ui/print/print_documents.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/row_table.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/statement_columns.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace clinic {

namespace {

enum Page { Loading, Empty, Table };

} // namespace

StatementTab::StatementTab(const PatientFileContext& file, QWidget* parent)
    : PatientFileTab(file, parent), pages_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("statementTab"));
    table_ = new RowTable(statementColumns(), this);
    table_->setObjectName(QStringLiteral("statementTable"));
    // Every cell of a statement is one short line, and the widths of dates, numbers and amounts
    // hardly vary: the columns are sized once from the first rows when the statement is read, and
    // rows keep one height, so neither showing nor scrolling a long statement measures its cells.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setResizeContentsPrecision(200);

    auto* ring = new ProgressRing(this);
    ring->setObjectName(QStringLiteral("statementLoading"));
    auto* empty = new QLabel(QStringLiteral("لا يوجد حركات"), this);
    empty->setObjectName(QStringLiteral("statementEmpty"));
    empty->setFont(AppTheme::font(15));
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));

    auto* tablePage = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->setContentsMargins(12, 12, 12, 12);
    auto* print = new QPushButton(AppTheme::icon(QStringLiteral("print")), QStringLiteral("طباعة الكشف"), tablePage);
    print->setObjectName(QStringLiteral("printStatementButton"));
    print->setIconSize(QSize(18, 18));
    print->setAutoDefault(false);
    AppTheme::setButtonKind(print, AppTheme::ButtonKind::Tonal);
    connect(print, &QPushButton::clicked, this, [this] { printPatientStatement(this, repo(), patientId()); });
    tableLayout->addWidget(print, 0, Qt::AlignLeading);
    tableLayout->addWidget(table_);

    pages_->addWidget(centredPage(ring, this));
    pages_->addWidget(centredPage(empty, this));
    pages_->addWidget(tablePage);
}

void StatementTab::showLoading()
{
    pages_->setCurrentIndex(Loading);
}

void StatementTab::read()
{
    Rows rows;
    try {
        rows = repo().patientStatement(patientId());
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // and the statement reads as empty
    }
    const bool empty = rows.isEmpty();
    table_->setRows(std::move(rows));
    table_->resizeColumnsToContents();
    pages_->setCurrentIndex(empty ? Empty : Table);
}

} // namespace clinic
