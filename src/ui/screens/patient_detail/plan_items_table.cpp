#include "ui/screens/patient_detail/plan_items_table.h"

#include "ui/screens/patient_detail/plan_widgets.h"
#include "ui/widgets/row_table.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace clinic {

PlanItemsTable::PlanItemsTable(QWidget* parent)
    : QWidget(parent),
      table_(new RowTable({{QStringLiteral("الإجراء"), QStringLiteral("procedure_name")},
                           {QStringLiteral("السن"), QStringLiteral("tooth_no")},
                           {QStringLiteral("الكمية"), QStringLiteral("qty"), RowColumn::Kind::Money},
                           {QStringLiteral("السعر"), QStringLiteral("price"), RowColumn::Kind::Money},
                           {QStringLiteral("الإجمالي"), QStringLiteral("line_total"), RowColumn::Kind::Money},
                           {QStringLiteral("الحالة"), QStringLiteral("status")},
                           {QStringLiteral("ملاحظة"), QStringLiteral("note")}},
                          this)),
      empty_(planNoticeBox(QStringLiteral("لا توجد بنود داخل الخطة. عدّل الخطة وأضف الإجراءات المطلوبة."),
                           QStringLiteral("planItemsEmpty"), this))
{
    setObjectName(QStringLiteral("planItemsTable"));
    table_->setObjectName(QStringLiteral("planItemsView"));
    // The card's page scrolls: the table shows every row and only scrolls sideways.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Rows take their height from their text once the columns have their widths; the sideways
    // bar comes and goes with the width.
    table_->installEventFilter(this);
    table_->horizontalScrollBar()->installEventFilter(this);
    for (QHeaderView* header : {table_->horizontalHeader(), table_->verticalHeader()})
        connect(header, &QHeaderView::sectionResized, this, &PlanItemsTable::scheduleFit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    layout->addWidget(empty_);
    setItems({});
}

void PlanItemsTable::setItems(const Rows& items)
{
    table_->setRows(items);
    table_->setVisible(!items.isEmpty());
    empty_->setVisible(items.isEmpty());
    fitHeight();
}

bool PlanItemsTable::eventFilter(QObject* watched, QEvent* event)
{
    // A new width changes how the notes wrap, and so the rows' heights.
    if ((watched == table_ && event->type() == QEvent::Resize) ||
        (watched == table_->horizontalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)))
        scheduleFit();
    return QWidget::eventFilter(watched, event);
}

void PlanItemsTable::scheduleFit()
{
    // Columns and rows settle over several layout passes: measure once they are done.
    if (fitPending_)
        return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        fitHeight();
    });
}

void PlanItemsTable::fitHeight()
{
    if (table_->isHidden())
        return;
    QScrollBar* sideways = table_->horizontalScrollBar();
    const int height = table_->horizontalHeader()->sizeHint().height() + table_->verticalHeader()->length() +
                       2 * table_->frameWidth() + (sideways->isVisible() ? sideways->sizeHint().height() : 0);
    table_->setFixedHeight(height);
}

} // namespace clinic
